/*
 * Collects vertices into buckets keyed by the vertex layout bits of the render key, and owns the
 * cameras and their framebuffers. The registerFace overloads, with registerVertexData, reserve
 * room in a bucket through reserve. They append a run to runStarts and file a FaceInfo with every
 * active camera's renderer. draw uploads each dynamic bucket, lets the cameras render, then
 * empties the buckets for the next frame. The static texture-coordinate bucket is the exception:
 * initScene fills it once and draw leaves it alone. Cameras are built from "camera*" configuration
 * groups plus a director's camera. setActiveCameras keeps m_activeCameras and the installed view
 * list in step.
 */
#include "graphics/RenderManager.h"

#include "core/ConfigurationManager.h"
#include "core/Initializer.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderInfo.h"
#include "graphics/RenderMask.h"
#include "graphics/Renderer.h"
#include "graphics/TextureManager.h"
#include "input/InputEvents.h"
#include "platform/Logger.h"
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/RenderTarget.h"
#include "platform/OpenGL/VBO.h"
#include "platform/window/RenderContext.h"
#include "utils/StringUtils.h"

#include <glm/vec4.hpp>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <limits>
#include <string>

namespace VRN {

namespace {

// Excluded by defaultCam and never in the active list that loadCameras builds.
constexpr const char* DirectorsCamName = "VarnelDirectorsCam";
// A bucket reports refused draws in at most this many frames.
constexpr uint32_t MaxRefusalReports = 16;

// The bucket that initScene fills with one quad per texture frame.
uint64_t staticTexcoordsKey()
{
    return RenderMask::bitMask[RenderMask::StaticTexcoords] | RenderMask::bitMask[RenderMask::TexCoords];
}

// Buckets with this bit keep their data across frames; draw neither uploads nor clears them.
bool hasStaticTexcoords(uint64_t key) { return (key & RenderMask::bitMask[RenderMask::StaticTexcoords]) != 0; }

} // namespace

// ---- Buckets ------------------------------------------------------------------------

RenderManager::RenderData::RenderData() = default;
RenderManager::RenderData::~RenderData() = default;

// Null names sort as empty text, so the comparison never passes null to strcmp.
bool RenderManager::NameOrder::operator()(const char* a, const char* b) const
{
    return std::strcmp(a ? a : "", b ? b : "") < 0;
}

// The active-view list is installed at construction, so it is there before any camera becomes
// active.
RenderManager::RenderManager() { installActiveCameraViews(&m_activeViews); }

RenderManager::~RenderManager()
{
    // Uninstalled only while the installed list is still this manager's own.
    if (&activeCameraViews() == &m_activeViews)
        installActiveCameraViews(nullptr);
}

void RenderManager::preMain()
{
    // The background colour defaults to dark grey, 0.2 in each colour channel, opaque.
    PropertyTable<RenderManager>("RenderManager")
        .readWrite<&RenderManager::backgroundColor, &RenderManager::setBackgroundColor>(
            PropertyType::color4f, "backgroundColor", glm::vec4(0.2f, 0.2f, 0.2f, 1.0f));
}

// ---- Life cycle ---------------------------------------------------------------------

void RenderManager::init()
{
    // The flag keeps repeated init calls from connecting onResize more than once.
    if (!m_connected) {
        InputEvents::OnResize.connectMethod<RenderManager, &RenderManager::onResize>(this);
        m_connected = true;
    }
}

void RenderManager::shutdown()
{
    if (m_connected) {
        InputEvents::OnResize.disconnect(this);
        m_connected = false;
    }
    // Cameras go before the framebuffers are cleared; unloadCameras also drops each camera's
    // framebuffer entry.
    unloadCameras();
    destroyFramebuffers();
    m_renderData.clear();
    m_missingBuckets.clear();
}

void RenderManager::lock()
{
    for (auto& entry : m_renderData) {
        // Applied to every bucket, static or dynamic.
        entry.second->vertices.lock();
        entry.second->indices.lock();
    }
}

void RenderManager::unlock()
{
    for (auto& entry : m_renderData) {
        entry.second->vertices.unlock();
        entry.second->indices.unlock();
    }
}

void RenderManager::predraw()
{
    for (Camera2D* camera : m_activeCameras)
        camera->predraw();
}

void RenderManager::draw()
{
    // Looked up again only after the configuration changed; every renderer
    // of the frame asks postProcess().
    if (m_postProcessRevision != ConfigurationManager::revision()) {
        m_postProcessRevision = ConfigurationManager::revision();
        m_configPostProcess = Singleton<ConfigurationManager>::instance()->getValue<bool>("postProcess");
    }
    m_postProcess = m_configPostProcess;

    for (auto& entry : m_renderData) {
        RenderData& bucket = *entry.second;
        // Empty buckets skip the upload, as do static ones, which initScene uploaded once.
        if (hasStaticTexcoords(entry.first) || bucket.vertices.empty())
            continue;
        bucket.vbo->activate(static_cast<uint32_t>(bucket.vertices.size()), bucket.vertexSize, bucket.vertices.data());
    }

    // Cameras render after every dynamic bucket is uploaded, so their renderers draw from data
    // already on the GPU.
    for (Camera2D* camera : m_activeCameras)
        camera->update();
    // The observer runs after the cameras and before the buckets are cleared, so it still sees
    // this frame's data.
    if (m_drawObserver)
        m_drawObserver(m_drawObserverContext);

    for (auto& entry : m_renderData) {
        RenderData& bucket = *entry.second;
        if (hasStaticTexcoords(entry.first))
            continue; // its vertices and runs live across frames
        // resize(1) keeps the leading 0 that every run start is computed from.
        bucket.runStarts.resize(1);
        bucket.indices.clear();
        bucket.vertices.clear();
    }
    RenderTarget::afterDraw();
    ++m_drawCount;
}

// ---- Filing -------------------------------------------------------------------------

uint32_t RenderManager::getVertexSize(uint64_t key) { return RenderMask::getVertexSize(key); }

void RenderManager::registerMask(uint64_t key)
{
    // Keys differing only outside renderDataMask share one bucket.
    const uint64_t bucketKey = key & RenderMask::renderDataMask;
    auto [it, inserted] = m_renderData.try_emplace(bucketKey);
    // A key already registered changes nothing, so registering repeatedly is harmless.
    if (!inserted)
        return;
    auto bucket = std::make_unique<RenderData>();
    bucket->vbo = std::make_unique<VBO>(VBO::DynamicDraw);
    // The vertex size, counted in floats, comes from the layout bits. The vertex and index stores
    // are then sized from BucketCapacity once.
    bucket->vertexSize = RenderMask::getVertexSize(bucketKey);
    bucket->colorOffset = RenderMask::getColorOffset(bucketKey);
    // Every run holds a vertex at least and the bucket refuses vertices
    // past its capacity: the runs never outgrow this, and filing a face
    // never allocates however the picture grows.
    bucket->runStarts.reserve(BucketCapacity + 1);
    bucket->runStarts.push_back(0);
    bucket->vertices.allocate(bucket->vertexSize, BucketCapacity);
    bucket->indices.allocate(1, BucketCapacity);
    it->second = std::move(bucket);
}

RenderManager::RenderData* RenderManager::getRenderData(uint64_t key)
{
    auto it = m_renderData.find(key & RenderMask::renderDataMask);
    return it == m_renderData.end() ? nullptr : it->second.get();
}

RenderManager::RenderData* RenderManager::reserve(const RenderInfo& info, uint32_t count, uint32_t indexCount,
                                                  bool indexed)
{
    RenderData* bucket = getRenderData(info.mask);
    if (!bucket) {
        const uint64_t bucketKey = info.mask & RenderMask::renderDataMask;
        // Each missing bucket key is logged only the first time it is refused.
        if (m_missingBuckets.insert(bucketKey).second)
            VRN_LOG(Warning, "RenderManager: a draw with key 0x%013" PRIx64
                             " has no vertex bucket (registerMask was not called for it); refused",
                             info.mask);
        return nullptr;
    }
    const uint32_t base = bucket->vertexCount();
    const char* reason = nullptr;
    // The product is taken in 64 bits so a huge count cannot wrap past the room check. For
    // example, 1000 vertices of 4 floats need 4000 floats of room.
    if (static_cast<uint64_t>(count) * bucket->vertexSize > bucket->vertices.room())
        reason = "its vertices";
    else if (indexCount > bucket->indices.room())
        reason = "its indices";
    else if (indexed && count > MaxIndexedVertex)
        reason = "16-bit indices reaching its vertices";
    if (!reason)
        return bucket;

    // Counted per bucket and never reset in this code. The first 16 refusals are logged, and the
    // 16th is followed by a note that no more will be.
    if (++bucket->refused <= MaxRefusalReports)
        VRN_LOG(Warning, "RenderManager: vertex bucket 0x%013" PRIx64
                         " has no room for %s (a draw of %u vertices and %u indices after %u vertices and %zu "
                         "indices this frame); the draw is refused",
                         info.mask & RenderMask::renderDataMask, reason, count, indexCount, base,
                         bucket->indices.size());
    if (bucket->refused == MaxRefusalReports)
        VRN_LOG(Warning, "RenderManager: further refused draws of bucket 0x%013" PRIx64 " are not logged",
                         info.mask & RenderMask::renderDataMask);
    return nullptr;
}

void RenderManager::fileFace(RenderData& bucket, const RenderInfo& info, uint32_t count)
{
    FaceInfo face;
    // The face names the run it is about to push. With runStarts {0, 4} and count 6, runIndex is 1
    // and the run covers vertices 4 to 10.
    face.runIndex = static_cast<uint32_t>(bucket.runStarts.size() - 1);
    bucket.runStarts.push_back(bucket.runStarts.back() + count);
    face.indexStart = info.indexStart;
    face.indexCount = info.indexCount;
    face.transform = info.transform;
    face.blendColor = info.blendColor;
    face.mask = info.mask;
    face.component = info.component;
    // The observer sees the face before any camera's renderer receives it.
    if (m_faceObserver)
        m_faceObserver(m_faceObserverContext, info, face, count);
    registerWithCamera(face);
}

void RenderManager::registerWithCamera(const FaceInfo& face)
{
    for (Camera2D* camera : m_activeCameras)
        if (Renderer* renderer = camera->renderer())
            renderer->registerFace(face);
}

bool RenderManager::registerVertexData(RenderInfo& info, float** out, uint32_t count)
{
    if (count == 0)
        return false;
    // Vertices only, with no index room. The caller writes count vertices through *out before the
    // frame is drawn.
    RenderData* bucket = reserve(info, count, 0, false);
    if (!bucket)
        return false;
    const std::size_t start = bucket->vertices.size();
    bucket->vertices.resize(start + static_cast<std::size_t>(count) * bucket->vertexSize);
    *out = bucket->vertices.data() + start;
    // A run of its own that no face refers to, so the runs of later faces
    // still start at their own vertices.
    bucket->runStarts.push_back(bucket->runStarts.back() + count);
    return true;
}

bool RenderManager::registerFace(RenderInfo& info, float** out, uint32_t count)
{
    if (count == 0)
        return false;
    RenderData* bucket = reserve(info, count, 0, false);
    if (!bucket)
        return false;
    const std::size_t start = bucket->vertices.size();
    bucket->vertices.resize(start + static_cast<std::size_t>(count) * bucket->vertexSize);
    *out = bucket->vertices.data() + start;
    // The caller's info is changed, marking the face non-indexed whatever it held.
    info.indexCount = 0;
    fileFace(*bucket, info, count);
    return true;
}

bool RenderManager::registerFace(RenderInfo& info, const float* vertices, uint32_t count)
{
    float* out = nullptr;
    if (!vertices || !registerFace(info, &out, count))
        return false;
    // The bucket exists here, since registerFace just found it through the same mask.
    const uint32_t vertexSize = getRenderData(info.mask)->vertexSize;
    std::copy_n(vertices, static_cast<std::size_t>(count) * vertexSize, out);
    return true;
}

bool RenderManager::registerFace(RenderInfo& info, float** outVertices, uint32_t count, uint16_t** outIndices,
                                 uint32_t indexCount, uint32_t* outBase)
{
    if (count == 0)
        return false;
    RenderData* bucket = reserve(info, count, indexCount, true);
    if (!bucket)
        return false;
    // base is this face's first vertex number in the bucket, taken before its vertices are
    // appended.
    const uint32_t base = bucket->vertexCount();
    const std::size_t start = bucket->vertices.size();
    bucket->vertices.resize(start + static_cast<std::size_t>(count) * bucket->vertexSize);
    *outVertices = bucket->vertices.data() + start;
    // The face's indices start where the bucket's index list ended, and the caller's info records
    // this position.
    info.indexStart = static_cast<uint32_t>(bucket->indices.size());
    info.indexCount = indexCount;
    bucket->indices.resize(bucket->indices.size() + indexCount);
    *outIndices = bucket->indices.data() + info.indexStart;
    *outBase = base;
    fileFace(*bucket, info, count);
    return true;
}

bool RenderManager::registerFace(RenderInfo& info, const float* vertices, uint32_t count, const uint16_t* indices,
                                 uint32_t indexCount)
{
    // No index array is needed when indexCount is 0.
    if (!vertices || (indexCount != 0 && !indices))
        return false;
    // An index past the draw's own vertices would read another draw's.
    for (uint32_t i = 0; i < indexCount; ++i) {
        // Checked before reserving, so a refused draw leaves the bucket untouched.
        if (indices[i] >= count) {
            VRN_LOG(Warning, "RenderManager: index %u of an indexed draw points past its %u vertices; refused",
                             static_cast<unsigned>(indices[i]), count);
            return false;
        }
    }
    float* outVertices = nullptr;
    uint16_t* outIndices = nullptr;
    uint32_t base = 0;
    if (!registerFace(info, &outVertices, count, &outIndices, indexCount, &base))
        return false;
    const uint32_t vertexSize = getRenderData(info.mask)->vertexSize;
    std::copy_n(vertices, static_cast<std::size_t>(count) * vertexSize, outVertices);
    // The renderer draws an indexed face from its own first vertex, so its
    // indices stay as they are wherever the face lies in the bucket.
    std::copy_n(indices, indexCount, outIndices);
    return true;
}

void RenderManager::initScene()
{
    TextureManager* textures = Singleton<TextureManager>::instance();
    const uint32_t frames = textures->frameCount();
    auto it = m_renderData.find(staticTexcoordsKey());
    // Nothing happens without texture frames or without a registered static bucket.
    if (frames == 0 || it == m_renderData.end())
        return;
    RenderData& bucket = *it->second;
    uint32_t quads = frames;
    // Four vertices per frame; frames beyond BucketCapacity / 4 quads get no quad.
    if (static_cast<uint64_t>(quads) * 4 > BucketCapacity) {
        quads = BucketCapacity / 4;
        VRN_LOG(Warning, "RenderManager: %u texture frames do not fit the static texture-coordinate bucket; "
                         "the first %u are kept",
                         frames, quads);
    }
    // Corners of a unit quad centred on the origin, in the order frameCoordinates gives its
    // texture corners.
    static const glm::vec2 positions[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
    bucket.vertices.clear();
    bucket.vertices.resize(static_cast<std::size_t>(quads) * 4 * bucket.vertexSize);
    // The runs restart so that run i is frame i's four vertices.
    bucket.runStarts.assign(1, 0);
    float* out = bucket.vertices.data();
    for (uint32_t frame = 0; frame < quads; ++frame) {
        const glm::vec2* corners = textures->frameCoordinates(frame);
        // Each corner is written as its two position floats followed by its two texture floats.
        for (unsigned k = 0; k < 4; ++k) {
            *out++ = positions[k].x;
            *out++ = positions[k].y;
            *out++ = corners[k].x;
            *out++ = corners[k].y;
        }
        bucket.runStarts.push_back(bucket.runStarts.back() + 4);
    }
    // A new VBO for static use replaces the dynamic one that registerMask made, and it is uploaded
    // only here.
    bucket.vbo = std::make_unique<VBO>(VBO::StaticDraw);
    bucket.vbo->activate(static_cast<uint32_t>(bucket.vertices.size()), bucket.vertexSize, bucket.vertices.data());
}

// ---- Cameras ------------------------------------------------------------------------

void RenderManager::loadCameras()
{
    // Reloading first destroys the current cameras and their framebuffers.
    if (!m_cameras.empty())
        unloadCameras();
    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();

    // By name, so that "camera1" comes before "camera2" whatever the
    // addresses of their symbols.
    std::vector<const char*> groups;
    for (const auto& entry : configuration->groups())
        if (entry.first && std::strncmp(entry.first, "camera", 6) == 0)
            groups.push_back(entry.first);
    std::sort(groups.begin(), groups.end(), NameOrder());

    std::vector<Camera2D*> active;
    for (const char* group : groups) {
        auto* camera = new Camera2D(group);
        camera->init();
        configureCamera(camera, group);
        registerCamera(camera);
        active.push_back(camera);
    }

    auto* directors = new Camera2D(DirectorsCamName);
    directors->init();
    const glm::ivec2 window = Singleton<RenderContext>::instance()->getDimensions();
    // The director's camera starts at a fifth of the window; a 1280 x 720 window gives 256 x 144.
    directors->setBaseSize(glm::vec2(window) * 0.2f);
    // Keeps the framebuffer layers for camera1 and camera2 out of the director's view.
    directors->setDontDraw({"camera1.fb0", "camera2.fb0", "camera1.fb1", "camera2.fb1", "camera1.fb2", "camera2.fb2"});
    registerCamera(directors);
    // Every configured camera starts active; the director's camera is only registered.
    setActiveCameras(std::move(active));
}

void RenderManager::configureCamera(Camera2D* camera, const char* group)
{
    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();
    // Each value through the door every value from data passes: one that is
    // not a value of its type, or not finite, is said (file, row, group, key)
    // and the camera keeps what it has.
    auto read = [&](const char* key, PropertyType type, void* value) {
        return configuration->read(configuration->getEntry(key, group), type, value);
    };
    auto text = [&](const char* key, std::string& out) {
        const ConfigurationManager::Entry* entry = configuration->getEntry(key, group);
        if (entry)
            out = configuration->getValue(entry);
        return entry != nullptr;
    };
    // Each read starts from the camera's current value, so a missing or rejected key leaves it
    // unchanged.
    glm::vec2 v2 = camera->position();
    if (read("position", PropertyType::V2f, &v2))
        camera->setPosition(v2);
    v2 = camera->baseSize();
    if (read("size", PropertyType::V2f, &v2))
        camera->setBaseSize(v2);
    float f = camera->rotation();
    if (read("rotation", PropertyType::f32, &f))
        camera->setRotation(f);
    glm::vec4 v4 = camera->worldFrame();
    if (read("worldFrame", PropertyType::V4f, &v4))
        camera->setWorldFrame(v4);
    v4 = camera->viewportFrame();
    if (read("viewPort", PropertyType::V4f, &v4))
        camera->setViewportFrame(v4);
    std::string names;
    if (text("trackObject", names))
        camera->setSavedTrackNode(names.c_str());
    v2 = camera->trackForce();
    if (read("trackForce", PropertyType::V2f, &v2))
        camera->setTrackForce(v2);
    v2 = camera->zoomRange();
    if (read("zoomRange", PropertyType::V2f, &v2)) {
        // The range as written, then the zoom at its low end: the range and
        // the zoom never disagree. A low end that is no zoom is refused (and
        // logged) by the camera, which keeps its zoom.
        camera->setZoomRange(v2);
        camera->setZoom(v2.x, true);
    }
    // The camera trims the names and leaves out (and logs) those that are
    // no layer.
    if (text("dontDraw", names))
        camera->setDontDraw(StringUtils::splitString(names, ','));
}

void RenderManager::unloadCameras()
{
    for (auto& entry : m_cameras) {
        // Entries are keyed by camera pointer and must go before the cameras they point to are
        // deleted.
        auto fb = m_framebuffers.find(entry.second.get());
        if (fb != m_framebuffers.end())
            m_framebuffers.erase(fb);
    }
    // The cameras are deactivated and dropped from the view list before m_cameras destroys them.
    setActiveCameras({});
    m_cameras.clear();
}

void RenderManager::registerCamera(Camera2D* camera)
{
    if (!camera)
        return;
    auto it = m_cameras.find(camera->name());
    if (it != m_cameras.end()) {
        // Registering the same camera again does nothing.
        if (it->second.get() == camera)
            return;
        VRN_LOG(Warning, "RenderManager: a second camera named %s replaces the first", camera->name());
        Camera2D* old = it->second.get();
        std::vector<Camera2D*> active = m_activeCameras;
        // The newcomer takes the old camera's place in the active list before reset deletes the
        // old one, so no dangling pointer stays active.
        std::replace(active.begin(), active.end(), old, camera);
        setActiveCameras(std::move(active));
        m_framebuffers.erase(old);
        it->second.reset(camera);
        return;
    }
    // A new camera starts inactive; only setActiveCameras activates cameras.
    camera->setActive(false);
    m_cameras.emplace(camera->name(), std::unique_ptr<Camera2D>(camera));
}

void RenderManager::setActiveCameras(std::vector<Camera2D*> cameras)
{
    // The old set is deactivated before the new one is activated, so a camera in both sets ends up
    // active.
    for (Camera2D* camera : m_activeCameras)
        camera->setActive(false);
    m_activeCameras = std::move(cameras);
    m_activeViews.assign(m_activeCameras.begin(), m_activeCameras.end());
    for (Camera2D* camera : m_activeCameras)
        camera->setActive(true);
}

Camera2D* RenderManager::getCamera(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_cameras.find(name);
    return it == m_cameras.end() ? nullptr : it->second.get();
}

Camera2D* RenderManager::getCamera(const glm::vec2& screenPoint) const
{
    const glm::vec2 window(Singleton<RenderContext>::instance()->getDimensions());
    // Only the upper edge is clamped, pulling a point beyond the window back onto its border.
    const glm::vec2 point(std::min(screenPoint.x, window.x), std::min(screenPoint.y, window.y));
    // When viewports overlap, the earliest active camera wins.
    for (Camera2D* camera : m_activeCameras)
        if (camera->isInViewport(point))
            return camera;
    return nullptr;
}

Camera2D* RenderManager::defaultCam() const
{
    // The first camera in m_cameras' order other than the director's camera.
    for (const auto& entry : m_cameras)
        if (std::strcmp(entry.second->name(), DirectorsCamName) != 0)
            return entry.second.get();
    return nullptr;
}

Camera2D* RenderManager::firstActiveCam() const { return m_activeCameras.empty() ? nullptr : m_activeCameras.front(); }

Camera2D* RenderManager::directorsCam() const { return getCamera(DirectorsCamName); }

bool RenderManager::directorsCamActive() const
{
    Camera2D* directors = directorsCam();
    // Counts as active only when the director's camera is first in the active list.
    return directors && firstActiveCam() == directors;
}

void RenderManager::useDirectorsCam(bool on)
{
    // Every camera's faces are dropped, active or not, so no renderer keeps faces from the
    // previous set.
    for (auto& entry : m_cameras)
        if (Renderer* renderer = entry.second->renderer())
            renderer->clearFaces();

    Camera2D* directors = directorsCam();
    if (!on) {
        // Turning it off activates every registered camera except the director's, including
        // cameras that were inactive before.
        std::vector<Camera2D*> cameras;
        for (auto& entry : m_cameras)
            if (entry.second.get() != directors)
                cameras.push_back(entry.second.get());
        setActiveCameras(std::move(cameras));
        return;
    }
    if (!directors)
        return;
    // The director's camera takes the current view's zoom, size and position without smoothing, so
    // switching does not visibly jump.
    if (Camera2D* current = firstActiveCam(); current && current != directors) {
        directors->setSmooth(false);
        directors->setZoom(current->zoom(), true);
        directors->setSize(current->size());
        directors->setPosition(current->position());
        directors->updateSpatialData(Camera2D::keepSize);
    }
    setActiveCameras({directors});
}

glm::vec4 RenderManager::getActiveCameraAABB() const
{
    const float big = std::numeric_limits<float>::max();
    // With no active camera the box stays inverted: x and y at the float maximum, z and w at its
    // negative.
    glm::vec4 box(big, big, -big, -big);
    for (Camera2D* camera : m_activeCameras) {
        const AxisAlignedBox2<float>& b = camera->boundingBox();
        box.x = std::min(box.x, b.x0);
        box.y = std::min(box.y, b.y0);
        box.z = std::max(box.z, b.x1);
        box.w = std::max(box.w, b.y1);
    }
    return box;
}

// ---- Framebuffers -------------------------------------------------------------------

void RenderManager::createFramebuffers()
{
    NodeManager* nodes = Singleton<NodeManager>::instance();
    for (auto& entry : m_cameras) {
        Camera2D* camera = entry.second.get();
        // operator[] creates an empty entry. Cameras that already have all three framebuffers keep
        // them.
        auto& list = m_framebuffers[camera];
        if (list.size() == 3)
            continue;
        list.clear();
        const glm::ivec2 size = camera->viewportSize();
        if (size.x <= 0 || size.y <= 0) {
            VRN_LOG(Warning, "RenderManager: camera %s has a window size of %d x %d; it gets no framebuffers",
                             camera->name(), size.x, size.y);
            // The entry just created is removed, so framebuffers() reports none for this camera.
            m_framebuffers.erase(camera);
            continue;
        }
        const char* names[3];
        for (unsigned i = 0; i < 3; ++i) {
            // Names such as "camera1.fb0"; a node of the same name, if any, shows that
            // framebuffer.
            const std::string name = std::string(camera->name()) + ".fb" + std::to_string(i);
            names[i] = FixedSymbolize(name.c_str());
            list.push_back(std::make_unique<Framebuffer>(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y),
                                                         i == 0 ? 1u : 2u, names[i]));
        }
        for (const char* name : names) {
            Node* node = nodes->getNode(name);
            if (!node)
                continue;
            // The framebuffer's rows run bottom-up: the node shows it flipped.
            node->setScale(glm::vec2(1.0f, -1.0f));
            node->setDirty();
            node->setLocalBoundingBoxDirty();
            const char* texture = name;
            // The sprite's texture is set to the framebuffer's name, which is the same symbol as
            // the node's name.
            node->setPropertyValue("SpriteRenderer", "texture", &texture);
        }
    }
}

void RenderManager::destroyFramebuffers() { m_framebuffers.clear(); }

void RenderManager::onResize(unsigned width, unsigned height)
{
    // A zero-size window keeps the current framebuffers.
    if (width == 0 || height == 0)
        return;
    // The old framebuffers go first, because createFramebuffers skips cameras that still have
    // three.
    destroyFramebuffers();
    createFramebuffers();
}

const std::vector<std::unique_ptr<Framebuffer>>* RenderManager::framebuffers(const Camera2D* camera) const
{
    auto it = m_framebuffers.find(camera);
    // Only a full set of three is handed out; anything else gives null.
    return it == m_framebuffers.end() || it->second.size() < 3 ? nullptr : &it->second;
}

} // namespace VRN

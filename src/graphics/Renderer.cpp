/*
 * Draws one camera's faces for a frame. registerFace files each face under its mask's sort bits,
 * and the range draw walks those groups in ascending key order. It XORs each key with the last
 * drawn key so that only the GL state that differs is changed: program, texture, material or
 * vertex bucket. Map nodes come from a fixed block pool and new groups take pre-reserved face
 * lists; lists that fill up are swapped into a shared set of larger lists. The camera-level draw
 * picks a post-processing path or a direct window path, then empties the groups for the next
 * frame.
 */
#include "graphics/Renderer.h"

#include "graphics/RenderInfo.h"
#include "core/Initializer.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "core/Layer.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Shader.h"
#include "platform/Logger.h"
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/RenderTarget.h"
#include "platform/OpenGL/VBO.h"

#include <glm/ext/matrix_transform.hpp>

namespace VRN {

namespace {

// Any framebuffer object clears what is bound; this one stands for the window.
Framebuffer& windowTarget()
{
    // Function-local static shared by every renderer. Its clear acts on whatever is bound, so draw
    // always calls Framebuffer::activatePrimary before clearing it.
    static Framebuffer window;
    return window;
}

// Fixed generic attribute indices linked and enabled for every bucket, whatever shader is bound.
constexpr uint32_t PositionAttribute = 0;
constexpr uint32_t TexcoordAttribute = 1;
constexpr uint32_t ColorAttribute = 2;

// True when any bit of the field is set in the key.
bool hasField(uint64_t key, RenderMask::Key field) { return (key & RenderMask::bitMask[field]) != 0; }

// The bucket's attribute pointers, starting at vertex `base`.
void linkAttributes(const RenderManager::RenderData& bucket, uint64_t key, uint32_t base)
{
    // Offsets are in the same units as vertexSize. For example, vertexSize 8 and base 3 put
    // positions at 24 and texcoords at 26.
    const auto stride = static_cast<int32_t>(bucket.vertexSize);
    const auto first = static_cast<int32_t>(base * bucket.vertexSize);
    const VBO* vbo = bucket.vbo.get();
    // Positions are always linked with two components. Texcoords follow them directly, and colours
    // have four components at the bucket's colorOffset.
    RenderTarget::linkOffsetAttributeLocation(vbo, 2, stride, first, PositionAttribute);
    if (hasField(key, RenderMask::TexCoords))
        RenderTarget::linkOffsetAttributeLocation(vbo, 2, stride, first + 2, TexcoordAttribute);
    if (hasField(key, RenderMask::VertexColors))
        RenderTarget::linkOffsetAttributeLocation(vbo, 4, stride, first + static_cast<int32_t>(bucket.colorOffset),
                                                  ColorAttribute);
}

void setMatrix(int32_t location, const glm::mat4& matrix)
{
    // A negative location means the bound shader lacks the uniform (draw uses -1 for that), so
    // nothing is uploaded.
    if (location >= 0)
        RenderTarget::setVertexUniformMatrix4fv(location, &matrix[0][0]);
}

} // namespace

namespace detail {

GroupStorage::GroupStorage()
    : m_memory(new std::byte[BlockSize * Blocks])
{
    // One allocation of 512 blocks of 128 bytes. The free list is filled in reverse so the first
    // take() hands out the lowest block.
    m_free.reserve(Blocks);
    for (std::size_t i = Blocks; i-- > 0;)
        m_free.push_back(m_memory.get() + i * BlockSize);
}

void* GroupStorage::take()
{
    // Null here makes GroupAllocator fall back to std::allocator.
    if (m_free.empty())
        return nullptr;
    void* block = m_free.back();
    m_free.pop_back();
    return block;
}

bool GroupStorage::give(void* block)
{
    auto* at = static_cast<std::byte*>(block);
    // The address range alone separates pool blocks from heap ones; on false the allocator frees
    // the pointer through std::allocator instead.
    if (at < m_memory.get() || at >= m_memory.get() + BlockSize * Blocks)
        return false;
    m_free.push_back(block);
    return true;
}

} // namespace detail

namespace {
// Groups that may first appear while a level runs, and the faces each holds
// before its list grows.
constexpr std::size_t SpareLists = 64;
constexpr std::size_t SpareFaces = 32;
// Larger lists for groups that outgrow theirs while a level runs (more of
// their sprites come into view): the faces move over instead of the list
// growing.
constexpr std::size_t RoomyLists = 16;
constexpr std::size_t RoomyFaces = 512;

// Shared by the renderers; each new renderer (the cameras of a load) tops
// it up.
std::vector<std::vector<FaceInfo>>& roomyFaceLists()
{
    // Filled only by Renderer constructors and emptied as lists are handed out, so all renderers
    // draw from one stock.
    static std::vector<std::vector<FaceInfo>> lists;
    return lists;
}

// A full list moves into a roomy one, when one is left; the smaller list is
// dropped.
void moveToRoomyList(std::vector<FaceInfo>& faces)
{
    std::vector<std::vector<FaceInfo>>& roomy = roomyFaceLists();
    // Searches from the back for a list with more capacity than the current size. If none is
    // found, nothing changes and push_back grows the list as usual.
    for (std::size_t i = roomy.size(); i-- > 0;) {
        if (roomy[i].capacity() <= faces.size())
            continue;
        // Copies the faces into the roomy buffer, swaps it into place, then swap-and-pop removes
        // the slot, which now holds the old small buffer, and frees that buffer.
        roomy[i].assign(faces.begin(), faces.end());
        faces.swap(roomy[i]);
        roomy[i].swap(roomy.back());
        roomy.pop_back();
        return;
    }
}
} // namespace

Renderer::Renderer()
    : m_groups(Groups::allocator_type(&m_groupStorage))
{
    // Reserves 64 lists of 32 faces each and tops the shared stock up to 16 lists of 512.
    m_spareLists.resize(SpareLists);
    for (std::vector<FaceInfo>& list : m_spareLists)
        list.reserve(SpareFaces);
    std::vector<std::vector<FaceInfo>>& roomy = roomyFaceLists();
    while (roomy.size() < RoomyLists) {
        roomy.emplace_back();
        roomy.back().reserve(RoomyFaces);
    }
}

void Renderer::registerFace(const FaceInfo& face)
{
    // Faces whose masks differ only outside bucketSortMask share a group; try_emplace inserts an
    // empty list for a new key.
    auto [group, added] = m_groups.try_emplace(face.mask & RenderMask::bucketSortMask);
    std::vector<FaceInfo>& faces = group->second;
    // A new group takes a reserved list. Once the spares run out, it starts with a default list,
    // usually of capacity 0, which the check below then moves into a roomy list if one is left.
    if (added && !m_spareLists.empty()) {
        faces = std::move(m_spareLists.back());
        m_spareLists.pop_back();
    }
    // Runs before push_back, so a full list moves instead of reallocating.
    if (faces.size() == faces.capacity())
        moveToRoomyList(faces);
    faces.push_back(face);
}

void Renderer::clearFaces()
{
    // Groups are never erased and lists keep their capacity, so a group seen again next frame
    // reuses its storage; draw skips the empty ones.
    for (auto& group : m_groups)
        group.second.clear();
}

std::size_t Renderer::faceCount() const
{
    std::size_t count = 0;
    for (const auto& group : m_groups)
        count += group.second.size();
    return count;
}

glm::mat4 Renderer::layerView(const glm::mat4& cameraView, const glm::vec2& cameraPosition, float parallaxFactor)
{
    // With zero parallax the layer moves exactly with the camera.
    if (parallaxFactor == 0.0f)
        return cameraView;
    const float p = parallaxFactor;
    glm::mat4 scale(1.0f);
    scale[0][0] = 1.0f - p;
    scale[1][1] = 1.0f - p;
    scale[2][2] = 0.0f;
    // The scale applies first. With p 0.25 and the camera at (40, 8), a vertex at (40, 8) scales
    // to (30, 6) and translates by (10, 2) back to (40, 8), so the layer stays anchored at the
    // camera's position.
    return glm::translate(cameraView, glm::vec3(p * cameraPosition, 0.0f)) * scale;
}

void Renderer::draw(const Camera2D& camera)
{
    RenderManager* manager = Singleton<RenderManager>::instance();
    const glm::ivec4& vp = camera.viewport();
    // The viewport is copied into a plain array for the activate calls.
    const int32_t viewport[4] = {vp.x, vp.y, vp.z, vp.w};

    RenderTarget::beforeRenderer();
    const std::vector<std::unique_ptr<Framebuffer>>* framebuffers = nullptr;
    // Without post-processing, or when the camera has no framebuffers (logged once per camera
    // name), the direct path below is used.
    if (manager->postProcess()) {
        framebuffers = manager->framebuffers(&camera);
        if (!framebuffers)
            VRN_LOG_ONCE_PER(camera.name(), Warning,
                             "Renderer: camera %s has no framebuffers; it draws without post-processing",
                             camera.name() ? camera.name() : "");
    }
    if (framebuffers) {
        static const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // The scene goes into the camera's first framebuffer, cleared to transparent.
        Framebuffer& scene = *(*framebuffers)[0];
        scene.activate(viewport);
        scene.clear(transparent);
        draw(camera, Layer::back, Layer::particles);
        draw(camera, Layer::front01, Layer::front);
        // A secondary camera stops after its framebuffer. A primary one then draws its display
        // layers into the window, cleared to black.
        if (!camera.secondary()) {
            Framebuffer::activatePrimary(viewport);
            windowTarget().clear(black);
            draw(camera, Layer::VarnelDirectorsCamFb0, Layer::camera2Fb0);
            draw(camera, Layer::lighting, Layer::lighting);
            draw(camera, Layer::UIWorld, Layer::UI_EDITOR_WORLD);
        }
    } else if (!camera.secondary()) {
        Framebuffer::activatePrimary(viewport);
        // The scene need not cover the view: without this, what the window
        // held before shows through.
        windowTarget().clear(&manager->backgroundColor()[0]);
        draw(camera, Layer::back, Layer::front);
        draw(camera, Layer::lighting, Layer::lighting);
        draw(camera, Layer::UIWorld, Layer::UI_EDITOR_WORLD);
    }
    RenderTarget::afterRenderer();
    // Faces are forgotten whether or not they were drawn.
    clearFaces();
}

void Renderer::draw(const Camera2D& camera, uint32_t first, uint32_t last)
{
    RenderManager* manager = Singleton<RenderManager>::instance();
    MaterialManager* materials = Singleton<MaterialManager>::instance();

    // previous starts at RenderMask::startKey(), so the first drawn group's XOR against it decides
    // which state is set first.
    uint64_t previous = RenderMask::startKey();
    // Positions are enabled once for the whole pass; every bucket uses them.
    RenderTarget::enableVertexAttrib(PositionAttribute);
    int32_t projectionLocation = -1;
    int32_t viewLocation = -1;
    int32_t modelLocation = -1;
    int32_t colorLocation = -1;
    RenderManager::RenderData* bucket = nullptr;
    // The vertex the attribute pointers start at.
    uint32_t linkedBase = 0;
    // Inside the brackets of line draws (line smoothing may be on).
    bool drawingLines = false;

    // The map iterates in ascending key order, and since the layer is the top field, groups come
    // sorted by layer.
    for (auto& [key, faces] : m_groups) {
        const uint32_t layer = RenderMask::layer(key);
        // The layer is the most significant field of a group key.
        if (layer > last)
            break;
        // Skipped groups leave previous unchanged, so the next drawn group is compared with the
        // last one actually drawn.
        if (faces.empty() || layer < first || !camera.shouldDrawLayer(static_cast<Layer::Value>(layer)))
            continue;

        // The XOR leaves set only the bits that changed since the last drawn group.
        const uint64_t diff = key ^ previous;
        if (diff & RenderMask::glStateChangeMask) {
            const uint32_t slot = RenderMask::materialSlot(key);
            Material* material = materials->materialAt(slot);
            const bool newBucket = (diff & (RenderMask::shaderChangeMask | RenderMask::renderDataChangeMask)) != 0;
            // The bucket is looked up only when the shader or render-data fields change; otherwise
            // the current one is reused.
            RenderManager::RenderData* groupBucket = newBucket ? manager->getRenderData(key) : bucket;
            // A group that cannot be drawn changes nothing, not even the
            // previous key.
            if (!material || !groupBucket) {
                VRN_LOG_ONCE_PER(key, Warning, "Renderer: %zu faces skipped: %s", faces.size(),
                                 material ? "their vertex bucket is gone" : "their material slot is empty");
                continue;
            }

            if (diff & RenderMask::shaderChangeMask) {
                const Shader* shader = material->shader;
                // A material without a shader binds program 0 and sets every location to -1, so
                // the matrix and colour uploads below are skipped.
                RenderTarget::setShaderProgram(shader ? shader->program : 0);
                modelLocation = shader ? shader->modelMatrixUniform : -1;
                viewLocation = shader ? shader->viewMatrixUniform : -1;
                projectionLocation = shader ? shader->projectionMatrixUniform : -1;
                colorLocation = shader ? shader->blendColorUniform : -1;
                ++m_stats.programChanges;
            }
            if (diff & RenderMask::texIdChangeMask) {
                const uint32_t texture = RenderMask::texture(key);
                const uint32_t previousTexture = RenderMask::texture(previous);
                // Texturing is switched only on a transition. A texture after texture 0 enables
                // it, and texture 0 after a texture disables it.
                if (texture != 0) {
                    if (previousTexture == 0)
                        RenderTarget::enableTexturing();
                    RenderTarget::setTexture(texture);
                    ++m_stats.textureBinds;
                } else if (previousTexture != 0) {
                    RenderTarget::disableTexturing();
                }
            }
            // Material state is re-applied when the sentinel or the material slot changes.
            if (diff & (RenderMask::bitMask[RenderMask::Sentinel] | RenderMask::bitMask[RenderMask::MaterialSlot])) {
                RenderTarget::setMaterial(material->fixedState());
                material->activateShaderParameters();
                ++m_stats.materialChanges;
            }
            if (newBucket) {
                bucket = groupBucket;
                // After binding the new buffer, the attributes enabled for the previous key are
                // disabled and the new key's are linked from vertex 0 and enabled.
                bucket->vbo->bind();
                if (hasField(previous, RenderMask::TexCoords))
                    RenderTarget::disableVertexAttrib(TexcoordAttribute);
                if (hasField(previous, RenderMask::VertexColors))
                    RenderTarget::disableVertexAttrib(ColorAttribute);
                linkAttributes(*bucket, key, 0);
                linkedBase = 0;
                if (hasField(key, RenderMask::TexCoords))
                    RenderTarget::enableVertexAttrib(TexcoordAttribute);
                if (hasField(key, RenderMask::VertexColors))
                    RenderTarget::enableVertexAttrib(ColorAttribute);
                ++m_stats.bufferBinds;
            }
            ++m_stats.stateRuns;
        }

        // Screen layers use the design projection and no view. World layers use the camera
        // projection and the parallax view. Both are set once per group, not per state run.
        if (Layer::isScreenLayer(layer)) {
            setMatrix(projectionLocation, camera.designProjection());
            setMatrix(viewLocation, glm::mat4(1.0f));
        } else {
            setMatrix(projectionLocation, camera.projection());
            setMatrix(viewLocation, layerView(camera.view(), camera.position(), Layer::parallaxFactor(layer)));
        }

        const std::size_t runCount = bucket->runStarts.size();
        const std::size_t indexCount = bucket->indices.size();
        for (const FaceInfo& face : faces) {
            if (modelLocation >= 0) {
                // The mat3x2's two linear columns become model columns 0 and 1, and its
                // translation column becomes column 3; the z column stays identity.
                glm::mat4 model(1.0f);
                model[0] = glm::vec4(face.transform[0], 0.0f, 0.0f);
                model[1] = glm::vec4(face.transform[1], 0.0f, 0.0f);
                model[3] = glm::vec4(face.transform[2], 0.0f, 1.0f);
                RenderTarget::setVertexUniformMatrix4fv(modelLocation, &model[0][0]);
            }
            if (colorLocation >= 0)
                RenderTarget::setUniform4fv(colorLocation, 1, &face.blendColor[0]);
            // Hooks bracket every face, even one whose draw is skipped by the bounds checks below.
            if (face.component)
                face.component->onPreRender();
            const uint32_t mode = RenderMask::primitiveMode(face.mask);
            // The line bracket opens and closes only when faces switch between line and non-line
            // modes, even across groups; it is closed after the loop.
            if (RenderTarget::isLineMode(mode) != drawingLines) {
                drawingLines = !drawingLines;
                if (drawingLines)
                    RenderTarget::beginLines();
                else
                    RenderTarget::endLines();
            }
            // Faces filed through registerWithCamera are not checked on the way in.
            if (face.indexCount != 0) {
                // Indices count from the face's own first vertex: the
                // attributes start there, so no index is ever rebased past
                // 16 bits.
                if (static_cast<std::size_t>(face.indexStart) + face.indexCount <= indexCount
                    && static_cast<std::size_t>(face.runIndex) + 1 < runCount) {
                    // With runStarts {0, 40, 100} and runIndex 1, the attributes start at vertex
                    // 40, so indices 0 to 59 address that run. They are relinked only when the
                    // start moves.
                    const uint32_t start = bucket->runStarts[face.runIndex];
                    if (start != linkedBase) {
                        linkAttributes(*bucket, key, start);
                        linkedBase = start;
                    }
                    VBO::drawElements(mode, static_cast<int32_t>(face.indexCount),
                                      bucket->indices.data() + face.indexStart);
                    ++m_stats.drawCalls;
                }
            } else if (static_cast<std::size_t>(face.runIndex) + 1 < runCount) {
                // drawArrays takes absolute vertex numbers, so the attributes must be linked from
                // vertex 0.
                if (linkedBase != 0) {
                    linkAttributes(*bucket, key, 0);
                    linkedBase = 0;
                }
                const uint32_t start = bucket->runStarts[face.runIndex];
                const uint32_t end = bucket->runStarts[face.runIndex + 1];
                // With runStarts {0, 40, 100} and runIndex 1, this draws 60 vertices from vertex
                // 40. The runIndex + 1 check guards the end read.
                VBO::drawArrays(mode, static_cast<int32_t>(start), static_cast<int32_t>(end - start));
                ++m_stats.drawCalls;
            }
            if (face.component)
                face.component->onPostRender();
        }
        ++m_stats.groups;
        // Updated only for drawn groups.
        previous = key;
    }

    if (drawingLines)
        RenderTarget::endLines();
    // Leaves every attribute this pass enabled disabled again, judged by the last drawn key.
    RenderTarget::disableVertexAttrib(PositionAttribute);
    if (hasField(previous, RenderMask::TexCoords))
        RenderTarget::disableVertexAttrib(TexcoordAttribute);
    if (hasField(previous, RenderMask::VertexColors))
        RenderTarget::disableVertexAttrib(ColorAttribute);
}

} // namespace VRN

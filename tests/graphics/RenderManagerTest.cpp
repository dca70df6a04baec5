// The render manager without a window: filing into vertex buckets, the
// frame's upload, cameras from the configuration and the post-process
// framebuffers, with the GL layer recording its calls.
#include "RenderFixture.h"

#include "components/rendering/SpriteRenderer.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "graphics/Framebuffer.h"
#include "platform/OpenGL/VBO.h"
#include "support/LogCapture.h"

#include <cstring>
#include <limits>

namespace VRN::RenderTests {
namespace {

using Filing = RenderFixture;

// The "textured" material has four floats per vertex (x, y, u, v). The two keys differ only in
// their layer.
TEST_F(Filing, KeysThatDifferOnlyInLayerShareABucketWithConsecutiveRuns)
{
    loadStandardMaterials();
    addCamera();
    Material* textured = materials()->getIfLoaded(FixedSymbolize("textured"));
    const uint64_t onMain = key(textured, Layer::main);
    const uint64_t onFront = key(textured, Layer::front);

    ASSERT_TRUE(file(onMain));
    ASSERT_TRUE(file(onFront, 3));

    RenderManager::RenderData* bucket = renderManager()->getRenderData(onMain);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket, renderManager()->getRenderData(onFront));
    EXPECT_EQ(bucket->vertexSize, 4u);
    EXPECT_EQ(bucket->colorOffset, 4u);
    // One entry per run start plus the end: 4 vertices from 0, then 3 from 4, ending at 7. That is
    // 7 × 4 = 28 floats.
    EXPECT_EQ(bucket->runStarts, (std::vector<uint32_t>{0, 4, 7}));
    EXPECT_EQ(bucket->vertices.size(), 7u * 4u);

    // Two layers give two groups, and each group's face records its own run in the shared bucket,
    // 0 and 1.
    const auto& groups = renderManager()->firstActiveCam()->renderer()->groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.begin()->second.at(0).runIndex, 0u);
    EXPECT_EQ(std::next(groups.begin())->second.at(0).runIndex, 1u);
}

TEST_F(Filing, AnIndexedFaceKeepsItsIndicesCountedFromItsOwnFirstVertex)
{
    loadStandardMaterials();
    // "flat" has two floats per vertex; the key uses primitive mode 4.
    const uint64_t mask = key(materials()->getIfLoaded(FixedSymbolize("flat")), Layer::main, 4);
    // These four plain vertices mean the indexed face that follows starts at vertex 4 of the
    // bucket.
    ASSERT_TRUE(file(mask, 4));

    RenderInfo info;
    info.mask = mask;
    const float vertices[6] = {0, 0, 1, 0, 0, 1};
    const uint16_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(renderManager()->registerFace(info, vertices, 3, indices, 3));

    RenderManager::RenderData* bucket = renderManager()->getRenderData(mask);
    ASSERT_EQ(bucket->indices.size(), 3u);
    // The indices stay 0, 1, 2 and are not shifted by the 4 vertices filed before the face.
    EXPECT_EQ(bucket->indices[0], 0u);
    EXPECT_EQ(bucket->indices[1], 1u);
    EXPECT_EQ(bucket->indices[2], 2u);
    EXPECT_EQ(info.indexStart, 0u);
    EXPECT_EQ(info.indexCount, 3u);
    EXPECT_EQ(bucket->runStarts, (std::vector<uint32_t>{0, 4, 7}));
    // Float 8 is vertex 4's x (4 × 2); float 10 is vertex 5's x. These are the first two of the
    // face's vertices, (0, 0) and (1, 0).
    EXPECT_EQ(bucket->vertices[8], 0.0f);
    EXPECT_EQ(bucket->vertices[10], 1.0f);

    // A plain face afterwards is marked as not indexed again.
    float* out = nullptr;
    // This overload hands back a pointer for the caller to fill with two vertices. Reusing the
    // same info shows indexCount reset to 0.
    ASSERT_TRUE(renderManager()->registerFace(info, &out, 2));
    EXPECT_EQ(info.indexCount, 0u);
}

TEST_F(Filing, ACountOfZeroFilesNothingAndLeavesThePointer)
{
    loadStandardMaterials();
    addCamera();
    const uint64_t mask = key(materials()->getIfLoaded(FixedSymbolize("flat")), Layer::main);
    RenderInfo info;
    info.mask = mask;
    float marker = 0.0f;
    float* out = &marker;

    EXPECT_FALSE(renderManager()->registerVertexData(info, &out, 0));
    EXPECT_FALSE(renderManager()->registerFace(info, &out, 0));
    // The refused calls leave the caller's pointer untouched, and the bucket keeps only its
    // opening run start.
    EXPECT_EQ(out, &marker);
    EXPECT_EQ(renderManager()->getRenderData(mask)->runStarts, (std::vector<uint32_t>{0}));
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 0u);
}

TEST_F(Filing, VertexDataWithoutAFaceDoesNotShiftTheNextFacesRun)
{
    loadStandardMaterials();
    addCamera();
    const uint64_t mask = key(materials()->getIfLoaded(FixedSymbolize("flat")), Layer::main);
    RenderInfo info;
    info.mask = mask;
    float* out = nullptr;
    // Reserves five vertices without starting a run or filing a face.
    ASSERT_TRUE(renderManager()->registerVertexData(info, &out, 5));
    ASSERT_TRUE(file(mask, 3));

    renderManager()->firstActiveCam()->renderer()->draw(*renderManager()->firstActiveCam(), 0, 57);
    const auto draws = calls("VBO::drawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // The face's run starts after the five reserved vertices, at 5, not at the bucket's start.
    EXPECT_EQ(draws[0].args[1], 5); // first vertex
    EXPECT_EQ(draws[0].args[2], 3); // count
}

// Each row fills the bucket to a point, then files one more draw that must
// be refused and logged without touching the bucket.
TEST_F(Filing, ADrawWithoutRoomIsRefusedAndLogged)
{
    loadStandardMaterials();
    const uint64_t mask = key(materials()->getIfLoaded(FixedSymbolize("flat")), Layer::main);
    // The first row files capacity − 3 vertices, so a four-vertex draw is one vertex short of
    // room.
    const uint32_t capacity = RenderManager::BucketCapacity;

    const struct {
        const char* what;
        uint32_t before;     // vertices filed first, in one face
        uint32_t count;      // vertices of the refused draw
        uint32_t indexCount; // its indices (0: not indexed)
        const char* logLine;
    } cases[] = {
        {"vertices", capacity - 3, 4, 0, "has no room for its vertices"},
        {"indices", 0, 4, capacity + 1, "has no room for its indices"},
        {"16-bit indices", 0, RenderManager::MaxIndexedVertex + 1, 3, "16-bit indices reaching its vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) {
            ASSERT_TRUE(file(mask, c.before));
        }
        RenderManager::RenderData* bucket = renderManager()->getRenderData(mask);
        // Snapshots of the bucket are taken so the refused draw can be shown to leave it exactly
        // as it was.
        const std::vector<uint32_t> runs = bucket->runStarts;
        const std::size_t floats = bucket->vertices.size();

        LogCapture log;
        RenderInfo info;
        info.mask = mask;
        float* vertices = nullptr;
        uint16_t* indices = nullptr;
        uint32_t base = 0;
        const bool filed = c.indexCount
            ? renderManager()->registerFace(info, &vertices, c.count, &indices, c.indexCount, &base)
            : renderManager()->registerFace(info, &vertices, c.count);
        EXPECT_FALSE(filed);
        EXPECT_EQ(vertices, nullptr);
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        EXPECT_EQ(bucket->runStarts, runs);
        EXPECT_EQ(bucket->vertices.size(), floats);
        EXPECT_EQ(bucket->indices.size(), 0u);
        // Each row starts from an empty bucket; only the first row files anything beforehand.
        renderManager()->draw(); // empties the bucket
    }

    // Indices count from each face's own first vertex: an indexed face fits
    // however many vertices the bucket holds before it.
    ASSERT_TRUE(file(mask, RenderManager::MaxIndexedVertex + 10));
    const float vertices[6] = {};
    const uint16_t indices[3] = {0, 1, 2};
    RenderInfo info;
    info.mask = mask;
    EXPECT_TRUE(renderManager()->registerFace(info, vertices, 3, indices, 3));
    EXPECT_TRUE(file(mask, 100));
}

TEST_F(Filing, BadIndicesAndKeysWithoutABucketAreRefused)
{
    loadStandardMaterials();
    const uint64_t mask = key(materials()->getIfLoaded(FixedSymbolize("flat")), Layer::main);
    RenderInfo info;
    info.mask = mask;
    const float vertices[6] = {};
    const uint16_t pastTheEnd[3] = {0, 1, 3};
    LogCapture log;
    // Index 3 of a three-vertex face is one past the last vertex, so nothing is copied into the
    // bucket.
    EXPECT_FALSE(renderManager()->registerFace(info, vertices, 3, pastTheEnd, 3));
    EXPECT_TRUE(log.contains("index 3 of an indexed draw points past its 3 vertices")) << log.text();
    EXPECT_EQ(renderManager()->getRenderData(mask)->vertices.size(), 0u);

    // A vertex format nobody registered: refused, and reported once only.
    uint64_t unregistered = mask;
    // Setting this bit gives a vertex format that was never passed to registerMask, so no bucket
    // exists for it.
    RenderMask::setMaskValue(unregistered, RenderMask::SeparateBuffer, 1);
    log.clear();
    EXPECT_FALSE(file(unregistered));
    EXPECT_FALSE(file(unregistered));
    EXPECT_TRUE(log.contains("has no vertex bucket")) << log.text();
    // The first and last occurrences coincide, so the message was logged once across the two
    // attempts.
    EXPECT_EQ(log.text().find("has no vertex bucket"), log.text().rfind("has no vertex bucket"));
    EXPECT_EQ(renderManager()->getRenderData(unregistered), nullptr);
}

TEST_F(Filing, DrawUploadsEveryBucketOnceAndEmptiesIt)
{
    loadStandardMaterials();
    // No camera is active: the face reaches no renderer, its vertices are
    // still uploaded.
    const uint64_t flat = key(materials()->getIfLoaded(FixedSymbolize("flat")), Layer::main);
    const uint64_t textured = key(materials()->getIfLoaded(FixedSymbolize("textured")), Layer::main);
    // A static key is registered but never filed into, so draw() must not upload it.
    uint64_t staticKey = 0;
    RenderMask::setUseStaticTexcoords(staticKey, true);
    RenderMask::setUseTexCoords(staticKey, true);
    renderManager()->registerMask(staticKey);
    ASSERT_TRUE(file(flat, 3));
    ASSERT_TRUE(file(flat, 2));
    ASSERT_TRUE(file(textured, 4));
    const uint64_t frames = renderManager()->drawCount();

    gl.clear();
    renderManager()->draw();

    const auto uploads = calls("VBO::activate");
    ASSERT_EQ(uploads.size(), 2u); // the static bucket and empty buckets are left alone
    // The two flat faces share one bucket: 3 + 2 = 5 vertices × 2 floats = 10, with 2 floats per
    // vertex. The textured face gives 4 × 4 = 16.
    EXPECT_EQ(uploads[0].args[1], 10); // 5 vertices x 2 floats
    EXPECT_EQ(uploads[0].args[2], 2);
    EXPECT_EQ(uploads[1].args[1], 16);
    EXPECT_EQ(uploads[1].args[2], 4);
    // No camera is active, so nothing is drawn; the uploads still happen.
    EXPECT_EQ(calls("VBO::drawArrays").size(), 0u);
    EXPECT_EQ(gl.calls.back().function, std::string("afterDraw"));
    EXPECT_EQ(renderManager()->drawCount(), frames + 1);
    for (uint64_t mask : {flat, textured}) {
        RenderManager::RenderData* bucket = renderManager()->getRenderData(mask);
        EXPECT_TRUE(bucket->vertices.empty());
        // After the draw each bucket is back to no vertices and just its opening run start.
        EXPECT_EQ(bucket->runStarts, (std::vector<uint32_t>{0}));
    }
}

TEST_F(Filing, TheStaticBucketHoldsOneQuadPerTextureFrameAcrossFrames)
{
    // A sheet of two by one frames, which adds frames to the texture manager's count.
    loadTexture("sheet", 2, 1);
    uint64_t staticKey = 0;
    RenderMask::setUseStaticTexcoords(staticKey, true);
    RenderMask::setUseTexCoords(staticKey, true);
    renderManager()->registerMask(staticKey);
    // Filling the static bucket happens in initScene, from the frames the texture manager knows at
    // that point.
    renderManager()->initScene();

    RenderManager::RenderData* bucket = renderManager()->getRenderData(staticKey);
    const uint32_t frames = textures()->frameCount();
    // Each frame gets one quad of 4 vertices × 4 floats (x, y, u, v), 16 floats per frame.
    ASSERT_EQ(bucket->vertices.size(), frames * 16u);
    const glm::vec2* corners = textures()->frameCoordinates(1);
    // Frame 1 starts at float 16. Its first vertex sits at (-0.5, -0.5) with the frame's first
    // corner as its texture coordinate, so the quad is a unit square centred on the origin.
    EXPECT_EQ(bucket->vertices[16 + 0], -0.5f);
    EXPECT_EQ(bucket->vertices[16 + 1], -0.5f);
    EXPECT_EQ(bucket->vertices[16 + 2], corners[0].x);
    // Float 12 is vertex 3's x and float 15 is vertex 3's v, paired with the frame's fourth
    // corner.
    EXPECT_EQ(bucket->vertices[16 + 12], 0.5f);
    EXPECT_EQ(bucket->vertices[16 + 15], corners[3].y);
    EXPECT_EQ(bucket->vbo->usage(), VBO::StaticDraw);

    renderManager()->draw();
    // The draw empties ordinary buckets, but the static one keeps its quads for later frames.
    EXPECT_EQ(bucket->vertices.size(), frames * 16u);
}

// ---- Cameras ---------------------------------------------------------------------------

using Cameras = RenderFixture;

TEST_F(Cameras, LevelConfigurationMakesTheCamerasAndTheDirectorsCamera)
{
    // The cameras are written out of order and include one named "cinema", which the checks below
    // show gets no camera.
    configure(R"(<config>
        <camera2><position value="-5 0"/></camera2>
        <camera1>
            <position value="10 20"/>
            <size value="300 100"/>
            <rotation value="0.5"/>
            <worldFrame value="-100 -50 200 100"/>
            <viewPort value="0 0 0.5 1"/>
            <trackForce value="0.3 0.4"/>
            <zoomRange value="0.5 2"/>
            <dontDraw value="UI, UI world 1"/>
        </camera1>
        <cameraman><position value="1 1"/></cameraman>
        <cinema><position value="1 1"/></cinema>
    </config>)");
    renderManager()->loadCameras();

    const auto& active = renderManager()->activeCameras();
    // Three cameras are active and sorted by name regardless of their order in the configuration:
    // camera1, camera2, cameraman.
    ASSERT_EQ(active.size(), 3u);
    EXPECT_STREQ(active[0]->name(), "camera1");
    EXPECT_STREQ(active[1]->name(), "camera2");
    EXPECT_STREQ(active[2]->name(), "cameraman");
    EXPECT_EQ(renderManager()->getCamera("cinema"), nullptr);
    EXPECT_EQ(renderManager()->defaultCam(), active[0]);
    EXPECT_EQ(renderManager()->firstActiveCam(), active[0]);

    Camera2D* camera = renderManager()->getCamera("camera1");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->position(), glm::vec2(10.0f, 20.0f));
    EXPECT_EQ(camera->baseSize(), glm::vec2(300.0f, 100.0f));
    EXPECT_FLOAT_EQ(camera->rotation(), 0.5f);
    EXPECT_EQ(camera->worldFrame(), glm::vec4(-100.0f, -50.0f, 200.0f, 100.0f));
    EXPECT_EQ(camera->viewportFrame(), glm::vec4(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(camera->trackForce(), glm::vec2(0.3f, 0.4f));
    EXPECT_EQ(camera->zoomRange(), glm::vec2(0.5f, 2.0f));
    // The zoom starts at the low end of zoomRange, 0.5.
    EXPECT_FLOAT_EQ(camera->zoom(), 0.5f);
    // dontDraw takes a comma-separated list of layer names; the layers not listed are still drawn.
    EXPECT_FALSE(camera->shouldDrawLayer(Layer::UI));
    EXPECT_FALSE(camera->shouldDrawLayer(Layer::UIWorld1));
    EXPECT_TRUE(camera->shouldDrawLayer(Layer::back));

    // A directors camera is made alongside the others but stays out of the active list until it is
    // switched on.
    Camera2D* directors = renderManager()->directorsCam();
    ASSERT_NE(directors, nullptr);
    EXPECT_EQ(std::find(active.begin(), active.end(), directors), active.end());
    EXPECT_FALSE(renderManager()->directorsCamActive());
    // It draws none of the other cameras' framebuffer layers, only its own fb0.
    for (Layer::Value layer : {Layer::camera1Fb0, Layer::camera2Fb0, Layer::camera1Fb1, Layer::camera2Fb1,
                               Layer::camera1Fb2, Layer::camera2Fb2})
        EXPECT_FALSE(directors->shouldDrawLayer(layer)) << layer;
    EXPECT_TRUE(directors->shouldDrawLayer(Layer::VarnelDirectorsCamFb0));

    renderManager()->unloadCameras();
    EXPECT_TRUE(renderManager()->activeCameras().empty());
    EXPECT_EQ(renderManager()->getCamera("camera1"), nullptr);
}

// The range is taken as written and the zoom goes to its low end; a low end
// that is no zoom leaves the camera's zoom (positive) and says so.
TEST_F(Cameras, AZoomRangeIsTakenAsWrittenAndTheZoomGoesToItsLowEnd)
{
    struct Case {
        const char* text;
        glm::vec2 range;
        bool zoomed; // the zoom is the range's low end
    } cases[] = {
        {"0.5 0", {0.5f, 0.0f}, true},
        {"0.75 3", {0.75f, 3.0f}, true},
        {"0 2", {0.0f, 2.0f}, false},
        {"-1 2", {-1.0f, 2.0f}, false},
    };
    int index = 0;
    // Each case runs with its own camera name and configuration, then unloads and clears both, so
    // no earlier camera is reloaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A camera of its own per case: the camera says once per name that
        // it refused a zoom.
        const std::string name = "cameraZoom" + std::to_string(index++);
        configure(("<config><" + name + "><zoomRange value=\"" + c.text + "\"/></" + name + "></config>").c_str());
        LogCapture log;
        renderManager()->loadCameras();
        Camera2D* camera = renderManager()->getCamera(name.c_str());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->zoomRange(), c.range);
        if (c.zoomed) {
            // "0.5 0" keeps the range as (0.5, 0) and still zooms to 0.5: the ends are not
            // swapped.
            EXPECT_FLOAT_EQ(camera->zoom(), c.range.x);
        } else {
            // A low end of 0 or −1 is refused and logged, and the camera keeps a positive zoom.
            EXPECT_TRUE(log.contains("refused")) << log.text();
            EXPECT_GT(camera->zoom(), 0.0f);
        }
        // The half extent stays finite in every case, including the refused ones.
        EXPECT_TRUE(std::isfinite(camera->halfExtent().x));
        renderManager()->unloadCameras();
        config()->clear(true);
    }

    // No numbers at all: the zoom stays a zoom.
    configure("<config><cameraEmpty><zoomRange value=\"\"/></cameraEmpty></config>");
    renderManager()->loadCameras();
    Camera2D* camera = renderManager()->getCamera("cameraEmpty");
    ASSERT_NE(camera, nullptr);
    EXPECT_GT(camera->zoom(), 0.0f);
    EXPECT_TRUE(std::isfinite(camera->halfExtent().x));
}

TEST_F(Cameras, TheDirectorsCameraTakesOverTheFirstCamerasViewAndGivesItBack)
{
    configure("<config><camera1><position value=\"40 30\"/></camera1><camera2><position value=\"0 0\"/></camera2></config>");
    renderManager()->loadCameras();
    Camera2D* first = renderManager()->getCamera("camera1");
    // The first camera's zoom is changed so the directors camera can be seen copying it.
    first->setZoom(1.25f, true);
    renderManager()->useDirectorsCam(true);

    Camera2D* directors = renderManager()->directorsCam();
    EXPECT_TRUE(renderManager()->directorsCamActive());
    // While on, the directors camera is the only active camera.
    ASSERT_EQ(renderManager()->activeCameras(), std::vector<Camera2D*>{directors});
    EXPECT_FALSE(directors->smooth());
    // It copies the first camera's zoom, size and position, with smoothing off.
    EXPECT_FLOAT_EQ(directors->zoom(), 1.25f);
    EXPECT_EQ(directors->size(), first->size());
    EXPECT_EQ(directors->position(), glm::vec2(40.0f, 30.0f));

    renderManager()->useDirectorsCam(false);
    // Switching it off restores both configured cameras, with camera1 first again.
    ASSERT_EQ(renderManager()->activeCameras().size(), 2u);
    EXPECT_EQ(renderManager()->activeCameras()[0], first);
    EXPECT_FALSE(renderManager()->directorsCamActive());
}

TEST_F(Cameras, TheActiveBoxIsTheUnionOfTheActiveCamerasBoxes)
{
    const float big = std::numeric_limits<float>::max();
    // With no camera the box is inverted, (max, max, −max, −max), so the first camera's box
    // replaces it in a union.
    EXPECT_EQ(renderManager()->getActiveCameraAABB(), glm::vec4(big, big, -big, -big));

    Camera2D* a = addCamera("camera1");
    a->setViewportSize(glm::ivec2(100, 100));
    a->setSize(glm::vec2(10.0f, 10.0f));
    a->setPosition(glm::vec2(5.0f, 5.0f));
    Camera2D* b = addCamera("camera2");
    b->setViewportSize(glm::ivec2(150, 100));
    b->setSize(glm::vec2(15.0f, 10.0f));
    b->setPosition(glm::vec2(12.5f, 0.0f));
    // Size 10 × 10 at (5, 5) spans 0..10 on both axes. Size 15 × 10 at (12.5, 0) spans x 5..20 and
    // y −5..5.
    ASSERT_EQ(a->boundingBox(), AxisAlignedBox2<float>(0.0f, 0.0f, 10.0f, 10.0f));
    ASSERT_EQ(b->boundingBox(), AxisAlignedBox2<float>(5.0f, -5.0f, 20.0f, 5.0f));

    // The union of the two boxes: x from 0 to 20, y from −5 to 10.
    EXPECT_EQ(renderManager()->getActiveCameraAABB(), glm::vec4(0.0f, -5.0f, 20.0f, 10.0f));
}

// The nodes' camera tests consult the render manager's active cameras: two
// active ones each see their node, the inactive directors camera sees none,
// and the first active camera is the one parallax blends with.
TEST_F(Cameras, NodesAreSeenByActiveCamerasOnly)
{
    auto placeCamera = [](Camera2D* camera, glm::vec2 position) {
        camera->setViewportSize(glm::ivec2(100, 100));
        camera->setSize(glm::vec2(10.0f, 10.0f));
        camera->setPosition(position);
    };
    // A camera under the directors camera's name, registered directly, stays inactive while the
    // two added cameras are active.
    Camera2D* directors = new Camera2D("VarnelDirectorsCam");
    directors->init();
    renderManager()->registerCamera(directors);
    placeCamera(directors, glm::vec2(55.0f, 55.0f));
    placeCamera(addCamera("camera1"), glm::vec2(5.0f, 5.0f));
    placeCamera(addCamera("camera2"), glm::vec2(105.0f, 105.0f));
    ASSERT_EQ(renderManager()->activeCameras().size(), 2u);
    ASSERT_FALSE(directors->isActive());

    struct Case {
        const char* name;
        glm::vec2 position;
        bool seen;
    } cases[] = {
        {"inFirst", {5.0f, 5.0f}, true},
        {"inSecond", {109.0f, 101.0f}, true},
        {"underTheInactiveCamera", {55.0f, 55.0f}, false},
        {"nowhere", {-30.0f, 5.0f}, false},
    };
    for (const Case& c : cases) {
        Node* node = nodes()->create(FixedSymbolize(c.name), nullptr);
        ASSERT_NE(node, nullptr);
        node->setPosition(c.position);
        EXPECT_EQ(node->isInAnyCamera(false), c.seen) << c.name;
        EXPECT_EQ(node->isInAnyCamera(1.0f, false), c.seen) << c.name;
        // Asked about directly, the inactive directors camera does see the node placed at its own
        // centre.
        EXPECT_EQ(node->isInCamera(directors, false), !std::strcmp(c.name, "underTheInactiveCamera")) << c.name;
    }

    Layer::parallaxFactors[Layer::back08Parallax] = 0.75f;
    Node* far = nodes()->create(FixedSymbolize("far"), nullptr);
    far->setPosition(glm::vec2(1.0f, 1.0f));
    far->setLayer(Layer::back08Parallax);
    // With factor 0.75 the node at (1, 1) moves three quarters of the way toward camera1's centre
    // (5, 5): 1 + 0.75 × 4 = 4 on each axis.
    EXPECT_EQ(far->parallaxedWorldPosition(), glm::vec2(4.0f, 4.0f)) << "blended with camera1's centre";

    renderManager()->unloadCameras();
    // With no active camera there is nothing to blend with, so the position stays as set.
    EXPECT_EQ(far->parallaxedWorldPosition(), glm::vec2(1.0f, 1.0f)) << "no active camera";
    EXPECT_FALSE(nodes()->getNode("inFirst")->isInAnyCamera(false));
}

TEST_F(Cameras, BackgroundColorIsAReflectedPropertyBoundToConfiguration)
{
    PropertyBase* property = Singleton<PropertyManager>::instance()->get("RenderManager", "backgroundColor");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->type(), PropertyType::color4f);
    // Before anything is configured, the property reports the render manager's value as its
    // default.
    EXPECT_TRUE(property->isDefault(renderManager()));

    configure("<config><backgroundColor value=\"0.5 0.25 0.125 1\"/></config>");
    // Binding the configuration key to the property applies the value already configured: 0.5,
    // 0.25, 0.125, 1.
    config()->addConfigurationProperty("backgroundColor", "RenderManager.backgroundColor", renderManager(), nullptr,
                                       true, true);
    EXPECT_EQ(renderManager()->backgroundColor(), glm::vec4(0.5f, 0.25f, 0.125f, 1.0f));
}

// ---- Framebuffers ----------------------------------------------------------------------

using Framebuffers = RenderFixture;

TEST_F(Framebuffers, EveryCameraGetsAFullAndTwoHalfSizeFramebuffersShownByItsNodes)
{
    loadStandardMaterials();
    configure("<config><camera1><position value=\"0 0\"/></camera1><camera2><position value=\"0 0\"/></camera2></config>");
    renderManager()->loadCameras();
    Node* display = load(R"(<node name="camera1.fb0" layer="camera1.fb0">
                               <SpriteRenderer size="1920 1080"/>
                           </node>)");
    // The node's name and layer match camera1's first framebuffer, so it becomes that
    // framebuffer's display.
    ASSERT_NE(display, nullptr);

    // The directors camera also gets framebuffers, as the loop checks.
    renderManager()->createFramebuffers();

    for (const char* name : {"camera1", "camera2", "VarnelDirectorsCam"}) {
        SCOPED_TRACE(name);
        Camera2D* camera = renderManager()->getCamera(name);
        const auto* list = renderManager()->framebuffers(camera);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->size(), 3u);
        const glm::ivec2 window = camera->viewportSize();
        for (unsigned i = 0; i < 3; ++i) {
            const Framebuffer& framebuffer = *(*list)[i];
            // fb0 has divisor 1; fb1 and fb2 have divisor 2. Each texture is the camera's viewport
            // size divided by its divisor, and is named "<camera>.fb<index>".
            EXPECT_EQ(framebuffer.divisor(), i == 0 ? 1u : 2u);
            ASSERT_NE(framebuffer.texture(), nullptr);
            EXPECT_EQ(framebuffer.texture()->width, window.x / static_cast<int>(framebuffer.divisor()));
            EXPECT_EQ(framebuffer.texture()->height, window.y / static_cast<int>(framebuffer.divisor()));
            EXPECT_STREQ(framebuffer.texture()->name, (std::string(name) + ".fb" + std::to_string(i)).c_str());
        }
    }

    const auto* list = renderManager()->framebuffers(renderManager()->getCamera("camera1"));
    // The display node is flipped vertically with scale (1, −1), and its sprite is bound to fb0's
    // texture by object, by name and in its render mask.
    EXPECT_EQ(display->scale(), glm::vec2(1.0f, -1.0f));
    auto* sprite = display->getComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->textureObject(), (*list)[0]->texture());
    EXPECT_STREQ(sprite->texture(), "camera1.fb0");
    EXPECT_EQ(RenderMask::texture(sprite->renderInfo().mask), (*list)[0]->texture()->glTexture);

    // A second call leaves complete sets alone.
    const Framebuffer* first = (*list)[0].get();
    // A second call keeps the existing framebuffer objects; the pointer to fb0 is unchanged.
    renderManager()->createFramebuffers();
    EXPECT_EQ((*renderManager()->framebuffers(renderManager()->getCamera("camera1")))[0].get(), first);
}

TEST_F(Framebuffers, AResizeMakesThemAnewUnlessASideIsZero)
{
    configure("<config><camera1><position value=\"0 0\"/></camera1></config>");
    renderManager()->loadCameras();
    Camera2D* camera = renderManager()->getCamera("camera1");
    renderManager()->createFramebuffers();
    const Framebuffer* before = (*renderManager()->framebuffers(camera))[0].get();
    const uint32_t name = before->glName();

    gl.clear();
    // A zero width or height leaves the framebuffers in place: same GL name, nothing destroyed.
    renderManager()->onResize(0, 600);
    renderManager()->onResize(800, 0);
    ASSERT_NE(renderManager()->framebuffers(camera), nullptr);
    EXPECT_EQ((*renderManager()->framebuffers(camera))[0]->glName(), name);
    EXPECT_EQ(gl.count("Framebuffer::destroy"), 0u);

    renderManager()->onResize(800, 600);
    ASSERT_NE(renderManager()->framebuffers(camera), nullptr);
    EXPECT_NE((*renderManager()->framebuffers(camera))[0]->glName(), name);
    // 800 × 600 rebuilds them: three framebuffers each for camera1 and the directors camera, six
    // destroyed.
    EXPECT_EQ(gl.count("Framebuffer::destroy"), 6u); // camera1's and the directors camera's

    renderManager()->unloadCameras();
    // Unloading the cameras removes their framebuffer lists as well.
    EXPECT_EQ(renderManager()->framebuffers(camera), nullptr);
}

} // namespace
} // namespace VRN::RenderTests

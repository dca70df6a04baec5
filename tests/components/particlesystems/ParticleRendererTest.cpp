// The particle renderers: the vertices they file (read back from the vertex
// buckets), the frame corners, the ribbon's strip, the node-transform rule,
// the material choice and the faults of a missing system or list.
#include "ParticleFixture.h"

#include "components/particlesystems/ParticleRenderer.h"
#include "components/particlesystems/RibbonParticleRenderer.h"
#include "components/particlesystems/TriangleParticleRenderer.h"
#include "graphics/Texture.h"
#include "support/LogCapture.h"

#include <cmath>
#include <vector>

namespace VRN::RenderTests {
namespace {

// Fixture for the renderer tests: every face the render manager files is copied into filed through
// the face observer, so a test can select a renderer's faces and read back the floats they wrote.
class ParticleRenderers : public ParticleFixture {
protected:
    // One observed face: info identifies the renderer by address, mask selects the vertex bucket,
    // runIndex picks the run's start in that bucket and count is the number of vertices filed.
    struct Filed {
        const RenderInfo* info = nullptr;
        uint64_t mask = 0;
        uint32_t runIndex = 0;
        uint32_t count = 0;
    };

    // The "puffs" texture is loaded as 2 by 2 so that a renderer using it has four frames, which
    // the frame test needs; "spark" and the default texture load with a single frame.
    void SetUp() override
    {
        ParticleFixture::SetUp();
        loadStandardMaterials();
        loadShader("particlesShader", true, true);
        loadMaterial("particles", "particlesShader");
        loadMaterial("glow", "particlesShader");
        loadTexture("defaultTexture");
        loadTexture("puffs", 2, 2);
        loadTexture("spark");
        addCamera();
        // The callback captures nothing, so the fixture travels as the void pointer and is cast
        // back inside it.
        renderManager()->setFaceObserver(
            [](void* self, const RenderInfo& info, const FaceInfo& face, uint32_t count) {
                static_cast<ParticleRenderers*>(self)->filed.push_back({&info, face.mask, face.runIndex, count});
            },
            this);
    }

    void TearDown() override
    {
        // The observer is cleared before the base teardown because it still holds this fixture's
        // address, and a face filed later would write into a destroyed vector.
        renderManager()->setFaceObserver(nullptr, nullptr);
        ParticleFixture::TearDown();
    }

    // Faces are matched by the address of the renderer's render info, so faces filed by other
    // systems loaded in the same test are left out.
    std::vector<Filed> filedBy(const RenderBase2D* render) const
    {
        std::vector<Filed> out;
        for (const Filed& face : filed)
            if (face.info == &render->renderInfo())
                out.push_back(face);
        return out;
    }

    // The run starts at runStarts[runIndex] times vertexSize floats and spans count times
    // vertexSize floats; with vertexSize 8, run start 3 and count 24, that is floats 24 to 215.
    // The at() call throws on a run index the bucket does not have.
    std::vector<float> verticesOf(const Filed& face) const
    {
        const RenderManager::RenderData* bucket = renderManager()->getRenderData(face.mask);
        const std::size_t size = bucket->vertexSize;
        const std::size_t start = static_cast<std::size_t>(bucket->runStarts.at(face.runIndex)) * size;
        return std::vector<float>(bucket->vertices.data() + start,
                                  bucket->vertices.data() + start + static_cast<std::size_t>(face.count) * size);
    }

    // A system with n live particles at distinct places, emission off.
    ParticleSystem* systemWith(uint32_t n, const std::string& attributes, const std::string& renderers)
    {
        // Unless the caller sets useNodeWorldPosition, the system is made to keep positions in the
        // node's own frame, so the positions written below come back in the vertices unchanged.
        const std::string local
            = attributes.find("useNodeWorldPosition") == std::string::npos ? "useNodeWorldPosition=\"false\" " : "";
        // Rate 100 and lifetime 5 mean no particle dies while this waits; the loop stops at n live
        // particles, or after 500 ticks.
        ParticleSystem* system = loadSystem("emissionRate=\"100\" lifetime=\"5\" " + local + attributes, renderers);
        for (int i = 0; i < 500 && system->particleCount() < n; ++i)
            ticks(system, 1);
        // Emission is switched off so later ticks in a test only age or remove particles.
        system->setEnabled(false);
        EXPECT_EQ(system->particleCount(), n);
        // Each particle gets a value that can be checked: particle 2 sits at (20, 1) with red 0.2,
        // and every particle has scale 1 and alpha 0.75.
        for (uint32_t i = 0; i < system->particleCount(); ++i) {
            Particle& p = system->particles()[i];
            p.position = glm::vec2(10.0f * static_cast<float>(i), 1.0f);
            p.scale = glm::vec2(1.0f, 1.0f);
            p.color = glm::vec4(0.1f * static_cast<float>(i), 0.5f, 0.25f, 0.75f);
        }
        return system;
    }

    // Faces are kept in the order they were filed; a test clears the vector when it needs a fresh
    // count.
    std::vector<Filed> filed;
};

TEST_F(ParticleRenderers, FiveParticlesGiveThirtyQuadVerticesOldestFirstWithKeepOrder)
{
    ParticleSystem* system = systemWith(5, "keepOrder=\"true\"", R"(<ParticleRenderer texture="spark"/>)");
    auto* quads = first<ParticleRenderer>(system->owner);
    // Scramble the store order against the birth order: a removal in the
    // middle moves the youngest into the hole.
    system->particles()[1].lifetime = 0.0f;
    ticks(system, 1);
    ASSERT_EQ(system->particleCount(), 4u);
    quads->update(UPDATE_512);
    ASSERT_EQ(filedBy(quads).size(), 1u);
    const Filed face = filedBy(quads)[0];
    // Four particles times six vertices each gives 24.
    EXPECT_EQ(face.count, 24u);
    const std::vector<float> v = verticesOf(face);
    // Each quad vertex is 8 floats: position at 0 and 1, texture coordinates at 2 and 3, and
    // colour at 4 to 7.
    ASSERT_EQ(v.size(), 24u * 8u);
    // Birth order 0, 2, 3, 4 sits in slots 0, 2, 3, 1 (store order would
    // give x centres 0, 40, 20, 30).
    const float centres[] = {0.0f, 20.0f, 30.0f, 40.0f};
    // A quad's centre is the mean of its six x values, so following the list gives 0, 20, 30, 40
    // where store order would give 0, 40, 20, 30.
    for (int q = 0; q < 4; ++q) {
        float sum = 0.0f;
        for (int k = 0; k < 6; ++k)
            sum += v[static_cast<std::size_t>((6 * q + k) * 8)];
        EXPECT_NEAR(sum / 6.0f, centres[q], 1e-4f) << q;
    }
    // Corner 0 of the first quad: (-0.5, -0.5) from (0, 1), its colour.
    EXPECT_FLOAT_EQ(v[0], -0.5f);
    EXPECT_FLOAT_EQ(v[1], 0.5f);
    EXPECT_FLOAT_EQ(v[4], 0.0f);
    EXPECT_FLOAT_EQ(v[7], 0.75f);

    // Without a keep-order list, all five live particles are drawn, so 5 times 6 gives 30
    // vertices.
    filed.clear();
    ASSERT_TRUE(system->owner->setProperty("ParticleSystem", "keepOrder", false));
    ticks(system, 1);
    ParticleSystem* plain = systemWith(5, "", R"(<ParticleRenderer texture="spark"/>)");
    first<ParticleRenderer>(plain->owner)->update(UPDATE_512);
    ASSERT_EQ(filedBy(first<ParticleRenderer>(plain->owner)).size(), 1u);
    EXPECT_EQ(filedBy(first<ParticleRenderer>(plain->owner))[0].count, 30u);
}

TEST_F(ParticleRenderers, EachQuadTakesItsFramesCornersAndFramesOutsideTheTextureAreClamped)
{
    ParticleSystem* system = systemWith(4, "", R"(<ParticleRenderer texture="puffs"/>)");
    auto* quads = first<ParticleRenderer>(system->owner);
    // The 2 by 2 texture gives four frames.
    ASSERT_EQ(quads->frameCount(), 4u);
    const Texture* texture = quads->texture();
    ASSERT_NE(texture, nullptr);
    // Frame 2.7 is shown as frame 2, 9 is clamped to the last frame (3), -2 is clamped to frame 0,
    // and 0 stays 0.
    const float frames[] = {2.7f, 9.0f, -2.0f, 0.0f};
    const unsigned shown[] = {2, 3, 0, 0};
    for (int i = 0; i < 4; ++i)
        system->particles()[i].frame = frames[i];
    quads->update(UPDATE_512);
    ASSERT_EQ(filedBy(quads).size(), 1u);
    const std::vector<float> v = verticesOf(filedBy(quads)[0]);
    // Corners c0, c1, c3, c3, c2, c0 of the frame shown.
    const int order[] = {0, 1, 3, 3, 2, 0};
    for (int i = 0; i < 4; ++i) {
        const glm::vec2* c = texture->frameCoordinates(shown[i]);
        for (int k = 0; k < 6; ++k) {
            // Floats 2 and 3 of each vertex are the texture coordinates, compared with the corner
            // of the frame that should be shown.
            EXPECT_EQ(v[static_cast<std::size_t>((6 * i + k) * 8 + 2)], c[order[k]].x) << "frame " << frames[i];
            EXPECT_EQ(v[static_cast<std::size_t>((6 * i + k) * 8 + 3)], c[order[k]].y) << "frame " << frames[i];
        }
    }

    // A new texture counts its own frames.
    quads->setTexture("spark");
    EXPECT_EQ(quads->frameCount(), 1u);
}

TEST_F(ParticleRenderers, AKeepOrderListShorterThanTheLiveCountLeavesDegenerateQuads)
{
    ParticleSystem* system = systemWith(5, "", R"(<ParticleRenderer texture="spark"/>)");
    // Switched on while five live outside the list.
    ASSERT_TRUE(system->owner->setProperty("ParticleSystem", "keepOrder", true));
    system->setEnabled(true);
    // This runs until two particles are born, so the list holds two of the seven live particles.
    while (system->particleCount() < 7)
        ticks(system, 1);
    auto* quads = first<ParticleRenderer>(system->owner);
    quads->update(UPDATE_512);
    ASSERT_EQ(filedBy(quads).size(), 1u);
    const std::vector<float> v = verticesOf(filedBy(quads)[0]);
    // Seven quads are still filed, 42 vertices, but only the first twelve vertices come from the
    // list; everything from float 96 on stays zero.
    ASSERT_EQ(v.size(), 42u * 8u);
    for (std::size_t i = 12 * 8; i < v.size(); ++i)
        ASSERT_EQ(v[i], 0.0f) << i;
}

TEST_F(ParticleRenderers, TrianglesFileThreeVerticesPerParticleInStoreOrderWithOpaqueColour)
{
    ParticleSystem* system = systemWith(
        3, "keepOrder=\"true\"", R"(<TriangleParticleRenderer material="defaultEditorMaterial" rotate="true"/>)");
    system->particles()[1].angle = 90.0f;
    auto* triangles = first<TriangleParticleRenderer>(system->owner);
    triangles->update(UPDATE_512);
    ASSERT_EQ(filedBy(triangles).size(), 1u);
    const std::vector<float> v = verticesOf(filedBy(triangles)[0]);
    // Three particles times three vertices times six floats per vertex; float 5 of every vertex is
    // alpha, written as 1.
    ASSERT_EQ(v.size(), 9u * 6u);
    // The tip of the second, turned a quarter: (0, 0.5) becomes (-0.5, 0).
    EXPECT_NEAR(v[(3 + 1) * 6 + 0], 10.0f - 0.5f, 1e-4f);
    EXPECT_NEAR(v[(3 + 1) * 6 + 1], 1.0f, 1e-4f);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(v[static_cast<std::size_t>(k * 6 + 5)], 1.0f);
    // The first corner of particle 0, at (0, 1), is 0.5 to the left and 0.366025 below the centre.
    EXPECT_NEAR(v[0], -0.5f, 1e-5f);
    EXPECT_NEAR(v[1], 1.0f - 0.366025f, 1e-5f);
}

// A material of another layout gets its own floats per vertex, never more.
TEST_F(ParticleRenderers, TrianglesWithAFlatMaterialWriteOnlyItsFloats)
{
    ParticleSystem* system = systemWith(2, "", "<TriangleParticleRenderer/>");
    auto* triangles = first<TriangleParticleRenderer>(system->owner);
    // With no material named, a triangle renderer uses defaultMaterial.
    EXPECT_STREQ(triangles->material(), "defaultMaterial");
    triangles->update(UPDATE_512);
    ASSERT_EQ(filedBy(triangles).size(), 1u);
    const RenderManager::RenderData* bucket = renderManager()->getRenderData(filedBy(triangles)[0].mask);
    // This material's layout holds only x and y, so nothing is written beyond two floats per
    // vertex.
    ASSERT_EQ(bucket->vertexSize, 2u);
    const std::vector<float> v = verticesOf(filedBy(triangles)[0]);
    // Two triangles times three vertices times two floats gives 12.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[2 * 3 + 0], 10.0f - 0.5f, 1e-5f); // the second triangle's first corner
    EXPECT_NEAR(v[2 * 3 + 1], 1.0f - 0.366025f, 1e-5f);
    // The bucket holds only these six vertices, so nothing was written beyond them.
    EXPECT_EQ(bucket->vertexCount(), 6u);
}

TEST_F(ParticleRenderers, ARibbonFilesTwoVerticesPerParticleButTheNewestAlongTheKeepOrderList)
{
    ParticleSystem* two = systemWith(2, "keepOrder=\"true\"", "<RibbonParticleRenderer texture=\"spark\"/>");
    first<RibbonParticleRenderer>(two->owner)->update(UPDATE_512);
    // A list of only two particles gives no face.
    EXPECT_TRUE(filedBy(first<RibbonParticleRenderer>(two->owner)).empty());

    ParticleSystem* unordered = systemWith(4, "", "<RibbonParticleRenderer texture=\"spark\"/>");
    first<RibbonParticleRenderer>(unordered->owner)->update(UPDATE_512);
    // Without keepOrder the ribbon files nothing, even with four live particles.
    EXPECT_TRUE(filedBy(first<RibbonParticleRenderer>(unordered->owner)).empty());

    ParticleSystem* system = systemWith(4, "keepOrder=\"true\"", "<RibbonParticleRenderer texture=\"spark\"/>");
    auto* ribbon = first<RibbonParticleRenderer>(system->owner);
    system->particles()[1].scale = glm::vec2(2.0f, 1.0f);
    ribbon->update(UPDATE_512);
    ASSERT_EQ(filedBy(ribbon).size(), 1u);
    const std::vector<float> v = verticesOf(filedBy(ribbon)[0]);
    // Four particles, with the newest not drawing a pair of its own, give 3 times 2 vertices of 8
    // floats.
    ASSERT_EQ(v.size(), 6u * 8u);
    // u steps by 1/4 per particle and is shared by the pair, while v alternates 0 and 1 within
    // each pair.
    const float u[] = {0.0f, 0.0f, 0.25f, 0.25f, 0.5f, 0.5f};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(k * 8 + 2)], u[k]) << k;
        EXPECT_FLOAT_EQ(v[static_cast<std::size_t>(k * 8 + 3)], static_cast<float>(k % 2)) << k;
    }
    // Travelling along +x: half the vertical scale across it, downward first.
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 1.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[9], 1.0f + 0.5f);
    // Vertex 2 is the lower vertex of particle 1. Its scale of (2, 1) doubles the half-width to 1,
    // giving y 0.
    EXPECT_FLOAT_EQ(v[17], 1.0f - 1.0f); // the second particle, twice as wide
}

TEST_F(ParticleRenderers, CoincidingRibbonPointsTakeTheDirectionFurtherAlongOrPlusXAtTheEnd)
{
    ParticleSystem* system = systemWith(4, "keepOrder=\"true\"", "<RibbonParticleRenderer texture=\"spark\"/>");
    Particle* p = system->particles();
    p[0].position = glm::vec2(0.0f, 0.0f);
    p[1].position = glm::vec2(0.0f, 0.0f); // on the first
    p[2].position = glm::vec2(0.0f, 4.0f); // upward from both
    p[3].position = glm::vec2(0.0f, 4.0f); // on the third, at the end
    auto* ribbon = first<RibbonParticleRenderer>(system->owner);
    ribbon->update(UPDATE_512);
    ASSERT_EQ(filedBy(ribbon).size(), 1u);
    const std::vector<float> v = verticesOf(filedBy(ribbon)[0]);
    ASSERT_EQ(v.size(), 6u * 8u);
    // Segments of zero length must not normalise to NaN.
    for (float f : v)
        ASSERT_TRUE(std::isfinite(f));
    // Particle 0 and 1 face up: the offset is (0.5, 0).
    EXPECT_FLOAT_EQ(v[0 * 8 + 0], 0.5f);
    EXPECT_FLOAT_EQ(v[2 * 8 + 0], 0.5f);
    // Particle 2 sits on 3 with nothing beyond: +x, offset (0, -0.5).
    EXPECT_FLOAT_EQ(v[4 * 8 + 0], 0.0f);
    EXPECT_FLOAT_EQ(v[4 * 8 + 1], 3.5f);
}

TEST_F(ParticleRenderers, ParticlesBornInTheNodesFrameTurnWithTheNode)
{
    ParticleSystem* local = systemWith(3, "", R"(<ParticleRenderer texture="spark"/>)");
    ParticleSystem* world
        = systemWith(3, "useNodeWorldPosition=\"true\"", R"(<ParticleRenderer texture="spark"/>)");
    auto* localQuads = first<ParticleRenderer>(local->owner);
    auto* worldQuads = first<ParticleRenderer>(world->owner);
    // This false does not hold: after the update, the flag follows whether the system keeps
    // node-local positions.
    localQuads->setUseNodeTransform(false);
    local->owner->setRotation(1.0f);
    world->owner->setRotation(1.0f);
    localQuads->update(UPDATE_512);
    worldQuads->update(UPDATE_512);
    nodes()->update();
    EXPECT_TRUE(localQuads->useNodeTransform());
    EXPECT_FALSE(worldQuads->useNodeTransform());
    const glm::mat3x2& turned = local->owner->transformation();
    // Local particles are drawn with the node's rotated transform.
    EXPECT_EQ(localQuads->renderInfo().transform, turned);
    // World-position particles are drawn with the identity transform, so the rotation is not
    // applied to them a second time.
    EXPECT_EQ(worldQuads->renderInfo().transform, glm::mat3x2(1.0f));
}

TEST_F(ParticleRenderers, TheMaterialChoiceKeepsOnlyANamedMaterialOfTheRendersLayout)
{
    struct Case {
        const char* element;
        const char* material;
    };
    // Quad and ribbon renderers accept "particles" or "glow" and fall back to "particles" for any
    // other material. Triangle renderers keep "flat" or "defaultEditorMaterial" and fall back to
    // "defaultMaterial".
    const Case cases[] = {
        {"<ParticleRenderer/>", "particles"},
        {"<ParticleRenderer material=\"glow\"/>", "glow"},
        {"<ParticleRenderer material=\"textured\"/>", "particles"},
        {"<ParticleRenderer material=\"defaultEditorMaterial\"/>", "particles"},
        {"<RibbonParticleRenderer/>", "particles"},
        {"<RibbonParticleRenderer material=\"glow\"/>", "glow"},
        {"<RibbonParticleRenderer material=\"flat\"/>", "particles"},
        {"<TriangleParticleRenderer material=\"flat\"/>", "flat"},
        {"<TriangleParticleRenderer material=\"defaultEditorMaterial\"/>", "defaultEditorMaterial"},
        {"<TriangleParticleRenderer/>", "defaultMaterial"},
    };
    for (const Case& c : cases) {
        Node* node = loadNode(std::string("<ParticleSystem/>") + c.element);
        auto* renderer = first<ParticleRendererBase>(node);
        ASSERT_NE(renderer, nullptr) << c.element;
        EXPECT_STREQ(renderer->material(), c.material) << c.element;
    }
}

TEST_F(ParticleRenderers, ARendererBindsItsOwnNodesSystemElseTheNamedOneAndWithoutOneDrawsNothingLoggedOnce)
{
    Node* source = loadNode(R"(<ParticleSystem needsCamera="false" size="3 2"/>)");
    // The name is set before the renderers' init below, which is where they look the system up.
    source->setName("fountain");
    Node* remote = loadNode(R"(<ParticleRenderer system="fountain" texture="spark"/>)");
    Node* orphan = loadNode(R"(<ParticleRenderer system="nowhere"/>)");
    auto* bound = first<ParticleRenderer>(remote);
    auto* unbound = first<ParticleRenderer>(orphan);
    for (ParticleRenderer* r : {bound, unbound})
        r->init(nullptr, INIT_LEVEL_LOADED);
    auto* system = first<ParticleSystem>(source);
    EXPECT_EQ(bound->particleSystem(), system);
    // The bound renderer takes its size from the system, 3 by 2.
    EXPECT_EQ(bound->size(), glm::vec2(3.0f, 2.0f));
    EXPECT_EQ(unbound->particleSystem(), nullptr);

    system->update(UPDATE_16);
    // The first emitting tick emits one particle, so the bound renderer has something to file.
    ticks(system, 1);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        bound->update(UPDATE_512);
        unbound->update(UPDATE_512);
    }
    // The bound renderer files one face in each of the three frames.
    EXPECT_EQ(filedBy(bound).size(), 3u);
    EXPECT_TRUE(filedBy(unbound).empty());
    const std::string line = "no ParticleSystem on the node or named by system \"nowhere\"; nothing is drawn";
    ASSERT_TRUE(log.contains(line)) << log.text();
    // The first and last positions of the line match, so the fault is logged once, not once per
    // frame.
    EXPECT_EQ(log.text().find(line), log.text().rfind(line));

    // A hidden renderer files nothing.
    bound->setVisible(false);
    bound->update(UPDATE_512);
    // The count stays at 3, so the hidden renderer added no face.
    EXPECT_EQ(filedBy(bound).size(), 3u);
}

} // namespace
} // namespace VRN::RenderTests

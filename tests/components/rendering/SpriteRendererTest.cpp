// The render component base and the sprite renderer: properties, the render
// key, frames and what a sprite files per frame.
#include "graphics/RenderFixture.h"

#include "components/rendering/SpriteRenderer.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

namespace VRN::RenderTests {
namespace {

class SpriteTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        sheet = loadTexture("sheet", 2, 2);
        loadTexture("defaultTexture");
    }

    SpriteRenderer* sprite(Node* node) { return node ? node->getComponent<SpriteRenderer>() : nullptr; }

    // The node tree is built; then the node manager hands layer and
    // transform over, as before update stage 512.
    SpriteRenderer* loadSprite(const std::string& attributes, const char* layer = "main")
    {
        const std::string xml = std::string("<node name=\"s\" layer=\"") + layer + "\" position=\"3 4\"><SpriteRenderer "
            + attributes + "/></node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        nodes()->update();
        return sprite(node);
    }

    Texture* sheet = nullptr;
};

TEST_F(SpriteTest, ADefinitionGivesTheQuadTheTextureTheFrameAndTheTexturedMaterial)
{
    SpriteRenderer* s = loadSprite("texture=\"sheet\" size=\"4 2\" frame=\"3\" layerZ=\"2\" blendColor=\"1 0 0 0.5\"");
    ASSERT_NE(s, nullptr);

    const RenderInfo& info = s->renderInfo();
    EXPECT_EQ(RenderMask::layer(info.mask), static_cast<uint32_t>(Layer::main));
    EXPECT_EQ(RenderMask::layerZ(info.mask), 2u);
    EXPECT_EQ(RenderMask::texture(info.mask), sheet->glTexture);
    EXPECT_EQ(RenderMask::primitiveMode(info.mask), 5u);
    EXPECT_EQ(RenderMask::getVertexSize(info.mask), 4u);
    EXPECT_STREQ(s->material(), "textured"); // "defaultMaterial" stands for the sprite's own
    EXPECT_EQ(info.blendColor, glm::vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(info.transform[2], glm::vec2(3, 4));

    const float* v = s->vertices();
    const glm::vec2* corners = textures()->frameCoordinates(sheet->frames[3]);
    const glm::vec2 positions[4] = {{-2, -1}, {-2, 1}, {2, -1}, {2, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(glm::vec2(v[4 * k], v[4 * k + 1]), positions[k]) << k;
        EXPECT_EQ(glm::vec2(v[4 * k + 2], v[4 * k + 3]), corners[k]) << k;
    }
}

TEST_F(SpriteTest, FramesOutOfRangeShowFrameZeroAndFramesWaitForATexture)
{
    SpriteRenderer* s = loadSprite("texture=\"sheet\"");
    const struct {
        uint32_t asked;
        uint32_t shown;
    } cases[] = {{2, 2}, {3, 3}, {4, 0}, {7, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases) {
        s->setFrame(c.asked);
        EXPECT_EQ(s->frame(), c.shown) << c.asked;
        EXPECT_EQ(s->frameQuad(), sheet->frames[c.shown]) << c.asked;
    }

    // Without a texture the number is kept and applied when one comes, by
    // the "texture" property of the class "SpriteRenderer".
    SpriteRenderer* later = loadSprite("");
    later->setTexture(static_cast<Texture*>(nullptr));
    later->setFrame(2);
    EXPECT_EQ(later->frame(), 2u);
    const char* name = FixedSymbolize("sheet");
    ASSERT_TRUE(later->owner->setPropertyValue("SpriteRenderer", "texture", &name));
    EXPECT_EQ(later->textureObject(), sheet);
    EXPECT_EQ(later->frameQuad(), sheet->frames[2]);
    EXPECT_EQ(RenderMask::texture(later->renderInfo().mask), sheet->glTexture);
}

TEST_F(SpriteTest, UnknownNamesFallBackToTheDefaults)
{
    SpriteRenderer* s = loadSprite("texture=\"noSuchTexture\" material=\"noSuchMaterial\"");
    EXPECT_STREQ(s->texture(), "defaultTexture");
    // An unknown material is the material manager's default, which has no
    // texture coordinates: the sprite takes "textured".
    EXPECT_STREQ(s->material(), "textured");

    // A sprite without a size is 1 x 1.
    EXPECT_EQ(s->size(), glm::vec2(1.0f));
    EXPECT_EQ(s->vertices()[0], -0.5f);
    EXPECT_EQ(s->vertices()[13], 0.5f);

    // A texture without frames keeps frame 0 and does not loop.
    Texture empty;
    s->setTexture(&empty);
    s->setFrame(5);
    EXPECT_EQ(s->frame(), 5u);
    s->setTexture(static_cast<Texture*>(nullptr));
}

TEST_F(SpriteTest, BaseProperties)
{
    SpriteRenderer* s = loadSprite("texture=\"sheet\" visible=\"false\" useNodeTransform=\"false\"");
    EXPECT_FALSE(s->visible());
    EXPECT_FALSE(s->useNodeTransform());
    EXPECT_EQ(s->renderInfo().transform, glm::mat3x2(1.0f));

    s->setLayerZ(200);
    EXPECT_EQ(s->layerZ(), 15u);
    EXPECT_EQ(RenderMask::layerZ(s->renderInfo().mask), 15u);

    // Turning the node transform on takes effect at the next node update.
    s->setUseNodeTransform(true);
    nodes()->update();
    EXPECT_EQ(s->renderInfo().transform[2], glm::vec2(3, 4));

    Component* component = s;
    PropertyBase* colour = component->getProperty("blendColor");
    ASSERT_NE(colour, nullptr);
    colour->setString(s, "0.5 0.5 0.5 1");
    EXPECT_EQ(s->blendColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    std::unique_ptr<Component::Def> def(s->createDef());
    auto* record = static_cast<SpriteRenderer::Def*>(def.get());
    EXPECT_EQ(record->layerZ, 15u);
    EXPECT_STREQ(record->material, "textured");
    EXPECT_STREQ(record->texture, "sheet");
    EXPECT_EQ(record->blendColor, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
}

// The node hands its changes over through the follow the render base
// installs: a parent's move and a new layer reach a child's sprite at the
// next node update, and not before.
TEST_F(SpriteTest, LayerAndTransformFollowTheNodeThroughTheInstalledHook)
{
    Node* parent = load("<node name=\"p\" layer=\"main\" position=\"10 0\">"
                        "<node name=\"c\" position=\"1 2\"><SpriteRenderer texture=\"sheet\" size=\"1 1\"/></node>"
                        "</node>");
    ASSERT_NE(parent, nullptr);
    nodes()->update();
    Node* child = parent->getChildByPath("c");
    ASSERT_NE(child, nullptr);
    SpriteRenderer* s = sprite(child);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RenderMask::layer(s->renderInfo().mask), static_cast<uint32_t>(Layer::main));
    EXPECT_EQ(s->renderInfo().transform[2], glm::vec2(11, 2));

    parent->setPosition(glm::vec2(-5, 5));
    child->setLayer(Layer::front02);
    EXPECT_EQ(s->renderInfo().transform[2], glm::vec2(11, 2));
    nodes()->update();
    EXPECT_EQ(RenderMask::layer(s->renderInfo().mask), static_cast<uint32_t>(Layer::front02));
    EXPECT_EQ(s->renderInfo().transform[2], glm::vec2(-4, 7));
    EXPECT_EQ(RenderMask::layerZ(s->renderInfo().mask), 8u); // the rest of the key stays
}

TEST_F(SpriteTest, ASpriteFilesItsQuadOnlyWhenVisibleAndSeen)
{
    Camera2D* camera = addCamera();
    SpriteRenderer* seen = loadSprite("texture=\"sheet\" size=\"2 2\"");
    SpriteRenderer* hidden = loadSprite("texture=\"sheet\" size=\"2 2\" visible=\"false\"");
    SpriteRenderer* onDisplay = loadSprite("texture=\"sheet\" size=\"2 2\"", "camera1.fb0");
    SpriteRenderer* far = loadSprite("texture=\"sheet\" size=\"2 2\"");
    far->owner->setPosition(glm::vec2(1000, 0));
    nodes()->update();

    for (SpriteRenderer* s : {seen, hidden, onDisplay, far})
        s->update(UPDATE_512);
    EXPECT_EQ(camera->renderer()->faceCount(), 2u); // seen, and the display layer whatever is seen

    RenderManager::RenderData* bucket = renderManager()->getRenderData(seen->renderInfo().mask);
    ASSERT_EQ(bucket->vertices.size(), 32u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bucket->vertices[i], seen->vertices()[i]) << i;

    // With no camera active nothing is filed at all.
    renderManager()->unloadCameras();
    renderManager()->draw();
    seen->update(UPDATE_512);
    EXPECT_TRUE(bucket->vertices.empty());
}

TEST_F(SpriteTest, AMaterialOfAnotherLayoutIsNeverFiled)
{
    addCamera();
    SpriteRenderer* s = loadSprite("texture=\"sheet\"");
    s->setMaterial(FixedSymbolize("defaultEditorMaterial")); // 6 floats a vertex
    LogCapture log;
    s->update(UPDATE_512);
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 0u);
    EXPECT_TRUE(log.contains("SpriteRenderer on node s: material \"defaultEditorMaterial\" has 6 floats a vertex, not 4")) << log.text();
}

} // namespace
} // namespace VRN::RenderTests

// The render components over the render base: the material each renderer
// ends with, when faces are filed, sprites and rectangles, private material
// clones, and what the recording GL layer sees of them.
#include "graphics/RenderFixture.h"

#include "components/rendering/FastSpriteRenderer.h"
#include "components/rendering/PrimitiveRenderer.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"
#include "core/properties/PropertyBase.h"
#include "graphics/Texture.h"
#include "support/LogCapture.h"

#include <memory>
#include <string>

namespace VRN {

// Records what its setActive override sees: the base fromDef calls it
// before the rows of the derived classes are copied.
class ActiveProbeSprite : public SpriteRenderer {
    VRN_COMPONENT(ActiveProbeSprite)
public:
    struct Def : SpriteRenderer::Def {};
    struct Seen {
        bool active;
        glm::vec2 size;
        const Texture* texture;
        const Material* material;
        uint32_t frame;
    };
    void setActive(bool active) override
    {
        seen.push_back({active, size(), textureObject(), materialObject(), frame()});
        SpriteRenderer::setActive(active);
    }
    std::vector<Seen> seen;
};

VRN_REGISTER_COMPONENT(ActiveProbeSprite, SpriteRenderer, UPDATE_RENDER)
void ActiveProbeSprite::describe(ComponentRows<ActiveProbeSprite>&) {}

namespace {
void probeTypes(TypeList& list)
{
    list.add<ActiveProbeSprite>();
}
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

namespace RenderTests {
namespace {

class RenderComponents : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadMaterial("font", "texturedShader");
        sheet = loadTexture("sheet", 2, 2);
        loadTexture("defaultTexture");
    }

    // A root node holding the component element, handed its layer and
    // transform as before update stage 512.
    template <class T>
    T* loadOne(const std::string& element, const char* layer = "main", const char* position = "0 0")
    {
        const std::string xml = std::string("<node name=\"n") + std::to_string(++made) + "\" layer=\"" + layer
            + "\" position=\"" + position + "\">" + element + "</node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        nodes()->update();
        return node ? node->getComponentThatImplements<T>() : nullptr;
    }

    Texture* sheet = nullptr;
    int made = 0;
};

// One table: each renderer and named material, and the material it keeps
// after stage 1.
TEST_F(RenderComponents, EachRendererKeepsANamedMaterialOfItsLayoutElseTakesItsOwn)
{
    const struct {
        const char* component;
        const char* named;
        const char* expected;
    } cases[] = {
        {"SpriteRenderer", "defaultMaterial", "textured"},
        {"SpriteRenderer", "textured", "textured"},
        {"SpriteRenderer", "flat", "textured"},
        {"SpriteRenderer", "font", "font"},
        {"SpriteRenderer", "defaultEditorMaterial", "textured"},
        {"SpriteRenderer", "noSuchMaterial", "textured"},
        {"FastSpriteRenderer", "defaultMaterial", "textured"},
        {"FastSpriteRenderer", "font", "font"},
        {"FastSpriteRenderer", "flat", "textured"},
        {"RectRenderer", "defaultMaterial", "flat"},
        {"RectRenderer", "textured", "flat"},
        {"RectRenderer", "flat", "flat"},
        {"RectRenderer", "font", "flat"},
        {"RectRenderer", "defaultEditorMaterial", "flat"},
        {"RectRenderer", "noSuchMaterial", "flat"},
        {"BitmapFontLabel", "defaultMaterial", "font"},
        {"BitmapFontLabel", "textured", "textured"},
        {"BitmapFontLabel", "flat", "font"},
        {"BitmapFontLabel", "font", "font"},
        {"BitmapFontLabel", "defaultEditorMaterial", "font"},
        {"BitmapFontLabel", "noSuchMaterial", "font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " naming " + c.named);
        const std::string element = std::string("<") + c.component + " texture=\"sheet\" material=\"" + c.named + "\"/>";
        auto* render = loadOne<RenderBase2D>(element);
        ASSERT_NE(render, nullptr);
        EXPECT_STREQ(render->material(), c.expected);
        // The key carries the material's slot and layout, and its bucket exists.
        const Material* material = materials()->getIfLoaded(FixedSymbolize(c.expected));
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(RenderMask::materialSlot(render->renderInfo().mask), material->slot());
        EXPECT_NE(renderManager()->getRenderData(render->renderInfo().mask), nullptr);
    }
}

// Without even a default material every lookup still yields one.
TEST_F(RenderComponents, WithoutADefaultMaterialLookupsYieldTheBuiltInFlatOne)
{
    materials()->unloadAll();
    LogCapture log;
    Material* material = materials()->get(FixedSymbolize("noSuchMaterial"));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->name, "builtinFlat");
    EXPECT_TRUE(log.contains("using the built-in flat material \"builtinFlat\"")) << log.text();
    EXPECT_EQ(materials()->get(nullptr), material);

    auto* rect = loadOne<RectRenderer>("<RectRenderer size=\"2 2\"/>");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->materialObject(), material);
    EXPECT_STREQ(rect->material(), "flat") << "the name asked for, not the stand-in's";
    auto* sprite = loadOne<SpriteRenderer>("<SpriteRenderer texture=\"sheet\"/>");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->materialObject(), material);
}

// When a face is filed: one row per situation, each on its own node.
TEST_F(RenderComponents, FacesAreFiledOnlyForVisibleComponentsACameraSeesOrThatNeedNone)
{
    Camera2D* camera = addCamera();
    renderManager()->draw(); // the camera's view box is computed
    const AxisAlignedBox2<float>& view = camera->boundingBox();
    // A 2 x 2 sprite whose left edge lies half a unit right of the view: out
    // of it, but inside the view grown by 1.2 about its centre.
    const std::string justOutside = std::to_string(view.x1 + 1.5f) + " 0";

    const struct {
        const char* what;
        const char* attributes;
        const char* layer;
        std::string position;
        bool inCamera;
        bool inEnlarged;
    } cases[] = {
        {"visible in a camera", "", "main", "3 4", true, true},
        {"invisible", "visible=\"false\"", "main", "3 4", false, false},
        {"off camera", "", "main", "1000 0", false, false},
        {"interface layer unseen", "", "UI", "5000 5000", true, true},
        {"invisible on the interface layer", "visible=\"false\"", "UI", "5000 5000", false, false},
        {"needs no camera", "needsCamera=\"false\"", "main", "1000 0", true, true},
        {"just outside the view", "", "main", justOutside, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* type : {"SpriteRenderer", "RectRenderer"}) {
            SCOPED_TRACE(type);
            const std::string element = std::string("<") + type + " texture=\"sheet\" size=\"2 2\" " + c.attributes + "/>";
            auto* render = loadOne<RenderBase2D>(element, c.layer, c.position.c_str());
            ASSERT_NE(render, nullptr);
            EXPECT_EQ(render->isInAnyCamera(), c.inCamera);
            EXPECT_EQ(render->isInAnyCamera(1.2f), c.inEnlarged);

            const std::size_t before = camera->renderer()->faceCount();
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(render))
                sprite->update(UPDATE_512);
            else
                static_cast<RectRenderer*>(render)->update(UPDATE_512);
            EXPECT_EQ(camera->renderer()->faceCount() - before, c.inCamera ? 1u : 0u);
        }
    }
}

TEST_F(RenderComponents, SizesFramesAndTexturesOfSpritesAndRectangles)
{
    // No size: a 1 x 1 sprite, while a rectangle stays 0 x 0.
    auto* sprite = loadOne<SpriteRenderer>("<SpriteRenderer texture=\"sheet\" frame=\"7\" layerZ=\"200\"/>");
    auto* fast = loadOne<FastSpriteRenderer>("<FastSpriteRenderer texture=\"sheet\"/>");
    auto* rect = loadOne<RectRenderer>("<RectRenderer/>");
    ASSERT_TRUE(sprite && fast && rect);
    EXPECT_EQ(sprite->size(), glm::vec2(1.0f));
    EXPECT_EQ(fast->size(), glm::vec2(1.0f));
    EXPECT_EQ(rect->size(), glm::vec2(0.0f));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rect->vertices()[i], 0.0f) << i;

    // Frame 7 of four shows frame 0 and reads 0; layerZ 200 is kept as 15.
    EXPECT_EQ(sprite->frame(), 0u);
    EXPECT_EQ(sprite->frameQuad(), sheet->frames[0]);
    EXPECT_EQ(sprite->layerZ(), 15u);

    // A frame set before the texture is kept and applied when it comes, in
    // the fast sprite as in the sprite.
    auto* early = loadOne<FastSpriteRenderer>("<FastSpriteRenderer frame=\"2\" texture=\"sheet\"/>");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->frame(), 2u);
    const glm::vec2* corners = textures()->frameCoordinates(sheet->frames[2]);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(glm::vec2(early->vertices()[4 * k + 2], early->vertices()[4 * k + 3]), corners[k]) << k;

    // setTextureFrame: the texture and the frame in one step.
    early->setTextureFrame(TextureFrame{sheet, 3});
    EXPECT_EQ(early->frameQuad(), sheet->frames[3]);

    // An unknown texture gives "defaultTexture".
    auto* unknown = loadOne<FastSpriteRenderer>("<FastSpriteRenderer texture=\"noSuchTexture\"/>");
    EXPECT_STREQ(unknown->texture(), "defaultTexture");

    // A texture without frames keeps the number and does not loop.
    Texture empty;
    unknown->setTexture(&empty);
    unknown->setFrame(5);
    EXPECT_EQ(unknown->frame(), 5u);
    unknown->setTexture(static_cast<Texture*>(nullptr));
}

TEST_F(RenderComponents, RectanglesAreFlatQuadsInTheBlendColourThatFollowSizeAndColourAtOnce)
{
    addCamera();
    auto* rect = loadOne<RectRenderer>("<RectRenderer size=\"4 2\" blendColor=\"1 0 0 1\"/>", "main", "3 4");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(RenderMask::primitiveMode(rect->renderInfo().mask), 5u);
    EXPECT_EQ(RenderMask::getVertexSize(rect->renderInfo().mask), 2u);
    const float expected[8] = {-2, -1, -2, 1, 2, -1, 2, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rect->vertices()[i], expected[i]) << i;

    Component* component = rect;
    component->getProperty("size")->setString(rect, "6 6");
    component->getProperty("blendColor")->setString(rect, "0 1 0 0.5");
    rect->update(UPDATE_512);
    const auto& groups = renderManager()->firstActiveCam()->renderer()->groups();
    ASSERT_EQ(groups.size(), 1u);
    const FaceInfo& face = groups.begin()->second.at(0);
    EXPECT_EQ(face.blendColor, glm::vec4(0, 1, 0, 0.5f));
    EXPECT_EQ(face.transform[2], glm::vec2(3, 4));
    const RenderManager::RenderData* bucket = renderManager()->getRenderData(rect->renderInfo().mask);
    ASSERT_EQ(bucket->vertices.size(), 8u);
    EXPECT_EQ(bucket->vertices[0], -3.0f);
    EXPECT_EQ(bucket->vertices[7], 3.0f);
}

// A fast sprite files the same quad a sprite does, in the textured bucket.
TEST_F(RenderComponents, AFastSpriteDrawsItsQuadLikeASprite)
{
    addCamera();
    auto* sprite = loadOne<SpriteRenderer>("<SpriteRenderer texture=\"sheet\" frame=\"1\" size=\"4 2\"/>");
    auto* fast = loadOne<FastSpriteRenderer>("<FastSpriteRenderer texture=\"sheet\" frame=\"1\" size=\"4 2\"/>");
    ASSERT_TRUE(sprite && fast);
    EXPECT_EQ(sprite->renderInfo().mask, fast->renderInfo().mask);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(fast->vertices()[i], sprite->vertices()[i]) << i;
    fast->update(UPDATE_512);
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 1u);
    fast->setVisible(false);
    fast->update(UPDATE_512);
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 1u);
}

class CustomMaterials : public RenderComponents {
protected:
    void SetUp() override
    {
        RenderComponents::SetUp();
        const std::string folder = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/shaders/";
        // Position and texture coordinates, like "textured".
        gl.locations.erase("a_color");
        gl.locations["a_texcoord"] = 1;
        TiXmlDocument document;
        document.Parse("<shader vertexProgram='tint.vsh' fragmentProgram='tint.fsh' speed='f32' scale='f32'/>");
        std::unique_ptr<Shader::Def> shaderDef(shaders()->createDefFromXml(document.RootElement(), folder.c_str()));
        ASSERT_NE(shaders()->load(FixedSymbolize("movingShader"), shaderDef.get()), nullptr);
        TiXmlDocument materialDocument;
        materialDocument.Parse("<material shader='movingShader' speed='2.5'/>");
        std::unique_ptr<Material::Def> def(materials()->createDefFromXml(materialDocument.RootElement()));
        base = materials()->load(FixedSymbolize("movingTexturedAlpha"), def.get());
        ASSERT_NE(base, nullptr);
        ASSERT_NE(base->shader, nullptr);
        ASSERT_TRUE(base->shader->hasTexcoordAttribute());
        ASSERT_FALSE(base->shader->hasColorAttribute());
    }

    static float speedOf(const Material* material)
    {
        return static_cast<Shader::Parameter<float>*>(material->parameterValues.at(FixedSymbolize("speed")))->value;
    }

    Material* base = nullptr;
};

TEST_F(CustomMaterials, AClonePerComponentIsNamedByMaterialNodePathAndSlotAndGoesBackOnReset)
{
    // Seven sprites first: the panel's sprite takes slot 7 of the pool.
    for (int i = 0; i < 7; ++i)
        loadOne<SpriteRenderer>("<SpriteRenderer texture=\"sheet\"/>");
    Node* level = load("<node name=\"level\"><node name=\"ui\"><node name=\"panel\">"
                       "<SpriteRenderer texture=\"sheet\" material=\"movingTexturedAlpha\"/></node></node></node>");
    ASSERT_NE(level, nullptr);
    Node* panel = level->getChildByPath("ui.panel");
    ASSERT_NE(panel, nullptr);
    auto* sprite = panel->getComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->handle & 0xFFFu, 7u);
    ASSERT_STREQ(sprite->material(), "movingTexturedAlpha");

    Material* clone = sprite->createCustomMaterial();
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->name, "movingTexturedAlpha.level.ui.panel.7");
    EXPECT_EQ(materials()->getIfLoaded(clone->name), clone);
    EXPECT_EQ(sprite->createCustomMaterial(), clone) << "a second request keeps the clone";
    EXPECT_EQ(RenderMask::materialSlot(sprite->renderInfo().mask), clone->slot());
    EXPECT_STREQ(sprite->material(), "movingTexturedAlpha");
    // The clone's parameters start from the shader's values, not the base's.
    EXPECT_EQ(speedOf(base), 2.5f);
    EXPECT_EQ(speedOf(clone), 0.0f);

    const char* cloneName = clone->name;
    sprite->setBlendColor(glm::vec4(0.2f, 0.4f, 0.6f, 0.8f));
    sprite->resetMaterial();
    EXPECT_EQ(sprite->blendColor(), glm::vec4(0.2f, 0.4f, 0.6f, 0.8f)) << "the blend colour is not the material's";
    EXPECT_EQ(sprite->customMaterial(), nullptr);
    EXPECT_EQ(materials()->getIfLoaded(cloneName), nullptr);
    EXPECT_EQ(RenderMask::materialSlot(sprite->renderInfo().mask), base->slot());
    EXPECT_STREQ(sprite->material(), "movingTexturedAlpha");

    // A new material drops the clone too, and freeing the component gives
    // its clone back.
    ASSERT_NE(sprite->createCustomMaterial(), nullptr);
    sprite->setMaterial(FixedSymbolize("textured"));
    EXPECT_EQ(materials()->getIfLoaded(cloneName), nullptr);
    sprite->setMaterial(FixedSymbolize("movingTexturedAlpha"));
    ASSERT_NE(sprite->createCustomMaterial(), nullptr);
    const std::size_t loaded = materials()->resources().size();
    nodes()->deleteAll();
    EXPECT_EQ(materials()->getIfLoaded(cloneName), nullptr);
    EXPECT_EQ(materials()->resources().size(), loaded - 1);
}

// What the recording GL layer sees of sprites sharing a material.
TEST_F(RenderComponents, SpritesSharingAMaterialAndTextureChangeStateOnce)
{
    Camera2D* camera = addCamera();
    auto* a = loadOne<SpriteRenderer>("<SpriteRenderer texture=\"sheet\" size=\"2 2\"/>");
    auto* b = loadOne<SpriteRenderer>("<SpriteRenderer texture=\"sheet\" size=\"2 2\" frame=\"1\"/>", "main", "1 1");
    ASSERT_TRUE(a && b);
    a->update(UPDATE_512);
    b->update(UPDATE_512);
    camera->renderer()->resetStats();
    gl.clear();
    camera->renderer()->draw(*camera, 0, Layer::Count - 1);
    EXPECT_EQ(gl.count("setShaderProgram"), 1u);
    EXPECT_EQ(gl.count("setTexture"), 1u);
    EXPECT_EQ(gl.count("VBO::drawArrays"), 2u);
    EXPECT_EQ(camera->renderer()->stats().materialChanges, 1u);
}

// An override of setActive runs while the definition is half applied: it
// sees the stage-0 state, none of the record's size, texture, frame or
// material, so it must not act on them (no renderer here overrides it).
TEST_F(RenderComponents, SetActiveDuringADefinitionSeesTheStageZeroState)
{
    auto* probe = loadOne<ActiveProbeSprite>(
        "<ActiveProbeSprite active=\"false\" texture=\"sheet\" frame=\"2\" size=\"4 2\" material=\"textured\"/>");
    ASSERT_NE(probe, nullptr);
    ASSERT_EQ(probe->seen.size(), 1u);
    const ActiveProbeSprite::Seen& seen = probe->seen[0];
    EXPECT_FALSE(seen.active);
    EXPECT_EQ(seen.size, glm::vec2(1.0f));
    EXPECT_EQ(seen.texture, nullptr);
    EXPECT_EQ(seen.material, nullptr);
    EXPECT_EQ(seen.frame, 0u);
    // Afterwards the record is applied in full and the component inactive.
    EXPECT_FALSE(probe->active());
    EXPECT_EQ(probe->size(), glm::vec2(4, 2));
    EXPECT_EQ(probe->textureObject(), sheet);
    EXPECT_EQ(probe->frame(), 2u);
    EXPECT_STREQ(probe->material(), "textured");
}

} // namespace
} // namespace RenderTests
} // namespace VRN

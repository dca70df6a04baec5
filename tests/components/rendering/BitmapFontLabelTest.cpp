// The bitmap-font label: layout into indexed quads, escapes and centring,
// the font and page it draws with, when it files, labels in their own
// bucket, and indices that stay label-local however full the bucket is.
#include "graphics/RenderFixture.h"

#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"
#include "core/LevelDataTree.h"
#include "graphics/Font.h"
#include "graphics/FontManager.h"
#include "graphics/Texture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace VRN {

// A label that shows its text in capitals' place: it records every text its
// setText receives.
class EchoLabel : public BitmapFontLabel {
    VRN_COMPONENT(EchoLabel)
public:
    struct Def : BitmapFontLabel::Def {};
    void setText(std::string text) override
    {
        received.push_back(text);
        BitmapFontLabel::setText(std::move(text));
    }
    std::vector<std::string> received;
};

VRN_REGISTER_COMPONENT(EchoLabel, BitmapFontLabel, UPDATE_RENDER)
void EchoLabel::describe(ComponentRows<EchoLabel>&) {}

namespace {
void labelProbeTypes(TypeList& list)
{
    list.add<EchoLabel>();
}
const ::TestSupport::TestTypes labelProbeRegistration(&labelProbeTypes);
} // namespace

namespace RenderTests {
namespace {

// Line height 16; A and B 10 units wide with advance 10, the blank and the
// backslash too; é (two UTF-8 bytes) and the named glyph "star".
const char* const fontXml = R"(<?xml version="1.0"?>
<font>
  <info face="Test" size="14"/>
  <common lineHeight="16" base="12" scaleW="64" scaleH="64"/>
  <pages><page id="0" file="page.png"/></pages>
  <chars>
    <char id="65" x="0" y="0" width="10" height="12" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="66" x="10" y="0" width="10" height="12" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="97" x="20" y="0" width="10" height="12" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="98" x="30" y="0" width="10" height="12" xoffset="0" yoffset="2" xadvance="12"/>
    <char id="92" x="40" y="0" width="10" height="12" xoffset="0" yoffset="2" xadvance="10"/>
    <char id="32" x="50" y="0" width="0" height="0" xadvance="10"/>
    <char id="233" x="0" y="20" width="10" height="12" xadvance="10"/>
    <char id="57344" x="10" y="20" width="12" height="12" xadvance="14" name="star"/>
  </chars>
</font>
)";

class LabelTest : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        loadMaterial("font", "texturedShader");
        fonts()->shutdown();
        fonts()->init();
        loadTexture("defaultTexture");
        page = loadTexture("test");
        defaultPage = loadTexture("defaultFont");
        loadFont("test");
        loadFont("defaultFont");
    }

    void TearDown() override
    {
        RenderFixture::TearDown();
        fonts()->shutdown();
    }

    static FontManager* fonts() { return Singleton<FontManager>::instance(); }

    void loadFont(const char* name)
    {
        tree.write(std::string("fonts/") + name + ".xml", fontXml);
        Font::Def def;
        def.filename = FixedSymbolize((tree.root + "fonts/" + name + ".xml").c_str());
        ASSERT_NE(fonts()->load(FixedSymbolize(name), &def), nullptr) << name;
    }

    // A label of the given attributes on a root node of the main layer.
    template <class T = BitmapFontLabel>
    T* label(const std::string& attributes, const char* layer = "main")
    {
        const std::string type = T::_info.name;
        const std::string xml = "<node name=\"l" + std::to_string(++made) + "\" layer=\"" + layer + "\"><" + type
            + " " + attributes + "/></node>";
        Node* node = load(xml.c_str());
        EXPECT_NE(node, nullptr);
        nodes()->update();
        return node ? node->getComponent<T>() : nullptr;
    }

    // The first face filed in the camera's renderer.
    const FaceInfo* firstFace() const
    {
        const auto& groups = renderManager()->firstActiveCam()->renderer()->groups();
        for (const auto& [key, faces] : groups)
            if (!faces.empty())
                return &faces.front();
        return nullptr;
    }

    LevelData::LevelDataTree tree;
    Texture* page = nullptr;
    Texture* defaultPage = nullptr;
    int made = 0;
};

// The node's box covers the glyphs: to the right of and below a label that
// is not centred (the first line's top on the node), around a centred one.
TEST_F(LabelTest, TheNodesBoxLiesWhereTheTextIsDrawn)
{
    addCamera();
    BitmapFontLabel* left = label("font=\"test\" text=\"AB\"");
    BitmapFontLabel* centred = label("font=\"test\" text=\"AB\" centered=\"true\"");
    ASSERT_TRUE(left && centred);
    for (BitmapFontLabel* l : {left, centred})
        l->update(UPDATE_RENDER);
    nodes()->update();
    EXPECT_EQ(left->size(), glm::vec2(20, 16));
    const Node::Box& a = left->owner->localBoundingBox();
    EXPECT_EQ(glm::vec4(a.x0, a.y0, a.x1, a.y1), glm::vec4(0, -16, 20, 0));
    const Node::Box& b = centred->owner->localBoundingBox();
    EXPECT_EQ(glm::vec4(b.x0, b.y0, b.x1, b.y1), glm::vec4(-10, -8, 10, 8));
}

TEST_F(LabelTest, TwoLettersFileEightVerticesAndTwelveLocalIndicesAsOneIndexedFace)
{
    addCamera();
    BitmapFontLabel* l = label("font=\"test\" text=\"AB\"");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(RenderMask::primitiveMode(l->renderInfo().mask), 4u);
    EXPECT_EQ(RenderMask::getMaskValue(l->renderInfo().mask, RenderMask::SeparateBuffer), 1u);
    EXPECT_STREQ(l->material(), "font");
    EXPECT_EQ(l->vertexCount(), 8u);
    EXPECT_EQ(l->indexCount(), 12u);
    EXPECT_EQ(l->size(), glm::vec2(20, 16));

    l->update(UPDATE_512);
    const RenderManager::RenderData* bucket = renderManager()->getRenderData(l->renderInfo().mask);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->vertexCount(), 8u);
    const std::vector<uint16_t> expected = {0, 1, 2, 0, 3, 2, 4, 5, 6, 4, 7, 6};
    EXPECT_EQ(std::vector<uint16_t>(bucket->indices.data(), bucket->indices.data() + bucket->indices.size()), expected);
    const FaceInfo* face = firstFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->indexCount, 12u);

    // Glyph A: top-left (0, -2), bottom-right (10, -14), its page corner.
    const std::vector<float>& v = l->vertexBuffer();
    EXPECT_EQ(glm::vec2(v[0], v[1]), glm::vec2(0, -2));
    EXPECT_EQ(glm::vec2(v[8], v[9]), glm::vec2(10, -14));
    EXPECT_EQ(glm::vec2(v[16], v[17]), glm::vec2(10, -2)) << "B starts one advance on";

    // One indexed draw in the recording.
    gl.clear();
    renderManager()->draw();
    ASSERT_EQ(gl.count("VBO::drawElements"), 1u);
    EXPECT_EQ(gl.last("VBO::drawElements")->args[1], 12);
}

TEST_F(LabelTest, LayoutOfBytesLinesEscapesAndCentring)
{
    const struct {
        const char* what;
        const char* text; // as written in data
        bool centered;
        uint32_t bufferVertices;
        uint32_t glyphs;
        glm::vec2 size;
        glm::vec2 firstTopLeft; // of the first glyph
    } cases[] = {
        {"two-byte character", "A\xC3\xA9" "BA", false, 20, 4, {40, 16}, {0, -2}},
        {"backslash n breaks the line", "a\\nb", false, 16, 2, {12, 32}, {0, -2}},
        {"newline byte breaks the line", "a&#10;b", false, 12, 2, {12, 32}, {0, -2}},
        {"doubled backslash draws one", "A\\\\B", false, 16, 3, {30, 16}, {0, -2}},
        {"named glyph", "&lt;star&gt;A", false, 28, 2, {24, 16}, {0, 0}},
        {"unknown name draws its characters", "&lt;nope&gt;", false, 24, 0, {0, 16}, {0, 0}},
        {"centred line of 40 by 16", "ABAB", true, 16, 4, {40, 16}, {-20, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BitmapFontLabel* l = label(std::string("font=\"test\" text=\"") + c.text + "\" centered=\""
                                   + (c.centered ? "true" : "false") + "\"");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->vertexBuffer().size(), 4u * c.bufferVertices);
        EXPECT_EQ(l->indexBuffer().size(), 6u * c.bufferVertices / 4u);
        EXPECT_EQ(l->vertexCount(), 4u * c.glyphs);
        EXPECT_EQ(l->indexCount(), 6u * c.glyphs);
        EXPECT_EQ(l->size(), c.size);
        if (c.glyphs) {
            EXPECT_EQ(glm::vec2(l->vertexBuffer()[0], l->vertexBuffer()[1]), c.firstTopLeft);
        }
    }
}

TEST_F(LabelTest, EmptyOrInvisibleLabelsFileNothingAndDoNotRebuild)
{
    addCamera();
    BitmapFontLabel* empty = label("font=\"test\" text=\"\"");
    BitmapFontLabel* hidden = label("font=\"test\" text=\"AB\" visible=\"false\"");
    BitmapFontLabel* blank = label("font=\"test\"");
    ASSERT_TRUE(empty && hidden && blank);
    EXPECT_EQ(empty->vertexCount(), 0u);
    hidden->setFont(FixedSymbolize("test")); // dirty again
    empty->update(UPDATE_512);
    hidden->update(UPDATE_512);
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 0u);

    // The default text, one blank, is laid out and filed.
    EXPECT_EQ(blank->text(), " ");
    EXPECT_EQ(blank->vertexCount(), 4u);
    blank->update(UPDATE_512);
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 1u);

    // Setting the text empty keeps the old geometry, undrawn.
    blank->setText("");
    EXPECT_EQ(blank->vertexCount(), 4u);
    blank->update(UPDATE_512);
    EXPECT_EQ(renderManager()->firstActiveCam()->renderer()->faceCount(), 1u);
}

// Without a font, or with a name no manager knows, the label draws the
// default font's glyphs from that font's own page.
TEST_F(LabelTest, ALabelDrawsWithThePageOfTheFontItGot)
{
    for (const char* attributes : {"", "font=\"noSuchFont\""}) {
        SCOPED_TRACE(attributes);
        BitmapFontLabel* l = label(std::string(attributes) + " text=\"AB\"");
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(l->font(), "defaultFont");
        EXPECT_EQ(l->textureObject(), defaultPage);
        EXPECT_EQ(RenderMask::texture(l->renderInfo().mask), defaultPage->glTexture);
    }
    BitmapFontLabel* named = label("font=\"test\" text=\"AB\"");
    EXPECT_EQ(named->textureObject(), page);
}

TEST_F(LabelTest, ADerivedLabelsSetTextReceivesPropertyWritesAndTheDefinition)
{
    EchoLabel* echo = label<EchoLabel>("font=\"test\" text=\"AB\"");
    ASSERT_NE(echo, nullptr);
    ASSERT_FALSE(echo->received.empty());
    EXPECT_EQ(echo->received.back(), "AB");
    const std::string text = "BA";
    ASSERT_TRUE(echo->owner->setPropertyValue("EchoLabel", "text", &text));
    EXPECT_EQ(echo->received.back(), "BA");
    EXPECT_EQ(echo->text(), "BA");
    EXPECT_EQ(echo->vertexCount(), 8u);
}

// Labels share their material with sprites but not their bucket.
TEST_F(LabelTest, LabelsAndSpritesOfOneMaterialFillDifferentBuckets)
{
    addCamera();
    BitmapFontLabel* l = label("font=\"test\" text=\"AB\" material=\"textured\"");
    Node* node = load("<node name=\"s\" layer=\"main\"><SpriteRenderer texture=\"test\" size=\"4 4\"/></node>");
    ASSERT_TRUE(l && node);
    nodes()->update();
    auto* sprite = node->getComponent<SpriteRenderer>();
    EXPECT_STREQ(l->material(), "textured");
    EXPECT_STREQ(sprite->material(), "textured");
    EXPECT_NE(renderManager()->getRenderData(l->renderInfo().mask),
              renderManager()->getRenderData(sprite->renderInfo().mask));
    l->update(UPDATE_512);
    sprite->update(UPDATE_512);
    EXPECT_EQ(renderManager()->getRenderData(l->renderInfo().mask)->vertexCount(), 8u);
    EXPECT_EQ(renderManager()->getRenderData(sprite->renderInfo().mask)->vertexCount(), 4u);
}

// A screen of labels past 65535 vertices in one bucket: each label keeps
// indices counted from its own first vertex and is drawn from there, so the
// later labels are neither refused nor drawn from the wrong vertices.
TEST_F(LabelTest, LabelsBeyondSixteenBitsOfVerticesStillDrawFromTheirOwnVertices)
{
    Camera2D* camera = addCamera();
    const std::string text(1000, 'A'); // 4000 vertices each
    std::vector<BitmapFontLabel*> labels;
    for (int i = 0; i < 20; ++i) {
        labels.push_back(label("font=\"test\" text=\"" + text + "\" needsCamera=\"false\""));
        ASSERT_NE(labels.back(), nullptr);
    }
    LogCapture log;
    for (BitmapFontLabel* l : labels)
        l->update(UPDATE_512);
    EXPECT_EQ(camera->renderer()->faceCount(), 20u);
    EXPECT_FALSE(log.contains("refused")) << log.text();
    const RenderManager::RenderData* bucket = renderManager()->getRenderData(labels[0]->renderInfo().mask);
    EXPECT_EQ(bucket->vertexCount(), 80000u);
    EXPECT_EQ(bucket->indices[19 * 6000], 0u) << "the last label's indices are its own";

    gl.clear();
    renderManager()->draw();
    EXPECT_EQ(gl.count("VBO::drawElements"), 20u);
    // Before the last label's draw the attributes start at its first vertex.
    std::size_t lastDraw = 0;
    for (std::size_t i = 0; i < gl.calls.size(); ++i)
        if (std::string(gl.calls[i].function) == "VBO::drawElements")
            lastDraw = i;
    double positionOffset = -1;
    for (std::size_t i = 0; i < lastDraw; ++i) {
        const GLRecorder::Call& call = gl.calls[i];
        if (std::string(call.function) == "linkOffsetAttributeLocation" && call.args[3] == 0)
            positionOffset = call.args[2];
    }
    EXPECT_EQ(positionOffset, 19.0 * 4000 * 4);
}

// A text longer than 16-bit indices reach is cut at 16384 glyphs, with one
// log line.
TEST_F(LabelTest, ATextBeyondSixteenThousandGlyphsIsCutOnce)
{
    LogCapture log;
    BitmapFontLabel* l = label("font=\"test\" text=\"" + std::string(BitmapFontLabel::MaxGlyphs + 10, 'B') + "\"");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->vertexCount(), 4u * BitmapFontLabel::MaxGlyphs);
    const std::string text = log.text();
    const std::string line = "has more than 16384 glyphs; the rest is not drawn";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << "said once: " << text;
    EXPECT_EQ(text.find("Font:"), std::string::npos) << text;
}

} // namespace
} // namespace RenderTests
} // namespace VRN

// Bitmap fonts: reading BMFont descriptions, the font manager's fallback to
// the default font, and the UTF-8 layout into quads. The GL layer records
// instead of drawing, so no window is needed.
#define VARNEL_TEMP_DATA_ROOT_OWNER
#include "resources/TempDataRoot.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Font.h"
#include "graphics/FontManager.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace VRN;

namespace {

// FixedSymbolize gives one pointer per text, so names and file names built here compare equal by
// pointer, as the description-reader test checks.
const char* fontSymbol(const char* text) { return FixedSymbolize(text); }
const char* fontSymbol(const std::string& text) { return FixedSymbolize(text.c_str()); }

// Page 12 x 8 texels (the fixture sheet12x8.png), line height 16. Every
// glyph has its own rectangle, so a quad's texture corner tells its glyph.
const char* const testFontXml = R"(<?xml version="1.0"?>
<font>
  <info face="Test" size="14"/>
  <common lineHeight="16" base="12" scaleW="12" scaleH="8"/>
  <pages><page id="0" file="whatever.png"/></pages>
  <chars count="99">
    <char id="65" x="0" y="0" width="4" height="6" xoffset="1" yoffset="2" xadvance="10" page="0"/>
    <char id="66" x="4" y="2" width="4" height="6" xoffset="0.5" yoffset="1" xadvance="10" page="0"/>
    <char id="92" x="8" y="0" width="1" height="1" xoffset="0" yoffset="0" xadvance="10"/>
    <char id="60" x="9" y="0" width="1" height="1" xadvance="10"/>
    <char id="62" x="10" y="0" width="1" height="1" xadvance="10"/>
    <char id="32" x="11" y="0" width="0" height="0" xadvance="10"/>
    <char id="112" x="0" y="7" width="1" height="1" xadvance="10"/>
    <char id="108" x="1" y="7" width="1" height="1" xadvance="10"/>
    <char id="117" x="2" y="7" width="1" height="1" xadvance="10"/>
    <char id="115" x="3" y="7" width="1" height="1" xadvance="10"/>
    <char id="233" x="5" y="7" width="1" height="1" xadvance="10"/>
    <char id="57348" x="6" y="7" width="1" height="1" xadvance="10" name="plus"/>
    <char id="65" x="7" y="7" width="1" height="1" xadvance="99"/>
    <char id="66" x="9" y="7" width="1" height="1" xadvance="10" name="plus"/>
    <char x="8" y="7" width="1" height="1" xadvance="10"/>
  </chars>
  <kernings count="1"><kerning first="65" second="66" amount="-3"/></kernings>
</font>
)";

// Both managers are shut down before init so that a test never sees fonts or textures left by an
// earlier one.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fonts->shutdown();
        fonts->init();
        textures->shutdown();
        textures->init();
    }
    void TearDown() override
    {
        fonts->shutdown();
        textures->shutdown();
    }

    // The page texture of that name, 12 x 8 texels.
    void loadPage(const char* name)
    {
        // Every page name is backed by the same 12 x 8 sheet. The ASSERT returns from this helper
        // only, so a caller goes on after a failed load.
        Texture::Def def;
        def.filename = fontSymbol(std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/sheet12x8.png");
        ASSERT_NE(textures->load(fontSymbol(name), &def), nullptr);
    }

    // Writes the description and loads it as `name` through the manager.
    Font* loadFont(const char* name, const std::string& xml)
    {
        // The description is written under fonts/ in the temporary data root; the result is null
        // when the manager rejects the file.
        const std::string path = root.write(std::string("fonts/") + name + ".xml", xml);
        Font::Def def;
        def.filename = fontSymbol(path);
        return fonts->load(fontSymbol(name), &def);
    }

    Font* testFont()
    {
        // The page must be loaded first under the font's own name, since the font takes the
        // texture named like it.
        loadPage("test");
        Font* font = loadFont("test", testFontXml);
        // This is an EXPECT because a helper that returns a value cannot use ASSERT; each caller
        // asserts the pointer itself.
        EXPECT_NE(font, nullptr);
        return font;
    }

    GLRecorder gl;
    const TempDataRoot& root = TempDataRoot::instance();
    FontManager* fonts = Singleton<FontManager>::instance();
    TextureManager* textures = Singleton<TextureManager>::instance();
};

// The codes of the glyphs a layout drew, told by their texture corners.
struct Layout {
    // One entry per drawn quad, in drawing order; -100 marks a quad whose corner matches no glyph.
    std::vector<int32_t> codes;
    // Starts at -1 so that a size the layout never wrote stands out.
    glm::vec2 size{-1.0f};
    std::vector<glm::vec2> vertices;
    std::vector<unsigned short> indices;
};

Layout layOut(const Font& font, const std::string& text, bool raw = false, bool centered = false,
              unsigned short firstIndex = 0)
{
    // Maps a texture corner in texels to a glyph code. This tells glyphs apart only because the
    // test font gives each glyph its own corner.
    std::map<std::pair<int32_t, int32_t>, int32_t> byCorner;
    for (const auto& [code, glyph] : font.glyphs)
        byCorner.emplace(std::make_pair(glyph.x, glyph.y), code);
    Layout layout;
    // Each vertex is a position and a texture coordinate, two vec2, so the buffer holds twice the
    // vertex count.
    layout.vertices.resize(2 * Font::getNumVertices(text));
    layout.indices.resize(Font::getNumIndices(text));
    const unsigned count = font.renderIntoVertices(text, layout.vertices.data(), layout.indices.data(), firstIndex,
                                                   &layout.size, raw, centered);
    const glm::vec2 page = font.textureSize();
    for (unsigned n = 0; n < count; ++n) {
        // A quad is four vertices of two vec2 each, eight per glyph. Element 8n + 1 is the texture
        // coordinate of glyph n's first vertex, scaled back to texels: for B, (4/12, 0.25) times
        // (12, 8) gives (4, 2).
        const glm::vec2 corner = layout.vertices[8 * n + 1] * page;
        // Adding 0.5 before truncating rounds to the nearest texel, so a coordinate such as 3.9999
        // still maps to 4.
        const auto key = std::make_pair(static_cast<int32_t>(corner.x + 0.5f), static_cast<int32_t>(corner.y + 0.5f));
        layout.codes.push_back(byCorner.count(key) ? byCorner[key] : -100);
    }
    // The buffers were sized for the worst case. Trimming them to eight vec2 and six indices per
    // drawn glyph lets the tests compare whole vectors.
    layout.vertices.resize(8 * count);
    layout.indices.resize(6 * count);
    return layout;
}

TEST_F(FontTest, ReadsTheDescription)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, 14);
    EXPECT_EQ(font->lineHeight, 16);
    EXPECT_EQ(font->base, 12);
    EXPECT_EQ(font->scaleW, 12);
    EXPECT_EQ(font->scaleH, 8);
    EXPECT_EQ(font->texture, textures->getIfLoaded(fontSymbol("test")))
        << "the page is the texture named like the font";

    const char_description* b = font->findCharDescription('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 4);
    EXPECT_EQ(b->y, 2);
    EXPECT_EQ(b->width, 4);
    EXPECT_EQ(b->height, 6);
    EXPECT_FLOAT_EQ(b->xoffset, 0.5f);
    EXPECT_FLOAT_EQ(b->yoffset, 1.0f);
    EXPECT_EQ(b->xadvance, 10);

    // The description repeats codes 65 and 66 and the name plus; these checks show that the
    // earlier entries win.
    EXPECT_EQ(font->findCharDescription('A')->xadvance, 10) << "the first glyph of a code stays";
    EXPECT_EQ(font->namedGlyphs.at("plus"), 57348) << "the first use of a name stays";
    ASSERT_NE(font->findCharDescription(-1), nullptr) << "a char without id is filed under -1";
    EXPECT_EQ(font->findCharDescription(-1)->x, 8);
    EXPECT_EQ(font->findCharDescription('Z'), nullptr);
    // Fifteen char elements, less the two repeated codes, leave 13 glyphs, counting the one
    // without an id.
    EXPECT_EQ(font->glyphs.size(), 13u);
}

TEST_F(FontTest, TwoGlyphLayoutVerticesAndIndices)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    const Layout layout = layOut(*font, "AB");
    ASSERT_EQ(layout.codes, (std::vector<int32_t>{'A', 'B'}));
    // The width is two advances of 10; the height is the line height, 16, even for a single line.
    EXPECT_EQ(layout.size, glm::vec2(20, 16));

    // A: pen (0, 0), offset (1, 2), 4 x 6 at (0, 0) of the 12 x 8 page.
    // B: pen (10, 0), offset (0.5, 1) snapped down, 4 x 6 at (4, 2).
    const std::vector<glm::vec2> expected = {
        {1, -2},  {0, 0},          {5, -2},  {4 / 12.f, 0},   {5, -8},  {4 / 12.f, 6 / 8.f}, {1, -8},  {0, 6 / 8.f},
        {10, -1}, {4 / 12.f, .25f}, {14, -1}, {8 / 12.f, .25f}, {14, -7}, {8 / 12.f, 1},       {10, -7}, {4 / 12.f, 1},
    };
    ASSERT_EQ(layout.vertices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(layout.vertices[i].x, expected[i].x, 1e-6f) << "vec2 " << i;
        EXPECT_NEAR(layout.vertices[i].y, expected[i].y, 1e-6f) << "vec2 " << i;
    }
    // Each quad is drawn as the triangles (0, 1, 2) and (0, 3, 2) of its four vertices, and each
    // glyph starts four vertices further on.
    EXPECT_EQ(layout.indices, (std::vector<unsigned short>{0, 1, 2, 0, 3, 2, 4, 5, 6, 4, 7, 6}));
    // firstIndex is added to every index, so a layout can be appended after eight vertices already
    // in a buffer.
    EXPECT_EQ(layOut(*font, "AB", false, false, 8).indices,
              (std::vector<unsigned short>{8, 9, 10, 8, 11, 10, 12, 13, 14, 12, 15, 14}));
}

TEST_F(FontTest, TokensEscapesAndNamedGlyphs)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    const int32_t plus = 57348;
    struct Case {
        const char* what;
        std::string text;
        bool raw;
        std::vector<int32_t> codes;
        glm::vec2 size;
    };
    // The height grows by 16 per line, and the width is the widest line in advances of 10. A
    // character with no glyph adds nothing to the width, as AzB shows, and so does a raw newline
    // in a font without glyph 10.
    const Case cases[] = {
        {"newline byte", "A\nB", false, {'A', 'B'}, {10, 32}},
        {"backslash n", "A\\nB", false, {'A', 'B'}, {10, 32}},
        {"longer line wins", "AB\\nA", false, {'A', 'B', 'A'}, {20, 32}},
        {"two backslashes", "A\\\\B", false, {'A', '\\', 'B'}, {30, 16}},
        {"backslash before another letter", "A\\B", false, {'A', '\\', 'B'}, {30, 16}},
        {"backslash at the end", "A\\", false, {'A', '\\'}, {20, 16}},
        {"named glyph keeps the blank after it", "<plus> A", false, {plus, ' ', 'A'}, {30, 16}},
        {"raw draws the call's characters", "<plus>", true, {'<', 'p', 'l', 'u', 's', '>'}, {60, 16}},
        {"raw keeps escapes", "A\\nB", true, {'A', '\\', 'B'}, {30, 16}},
        {"raw does not break at a newline", "A\nB", true, {'A', 'B'}, {20, 16}},
        {"unknown name is ordinary text", "<pl>", false, {'<', 'p', 'l', '>'}, {40, 16}},
        {"no closing bracket", "<plus", false, {'<', 'p', 'l', 'u', 's'}, {50, 16}},
        {"first closing bracket ends the name", "<plus>>", false, {plus, '>'}, {20, 16}},
        {"two-byte character", "\xC3\xA9", false, {233}, {10, 16}},
        {"stray continuation byte", "\x80" "A", false, {'A'}, {10, 16}},
        {"cut sequence at the end", "A\xC3", false, {'A'}, {10, 16}},
        {"characters without glyph", "AzB", false, {'A', 'B'}, {20, 16}},
        {"empty text", "", false, {}, {0, 16}},
    };
    for (const Case& c : cases) {
        const Layout layout = layOut(*font, c.text, c.raw);
        EXPECT_EQ(layout.codes, c.codes) << c.what;
        EXPECT_EQ(layout.size, c.size) << c.what;
    }

    // The second line starts at pen (0, -lineHeight).
    const Layout twoLines = layOut(*font, "A\\nB");
    // Element 8 is the first vertex of the second glyph: pen y -16 plus B's yoffset of 1 gives
    // -17.
    EXPECT_EQ(twoLines.vertices[8], glm::vec2(0, -17));
}

TEST_F(FontTest, NewlineDrawsTheFontsNewlineGlyphOnTheNewLine)
{
    loadPage("withNewline");
    // This font has a glyph for code 10, so an unescaped newline both breaks the line and draws
    // that glyph.
    Font* font = loadFont("withNewline", R"(<font><info size="1"/><common lineHeight="16"/><chars>
        <char id="10" x="1" y="1" width="2" height="2" xadvance="3"/>
        <char id="65" x="0" y="0" width="1" height="1" xadvance="10"/></chars></font>)");
    ASSERT_NE(font, nullptr);
    const Layout layout = layOut(*font, "A\nA");
    EXPECT_EQ(layout.codes, (std::vector<int32_t>{'A', 10, 'A'}));
    EXPECT_EQ(layout.vertices[8], glm::vec2(0, -16)) << "after the break";
    EXPECT_EQ(layout.vertices[16], glm::vec2(3, -16));
    EXPECT_EQ(layout.size, glm::vec2(13, 32));
    // The escaped break starts a new line without drawing glyph 10.
    EXPECT_EQ(layOut(*font, "A\\nA").codes, (std::vector<int32_t>{'A', 'A'})) << "an escaped break draws nothing";
}

TEST_F(FontTest, CenteredBlockIsCentredOnTheOrigin)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    const Layout plain = layOut(*font, "AB");
    const Layout centered = layOut(*font, "AB", false, true);
    ASSERT_EQ(centered.vertices.size(), plain.vertices.size());
    for (std::size_t i = 0; i < plain.vertices.size(); i += 2) {
        // Centring shifts every position by half the block, (-20/2, +16/2) for AB's 20 x 16, and
        // leaves the texture coordinates alone.
        EXPECT_EQ(centered.vertices[i], plain.vertices[i] + glm::vec2(-10, 8)) << "position " << i / 2;
        EXPECT_EQ(centered.vertices[i + 1], plain.vertices[i + 1]) << "texture coordinate " << i / 2;
    }
    glm::vec2 size(-1.0f);
    // For empty text, null buffers are passed because nothing is written to them; the size is
    // still filled in.
    EXPECT_EQ(font->renderIntoVertices("", nullptr, nullptr, 0, &size, false, true), 0u);
    EXPECT_EQ(size, glm::vec2(0, 16));
}

TEST_F(FontTest, RenderDataForString)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    // The counts are per byte, not per character: three bytes give room for three quads, though
    // the text draws only two glyphs.
    EXPECT_EQ(Font::getNumVertices("A\xC3\xA9"), 12u);
    EXPECT_EQ(Font::getNumIndices("A\xC3\xA9"), 18u);
    const Font::RenderData data = font->getRenderDataForString("A<plus>B");
    // RenderData counts what was drawn: A<plus>B is eight bytes but only three glyphs, so 12
    // vertices.
    EXPECT_EQ(data.numVertices, 12u);
    EXPECT_EQ(data.numIndices, 18u);
    EXPECT_EQ(data.size, glm::vec2(30, 16));
    // Index 12 starts the third quad, whose first vertex is 8. Vertex element 16 is that glyph's
    // position: B at pen 20 with a yoffset of 1.
    EXPECT_EQ(data.indices[12], 8);
    EXPECT_EQ(data.vertices[16], glm::vec2(20, -1));
}

// 16-bit indices cannot address glyphs past vertex 65535: those are left
// out instead of wrapping onto earlier vertices.
TEST_F(FontTest, GlyphsBeyondSixteenBitIndicesAreLeftOut)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    LogCapture log;
    // Starting at 65532, A takes vertices 65532 to 65535, the last ones the indices reach, so B
    // has no room.
    const Layout layout = layOut(*font, "AB", false, false, 65532);
    EXPECT_EQ(layout.codes, (std::vector<int32_t>{'A'}));
    EXPECT_EQ(layout.indices, (std::vector<unsigned short>{65532, 65533, 65534, 65532, 65535, 65534}));
    EXPECT_TRUE(log.contains("more glyphs than 16-bit indices reach")) << log.text();
}

// A text from data as long as a file may be is laid out into room for the
// glyphs the indices reach, not room for every byte.
TEST_F(FontTest, RoomForALongTextStopsWhereTheIndicesDo)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    const std::string text(1000000, 'A');
    // The room is capped at MaxGlyphs quads, however long the text.
    EXPECT_EQ(Font::getNumVertices(text), 4u * Font::MaxGlyphs);
    EXPECT_EQ(Font::getNumIndices(text), 6u * Font::MaxGlyphs);
    LogCapture log;
    const Font::RenderData data = font->getRenderDataForString(text);
    EXPECT_EQ(data.numVertices, 4u * Font::MaxGlyphs);
    // The second-to-last index is the last quad's fourth vertex. A value of 65535 there shows the
    // glyphs fill the 16-bit range exactly.
    EXPECT_EQ(data.indices[data.numIndices - 2], 65535);
    EXPECT_TRUE(log.contains("more glyphs than 16-bit indices reach")) << log.text();
}

TEST_F(FontTest, FontWithoutCharsLaysOutNothing)
{
    loadPage("bare");
    Font* font = loadFont("bare", "<font><info size='3'/><common lineHeight='20'/></font>");
    ASSERT_NE(font, nullptr);
    // With no chars, every character is skipped: the width is 0 and the height is the line height,
    // 20.
    EXPECT_EQ(layOut(*font, "AB").size, glm::vec2(0, 20));
    EXPECT_TRUE(layOut(*font, "AB").codes.empty());
}

// Mended: a font that cannot be used leaves its name unloaded, so lookups
// answer the default font, and says why in the log.
TEST_F(FontTest, UnusableFontGivesTheDefaultFontAndALogLine)
{
    loadPage("defaultFont");
    Font* fallback = loadFont("defaultFont", testFontXml);
    ASSERT_NE(fallback, nullptr);
    struct Case {
        const char* name;
        const char* xml; // null: no file
        const char* logged;
    };
    // Each case fails at a different step: reading the file, parsing it, or finding the font, info
    // or common element.
    const Case cases[] = {
        {"missingFile", nullptr, "cannot read"},
        {"malformed", "<font><info size='1'/>", "cannot parse"},
        {"notAFont", "<bitmap><info/><common/></bitmap>", "has no \"font\" element"},
        {"noInfo", "<font><common lineHeight='5'/><chars/></font>", "has no \"info\" element"},
        {"noCommon", "<font><info size='5'/><chars/></font>", "has no \"common\" element"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Font* font = nullptr;
        // With no xml nothing is written, so the path names a file that does not exist.
        if (c.xml) {
            font = loadFont(c.name, c.xml);
        } else {
            Font::Def def;
            def.filename = fontSymbol(root.path() + "fonts/none.xml");
            font = fonts->load(fontSymbol(c.name), &def);
        }
        // A failed load stores nothing under the name, and get then answers with the font loaded
        // as defaultFont.
        EXPECT_EQ(font, nullptr) << c.name;
        EXPECT_EQ(fonts->getIfLoaded(fontSymbol(c.name)), nullptr) << c.name;
        EXPECT_EQ(fonts->get(fontSymbol(c.name)), fallback) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name << "\n" << log.text();
        EXPECT_TRUE(log.contains(std::string("font \"") + c.name + "\" cannot be used; the default font stands in"))
            << log.text();
    }
}

TEST_F(FontTest, ReaderAndRequests)
{
    TiXmlDocument document;
    document.Parse("<font name='f' filename='sub/f.xml' other='1'/>");
    std::unique_ptr<Font::Def> def(fonts->createDefFromXml(document.RootElement(), "/data/global/fonts/"));
    ASSERT_NE(def, nullptr);
    // The filename attribute is joined to the given folder, and the result is a fixed symbol,
    // equal by pointer to the one FindFixedSymbol finds.
    EXPECT_STREQ(def->filename, "/data/global/fonts/sub/f.xml");
    EXPECT_EQ(def->filename, FindFixedSymbol("/data/global/fonts/sub/f.xml"));
    // A null element gives no record.
    EXPECT_EQ(fonts->createDefFromXml(nullptr, "x"), nullptr);

    // Requested again, a font keeps its glyphs even when the record names
    // another file, but follows the texture manager's current page.
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    auto* other = new Font::Def();
    other->filename = fontSymbol(root.write("fonts/other.xml", "<font><info/><common lineHeight='1'/></font>"));
    // The page is unloaded before the request, so the test can check that the requested font
    // follows the texture manager.
    textures->unload(fontSymbol("test"));
    fonts->requestResource(fontSymbol("test"), other);
    fonts->processRequests();
    // The font object stays the same and keeps lineHeight 16 rather than the other file's 1.
    EXPECT_EQ(fonts->getIfLoaded(fontSymbol("test")), font);
    EXPECT_EQ(font->lineHeight, 16);
    EXPECT_EQ(font->texture, nullptr) << "no page and no default texture are loaded any more";
}

TEST_F(FontTest, PersistenceReachesThePage)
{
    Font* font = testFont();
    ASSERT_NE(font, nullptr);
    // Persistence passes on to the page texture both when it is set and when it is cleared.
    font->setPersistent(true);
    EXPECT_TRUE(font->persistent);
    EXPECT_TRUE(font->texture->persistent);
    font->setPersistent(false);
    EXPECT_FALSE(font->texture->persistent);
}

// The sample data's default font, read through its resource elements: the
// page texture named like the font and the named button glyphs.
TEST_F(FontTest, SampleDefaultFont)
{
    const std::string global = std::string(VARNEL_SOURCE_DIR) + "/data/global/";
    TiXmlDocument resources;
    ASSERT_TRUE(resources.LoadFile((global + "levels/resources.xml").c_str()));
    const TiXmlElement* textureElement = nullptr;
    const TiXmlElement* fontElement = nullptr;
    // Finds the two resource elements named defaultFont. The texture element is told apart by its
    // tag, and any other one is taken as the font's.
    for (const TiXmlElement* e = resources.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Attribute("name");
        if (name && std::string(name) == "defaultFont")
            (std::string(e->Value()) == "texture" ? textureElement : fontElement) = e;
    }
    ASSERT_NE(textureElement, nullptr);
    ASSERT_NE(fontElement, nullptr);
    std::unique_ptr<Texture::Def> pageDef(textures->createDefFromXml(textureElement, (global + "textures/").c_str()));
    ASSERT_NE(textures->load(fontSymbol("defaultFont"), pageDef.get()), nullptr);
    std::unique_ptr<Font::Def> def(fonts->createDefFromXml(fontElement, (global + "fonts/").c_str()));
    LogCapture log;
    Font* font = fonts->load(fontSymbol("defaultFont"), def.get());
    ASSERT_NE(font, nullptr) << log.text();
    // The sample font must load without a single log line.
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(font->texture->width, font->scaleW);
    EXPECT_EQ(font->texture->height, font->scaleH);
    for (const char* name : {"buttonA", "buttonB", "buttonX", "buttonY", "plus", "minus"})
        EXPECT_TRUE(font->namedGlyphs.count(name)) << name;
    for (int32_t code : {'\\', '<', '>', ' ', 'A', 'z', '%'})
        EXPECT_NE(font->findCharDescription(code), nullptr) << code;
    const std::string text = "Press <buttonA> to fly";
    // <buttonA> is nine bytes drawn as one glyph, so the 22 bytes give 14 quads, the blanks
    // included.
    EXPECT_EQ(font->getRenderDataForString(text).numVertices, 4u * (text.size() - 9 + 1)) << "blanks draw too";
}

} // namespace

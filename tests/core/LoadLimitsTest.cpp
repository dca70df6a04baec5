// What one data file may ask of the loaders: each bound ends in a log line and
// a fallback, never a crash, a hang or runaway memory.
#include "LevelDataTree.h"
#include "support/Probes.h"

#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/gameManagement/LevelState.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/system/QuitRequest.h"
#include "support/LogCapture.h"
#include "utils/DataLimits.h"
#include "utils/XmlUtils.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::LevelData;
using namespace VRN::Probes;

namespace {

// Writes depth opening tags and then depth closing tags, e.g. nested("n", 2) is <n><n></n></n>;
// each level adds 2 * length + 5 characters, which is the count the reserve uses.
std::string nested(const char* element, unsigned depth)
{
    std::string text;
    text.reserve(depth * (2 * std::strlen(element) + 5));
    for (unsigned i = 0; i < depth; ++i)
        text += std::string("<") + element + ">";
    for (unsigned i = 0; i < depth; ++i)
        text += std::string("</") + element + ">";
    return text;
}

// An element chain built in memory, past what a file may hold.
std::unique_ptr<TiXmlElement> chain(const char* element, const char* rootAttribute, unsigned depth)
{
    auto root = std::make_unique<TiXmlElement>(element);
    if (rootAttribute)
        root->SetAttribute(rootAttribute, "deep");
    TiXmlElement* at = root.get();
    // Links depth - 1 children, one per level, so the chain holds depth elements in all; only the
    // root carries the attribute.
    for (unsigned i = 1; i < depth; ++i)
        at = at->LinkEndChild(new TiXmlElement(element))->ToElement();
    return root;
}

class LoadLimits : public ::testing::Test {
public:
    // Each test starts from fresh component pools, a new scene and an empty texture manager, all
    // of them process-wide singletons.
    void SetUp() override
    {
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<NodeManager>::instance()->initScene(2000);
        textures->shutdown();
        textures->init();
    }
    // Undoes SetUp, so later tests in the binary find empty managers and no leftover symbols.
    void TearDown() override
    {
        Singleton<TemplateManager>::instance()->clear();
        Singleton<NodeManager>::instance()->deleteAll();
        Singleton<NodeManager>::instance()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        textures->shutdown();
        ClearSymbols();
    }

    // Writes the text below the temporary tree's root and returns the full path, for loaders that
    // take a path.
    std::string file(const std::string& name, const std::string& text)
    {
        tree.write(name, text);
        return tree.root + name;
    }

    GLRecorder gl;
    LevelDataTree tree;
    TextureManager* textures = Singleton<TextureManager>::instance();
};

TEST_F(LoadLimits, EachBoundEndsInALogLineAndNoCrash)
{
    struct Case {
        const char* what;
        std::function<void(LoadLimits&)> run;
        const char* logged;
    };
    // Each case drives one loader past one limit and names a fragment that the log must then
    // contain.
    const Case cases[] = {
        {"objects nested 100000 deep",
         [](LoadLimits& t) {
             TiXmlDocument document;
             // The <objects> root adds one level to the 100000 nested nodes, hence the 100001 in
             // the expected log line.
             EXPECT_FALSE(XmlUtils::loadDocument(&document, t.file("deep.objects.xml", "<objects>" + nested("node", 100000) + "</objects>").c_str()));
         },
         "nests elements 100001 deep"},
        {"a template chain 10000 deep",
         [](LoadLimits& t) {
             TiXmlDocument document;
             // The templates root, the template node and 10000 nested nodes make 10002 levels.
             const std::string templates = "<templates><node templateName=\"deep\">" + nested("node", 10000) + "</node></templates>";
             EXPECT_FALSE(XmlUtils::loadDocument(&document, t.file("deep.templates.xml", templates).c_str()));
         },
         "nests elements 10002 deep"},
        {"a node tree past the depth limit, built in memory",
         [](LoadLimits&) {
             // Built in memory, the 400-deep chain never passes the file loader's depth check, so
             // the node loader's own limit has to stop it.
             const auto root = chain("node", nullptr, 400);
             Node* node = Singleton<NodeManager>::instance()->create(FixedSymbolize("deepRoot"), "level");
             ASSERT_NE(node, nullptr);
             node->loadFromXml(root.get(), "level");
             // At most one node per level up to DataLimits::xmlDepth may exist, plus the root node
             // created above.
             EXPECT_LE(Singleton<NodeManager>::instance()->count(), DataLimits::xmlDepth + 1);
         },
         "nested deeper than 256 levels"},
        {"a node template past the depth limit, built in memory",
         [](LoadLimits&) {
             const auto root = chain("node", "templateName", 400);
             // The template builder has its own depth limit; it must still return a template,
             // which the unique_ptr owns and frees.
             std::unique_ptr<NodeTemplate> made(Singleton<TemplateManager>::instance()->createNodeTemplate(root.get()));
             ASSERT_NE(made, nullptr);
         },
         "node templates nested deeper than 256 levels"},
        {"a grid of 65535 x 65535 frames",
         [](LoadLimits& t) {
             Texture::Def def;
             const std::string path = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/rgba2x2.png";
             def.filename = path.c_str();
             // 65535 x 65535 is over four billion frames; the loader falls back to a single frame
             // for the whole image.
             def.cols = def.rows = 65535;
             Texture* texture = t.textures->load(FixedSymbolize("grid"), &def);
             ASSERT_NE(texture, nullptr);
             EXPECT_EQ(texture->frames.size(), 1u);
         },
         "a grid of 65535 x 65535 frames is beyond the limit"},
        {"more key-colour boxes than frames may be",
         [](LoadLimits&) {
             // A 600 x 600 checkerboard: every other pixel is a box of its own.
             const int side = 600;
             std::vector<uint8_t> pixels(side * side);
             // A pixel is non-zero when x + y is odd, e.g. (1,0) and (0,1), so 600 * 600 / 2 =
             // 180000 boxes, far above the frame limit.
             for (int y = 0; y < side; ++y)
                 for (int x = 0; x < side; ++x)
                     pixels[static_cast<std::size_t>(y * side + x)] = (x + y) % 2 ? 200 : 0;
             Texture texture;
             texture.setPixels(side, side, 1, pixels.data());
             texture.useKeyColor();
             // The frames stop at DataLimits::textureFrames instead of growing with the number of
             // boxes.
             EXPECT_EQ(texture.frames.size(), DataLimits::textureFrames);
         },
         "more than 65536 key-colour frames"},
        {"an XML file beyond the size limit",
         [](LoadLimits& t) {
             const std::string path = t.file("big.xml", "<a/>");
             // Only the size matters here: resize_file pads the tiny document to one byte past the
             // limit, so it is rejected whatever it holds.
             std::filesystem::resize_file(path, static_cast<std::uintmax_t>(DataLimits::xmlFileBytes) + 1);
             TiXmlDocument document;
             EXPECT_FALSE(XmlUtils::loadDocument(&document, path.c_str()));
         },
         "beyond the limit of 16777216; not loaded"},
        {"more elements than a document may hold",
         [](LoadLimits& t) {
             std::string text = "<objects>";
             // With the <objects> root, the document holds xmlItems + 1 elements, one more than
             // allowed.
             for (unsigned i = 0; i < DataLimits::xmlItems; ++i)
                 text += "<a/>";
             TiXmlDocument document;
             EXPECT_FALSE(XmlUtils::loadDocument(&document, t.file("many.xml", text + "</objects>").c_str()));
         },
         "elements and attributes, beyond the limit of 500000"},
    };
    // Each case gets its own log capture, so one case's lines cannot satisfy another case's check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.run(*this);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

TEST_F(LoadLimits, TextThatIsNotUtf8IsLoggedAndReadWithinItsBuffer)
{
    struct Case {
        const char* what;
        std::string text;
        bool parses;
    };
    // Each text holds bytes that are not valid UTF-8; parses tells whether the document must still
    // load despite them.
    const Case cases[] = {
        {"a lone continuation byte in a value", "<a b=\"x\x80y\"/>", true},
        {"a document cut inside a four-byte sequence", std::string("<a>\xF0\x9F", 5), false},
        {"a lead byte before the closing quote", "<a b=\"\xE0\"/><c/>", true},
        {"an overlong slash", "<a b=\"\xC0\xAF\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TiXmlDocument document;
        // parse is given the length, so the second case's cut sequence is read no further than its
        // five bytes.
        EXPECT_EQ(XmlUtils::parse(&document, c.text.data(), c.text.size(), "bytes.xml"), c.parses) << log.text();
        EXPECT_TRUE(log.contains("\"bytes.xml\" is not valid UTF-8")) << log.text();
    }
    LogCapture log;
    TiXmlDocument document;
    // Well-formed multi-byte sequences must log nothing and reach the attribute byte for byte.
    const std::string good = "<a b=\"gr\xC3\xBC\xC3\x9F \xF0\x9F\x90\xA6\"/>";
    EXPECT_TRUE(XmlUtils::parse(&document, good.data(), good.size(), "good.xml"));
    EXPECT_EQ(log.text(), "");
    EXPECT_STREQ(document.RootElement()->Attribute("b"), "gr\xC3\xBC\xC3\x9F \xF0\x9F\x90\xA6");
}

// The first bad byte is found wherever it lies among plain ASCII, and a
// sequence across any eight-byte boundary is read whole.
TEST_F(LoadLimits, TheFirstBadUtf8ByteIsFoundAtAnyOffset)
{
    // Offsets 0 to 19 put the bad byte, and the three-byte sequence, at every position within an
    // eight-byte block, and the sequence still ends inside the 24 bytes.
    for (std::size_t offset = 0; offset < 20; ++offset) {
        SCOPED_TRACE(offset);
        std::string text(24, 'a');
        text[offset] = '\x80';
        // 99 is not a valid offset here, so the check shows that validUtf8 writes the position
        // itself.
        std::size_t bad = 99;
        EXPECT_FALSE(XmlUtils::validUtf8(text.data(), text.size(), &bad));
        EXPECT_EQ(bad, offset);

        std::string good(24, 'a');
        good.replace(offset, 3, "\xE2\x82\xAC");
        EXPECT_TRUE(XmlUtils::validUtf8(good.data(), good.size(), &bad));
        // On success the reported position is the length, one past the last byte.
        EXPECT_EQ(bad, good.size());
        // A length of offset + 2 leaves the sequence one byte short; the reported position is the
        // sequence's first byte, not the cut.
        EXPECT_FALSE(XmlUtils::validUtf8(good.data(), offset + 2, &bad)) << "cut inside the sequence";
        EXPECT_EQ(bad, offset);
    }
}

TEST_F(LoadLimits, TheDepthCountFollowsTinyXmlThroughQuotesCommentsAndDeclarations)
{
    struct Case {
        std::string text;
        unsigned depth;
    };
    // Only element tags count: markup inside quotes, comments, CDATA, declarations and processing
    // instructions is skipped, e.g. the second case stays at depth 2 though its attribute values
    // hold tags.
    const Case cases[] = {
        {"<a><b/><c></c></a>", 2},
        {"<a x='/>' y=\"</a>\"><b/></a>", 2},
        {"<a><!-- <b><c> --><![CDATA[<d><e>]]></a>", 1},
        {"<?xml version='<a>' encoding=\"UTF-8\"?><a><b/></a>", 2},
        {"<a><?xml version='</a></a>'?><b><c/></b></a>", 3},
        {"<a><!DOCTYPE x><? <b ?><c/></a>", 2},
        {"<a><b/></", 2},
        {"<a><", 1},
        {"<a><!", 1},
        {"<a><?", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlUtils::measure(c.text.data(), c.text.size()).depth, c.depth);
    }
}

TEST_F(LoadLimits, AQuitRequestStopsALevelLoadBetweenItsSteps)
{
    tree.write("global/levels/objects.xml", "<objects><node name='early'/></objects>");
    SceneManager* scene = Singleton<SceneManager>::instance();
    scene->setDataFolders(tree.global().c_str(), "");
    LevelState level;
    level.levelName = FixedSymbolize("quitting");
    // The quit is raised before the load starts, so loadScene stops before its resources and makes
    // no node.
    QuitRequest::raise();
    LogCapture log;
    scene->loadScene(&level);
    EXPECT_TRUE(log.contains("quit requested; loading level \"quitting\" stops before its resources")) << log.text();
    EXPECT_EQ(Singleton<NodeManager>::instance()->count(), 0u);
    // The frame loop still sees the request.
    EXPECT_TRUE(QuitRequest::consume());
    // The scene singleton is put back to no data folders and the LOADING state for the tests that
    // follow.
    scene->unloadCurrentScene();
    scene->setDataFolders(nullptr, nullptr);
    scene->setState(SceneManager::LOADING);
}

// A quit requested while the objects file is read (its first node is being
// made) leaves the file's later nodes unmade.
TEST_F(LoadLimits, AQuitRequestStopsTheNodesOfAFile)
{
    // The probe in the first node raises the quit during its init; that node sits on row 2, so the
    // nodes from row 3 on are left unmade.
    tree.write("global/levels/objects.xml",
               "<objects>\n<node name='first'><LevelProbe name='p'/></node>\n<node name='second'/>\n"
               "<node name='third'/>\n</objects>");
    SceneManager* scene = Singleton<SceneManager>::instance();
    scene->setDataFolders(tree.global().c_str(), "");
    LevelState level;
    level.levelName = FixedSymbolize("quitting");
    // The hook is shared by every probe, so it is reset right after the load to keep any later
    // probe from raising a quit.
    Probes::LevelProbe::onInit = [](Probes::LevelProbe&, InitStage) { QuitRequest::raise(); };
    LogCapture log;
    scene->loadScene(&level);
    Probes::LevelProbe::onInit = nullptr;
    EXPECT_TRUE(log.contains("quit requested; the nodes from row 3 on are not made")) << log.text();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // The node whose probe raised the quit is still made; only the nodes after it are skipped.
    EXPECT_NE(nodes->getNode("first"), nullptr);
    EXPECT_EQ(nodes->getNode("second"), nullptr);
    EXPECT_EQ(nodes->getNode("third"), nullptr);
    EXPECT_TRUE(QuitRequest::consume());
    scene->unloadCurrentScene();
    scene->setDataFolders(nullptr, nullptr);
    scene->setState(SceneManager::LOADING);
}

} // namespace

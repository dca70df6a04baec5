// The sprite-sheet importer: exported frames into keyframes, visibility
// keyframes for left-out frames, the character's node template, the whole
// import into a templates file and the animation manager, and the refusal of
// names that could reach outside the data folder.
#include "graphics/animation/SpriteSheetImporter.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "graphics/animation/Animation.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/system/File.h"
#include "platform/system/System.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Root of the sprite-sheet fixtures. Tests either read one character's file under it
// (crow/sheets.xml) or pass the whole folder to the importer as the data folder, which looks each
// character up beneath it.
const std::string fixtures = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/animation/spritesheet/";

// The animation manager is a process-wide singleton, so what one test requests or loads stays
// there until SetUp or TearDown unloads it.
AnimationManager* animations() { return Singleton<AnimationManager>::instance(); }

// The root belongs to the local document, which dies on return, so a clone is handed out and the
// caller owns it. A parse error fails the test and names the snippet.
std::unique_ptr<TiXmlElement> element(const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    EXPECT_FALSE(document.Error()) << xml;
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(document.RootElement()->Clone()));
}

// Prints with a tab indent and bare "\n" line breaks. This is the layout the expected strings
// below (crowTemplate and the templates file) are written in, so they can be compared byte for
// byte.
std::string printed(const TiXmlNode& node)
{
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    node.Accept(&printer);
    return printer.Str();
}

// A failed load gives the text "<unreadable>" rather than an empty string, so a missing file fails
// every comparison and shows why.
std::string fileText(const std::string& path)
{
    std::unique_ptr<char[]> data;
    int size = 0;
    return File::load(path.c_str(), data, size) ? std::string(data.get(), size) : std::string("<unreadable>");
}

// A load or parse error fails the test and names the path. The document is returned by value for
// the caller to walk.
TiXmlDocument document(const std::string& path)
{
    TiXmlDocument result;
    result.LoadFile(path.c_str());
    EXPECT_FALSE(result.Error()) << path;
    return result;
}

// ---- Frames into keyframes ------------------------------------------------------------

TEST(SpriteSheetFrames, ExportedTransformsBecomeKeyframes)
{
    // One exported frame and the keyframe it must give. An absent index reads 0 and ty comes out
    // negated: ty='4' gives y -4. With a='0' b='1' c='-1' d='0' the matrix is a pure quarter turn,
    // so the scale stays 1 and the rotation is pi/2.
    struct Case {
        const char* xml;
        uint32_t index;
        glm::vec2 position, scale, shear;
        float rotation;
    } cases[] = {
        {"<frame index='4'/>", 4, {0, 0}, {1, 1}, {0, 0}, 0},
        {"<frame index='1' a='0' b='1' c='-1' d='0'/>", 1, {0, 0}, {1, 1}, {0, 0}, glm::half_pi<float>()},
        {"<frame tx='3' ty='4'/>", 0, {3, -4}, {1, 1}, {0, 0}, 0},
        // Matrix entries are known by their first letter; other names are ignored.
        {"<frame alpha='2' delta='2' zoom='9' txx='5'/>", 0, {0, 0}, {2, 2}, {0, 0}, 0},
        // A sheared frame: s = 2, len = sqrt(4.25), X = 2, Y = 2.25, P = 0.5.
        {"<frame a='1' b='0' c='0.5' d='1'/>", 0, {0, 0}, {0.970143f, 1.091411f}, {0.25f, 0.222222f}, -0.244979f},
    };
    // Position is copied straight from tx and ty, so it is compared exactly. Scale, shear and
    // rotation are worked out from the matrix, so they get a small tolerance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const Animation::Keyframe key = SpriteSheetImporter::frameKeyframe(element(c.xml).get());
        EXPECT_EQ(key.index, c.index);
        EXPECT_FLOAT_EQ(key.transformation.position.x, c.position.x);
        EXPECT_FLOAT_EQ(key.transformation.position.y, c.position.y);
        EXPECT_NEAR(key.transformation.scale.x, c.scale.x, 1e-5f);
        EXPECT_NEAR(key.transformation.scale.y, c.scale.y, 1e-5f);
        EXPECT_NEAR(key.transformation.shear.x, c.shear.x, 1e-5f);
        EXPECT_NEAR(key.transformation.shear.y, c.shear.y, 1e-5f);
        EXPECT_NEAR(key.transformation.rotation, c.rotation, 1e-6f);
    }

    // The y translation is negated, even a zero one.
    const Animation::Keyframe plain = SpriteSheetImporter::frameKeyframe(element("<frame index='0'/>").get());
    // Negating 0 gives -0.0, which compares equal to 0.0. Only the sign bit shows that the
    // negation took place.
    EXPECT_TRUE(std::signbit(plain.transformation.position.y));
}

TEST(SpriteSheetFrames, ACollapsedTransformReadsAsZeroesNotNaN)
{
    // LogCapture collects log output while it lives. The all-zero matrix must give exact zeros and
    // one log line naming frame 3.
    LogCapture log;
    const Animation::Keyframe key =
        SpriteSheetImporter::frameKeyframe(element("<frame index='3' a='0' b='0' c='0' d='0'/>").get());
    EXPECT_EQ(key.transformation.scale, glm::vec2(0.0f));
    EXPECT_EQ(key.transformation.shear, glm::vec2(0.0f));
    EXPECT_EQ(key.transformation.rotation, 0.0f);
    EXPECT_TRUE(log.contains("frame 3 has a transform without a rotation and scale")) << log.text();
}

TEST(SpriteSheetFrames, LeftOutFramesHideThePart)
{
    // Traced for the first case: frames 0, 1, 2, 5 and 6 of 10 give visible at 0, hidden at 3 (the
    // first gap), visible at 5 and hidden at 7 until the end. Keyframes appear only where
    // visibility changes. No frames at all give a single hidden keyframe at 0, and every frame
    // present gives a single visible one.
    struct Case {
        std::vector<uint32_t> frames;
        int frameCount;
        std::vector<std::pair<uint32_t, bool>> expected; // index, visible
    } cases[] = {
        {{0, 1, 2, 5, 6}, 10, {{0, true}, {3, false}, {5, true}, {7, false}}},
        {{}, 4, {{0, false}}},
        {{2, 3}, 4, {{0, false}, {2, true}}},
        {{0}, 3, {{0, true}, {1, false}}},
        {{0, 1, 2}, 3, {{0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.frames));
        std::vector<Animation::Keyframe> keyframes;
        for (uint32_t index : c.frames) {
            // The inputs are default transformation keyframes with only the index set. In these
            // cases the index is the only thing that differs between them.
            Animation::Keyframe key = Animation::defaultKeyframeFor(Animation::Transformation);
            key.index = index;
            keyframes.push_back(key);
        }
        const std::vector<Animation::Keyframe> shown = SpriteSheetImporter::visibilityKeyframes(keyframes, c.frameCount);
        std::vector<std::pair<uint32_t, bool>> got;
        for (const Animation::Keyframe& key : shown) {
            got.emplace_back(key.index, key.sprite.visible);
            // Each visibility keyframe must carry no texture, frame -1 and no blend colour; only
            // its visible flag is checked against the case.
            EXPECT_EQ(key.sprite.texture, nullptr);
            EXPECT_EQ(key.sprite.frame, -1);
            EXPECT_FALSE(key.sprite.useBlendColor);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(SpriteSheetNames, CapitalisingAndSafeNames)
{
    // Only the first character is raised. A digit or a capital letter already in front stays as it
    // is, and an empty name stays empty.
    EXPECT_EQ(SpriteSheetImporter::capitalised("crow"), "Crow");
    EXPECT_EQ(SpriteSheetImporter::capitalised("Head"), "Head");
    EXPECT_EQ(SpriteSheetImporter::capitalised("2nd"), "2nd");
    EXPECT_EQ(SpriteSheetImporter::capitalised(""), "");

    // Spaces, dots and underscores are allowed. Refused are the empty name, a null pointer, any
    // slash or backslash, a tab, and ".." anywhere in the name, including inside it as in "x..y".
    for (const char* name : {"head", "left arm", "wing.2", "Tail_01"})
        EXPECT_TRUE(SpriteSheetImporter::isSafeName(name)) << name;
    for (const char* name : {"", "..", "../x", "a/b", "/etc", "a\\b", "x..y", "tab\there"})
        EXPECT_FALSE(SpriteSheetImporter::isSafeName(name)) << name;
    EXPECT_FALSE(SpriteSheetImporter::isSafeName(nullptr));
}

// ---- The node template ----------------------------------------------------------------------

const char* const crowTemplate =
    "<node templateName=\"crow\" scale=\"0.05 0.05\">\n"
    "\t<AnimationController characterName=\"crow\" />\n"
    "\t<Crow />\n"
    "\t<node name=\"head\">\n"
    "\t\t<NodeAnimator />\n"
    "\t\t<node name=\"renderer\" position=\"10.0 -5.0\">\n"
    "\t\t\t<SpriteRenderer texture=\"crowHead\" layerZ=\"3\" size=\"40.0 20.0\" />\n"
    "\t\t</node>\n"
    "\t</node>\n"
    "\t<node name=\"wing\">\n"
    "\t\t<NodeAnimator />\n"
    "\t\t<node name=\"renderer\" position=\"0.0 0.0\">\n"
    "\t\t\t<SpriteRenderer texture=\"crowWing\" layerZ=\"3\" size=\"30.0 10.0\" />\n"
    "\t\t</node>\n"
    "\t</node>\n"
    "\t<node name=\"Tail\">\n"
    "\t\t<NodeAnimator />\n"
    "\t\t<node name=\"renderer\" position=\"4.0 -2.0\">\n"
    "\t\t\t<SpriteRenderer texture=\"crowTail\" layerZ=\"1\" size=\"8.0 4.0\" />\n"
    "\t\t</node>\n"
    "\t</node>\n"
    "</node>\n";

// The template's root carries templateName and a 0.05 scale. It holds an AnimationController, a
// component named by the capitalised character (Crow) and one node per part. Each part node has a
// NodeAnimator and a "renderer" child with its SpriteRenderer. Part names keep their case, as
// "Tail" shows.
TEST(SpriteSheetTemplate, SheetsBecomeTheCharactersNodeTemplate)
{
    // A part without "zIndex" keeps the last layer order given (wing).
    TiXmlDocument sheets = document(fixtures + "crow/sheets.xml");
    // Ownership of the built element passes to the test; null means nothing could be built.
    std::unique_ptr<TiXmlElement> built = SpriteSheetImporter::buildTemplate(sheets, "crow");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(printed(*built), crowTemplate);
}

TEST(SpriteSheetTemplate, AnExistingTemplateIsReplacedAndTheNewOneGoesLast)
{
    // The file holds two crow templates. Only the first one (old='1') is removed; the second keeps
    // its place between barrel and lamp, and the new crow is appended after everything else.
    TiXmlDocument templates;
    templates.Parse("<templates><node templateName='crow' old='1'/><node templateName='barrel'/>"
                    "<node templateName='crow' old='2'/><node templateName='lamp'/></templates>");
    ASSERT_TRUE(SpriteSheetImporter::replaceTemplate(&templates, *element("<node templateName='crow'/>"), "crow"));
    EXPECT_EQ(printed(templates), "<templates>\n"
                                  "\t<node templateName=\"barrel\" />\n"
                                  "\t<node templateName=\"crow\" old=\"2\" />\n"
                                  "\t<node templateName=\"lamp\" />\n"
                                  "\t<node templateName=\"crow\" />\n"
                                  "</templates>\n")
        << "only the first template of the name goes";

    // A document without a root element has nowhere to put the template, so the call returns
    // false.
    TiXmlDocument empty;
    EXPECT_FALSE(SpriteSheetImporter::replaceTemplate(&empty, *element("<node/>"), "crow"));
}

// ---- The whole import -------------------------------------------------------------------------

class SpriteSheetImport : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in the string's own buffer, so afterwards pattern names the
    // folder it actually created. Each test therefore writes into its own empty folder, and any
    // animations left over from other tests are unloaded first.
    void SetUp() override
    {
        std::string pattern = System::getTempPath() + "varnel-import-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        m_templates = m_folder + "level1.templates.xml";
        animations()->unloadAll();
    }

    // Templates are cleared before the animations are unloaded. Requests still pending are
    // processed first so that unloadAll can free them, then the folder and the symbols made by the
    // import go.
    void TearDown() override
    {
        Singleton<TemplateManager>::instance()->clear();
        animations()->processRequests(); // frees what a test left requested
        animations()->unloadAll();
        std::filesystem::remove_all(m_folder);
        ClearSymbols();
    }

    // Writes the exact bytes given, so the later file comparisons start from known text.
    void writeTemplates(const std::string& text) { ASSERT_TRUE(File::save(m_templates.c_str(), text.data(), static_cast<int>(text.size()))); }

    std::string m_folder;
    std::string m_templates;
};

// The starting file has an old crow, with scale 9 9, between barrel and lamp. The import must
// remove it, keep the other two in order and add the new crow last.
TEST_F(SpriteSheetImport, TheCrowBecomesATemplateAndAnimationsThatLoad)
{
    writeTemplates("<?xml version=\"1.0\" ?>\n<templates>\n\t<node templateName=\"barrel\" />\n"
                   "\t<node templateName=\"crow\" scale=\"9 9\" />\n\t<node templateName=\"lamp\" />\n</templates>\n");

    ASSERT_TRUE(SpriteSheetImporter::importInto("crow", fixtures.c_str(), m_templates.c_str()));

    // The file: the old crow gone, the others in order, the new one last.
    std::string expected = "<?xml version=\"1.0\" ?>\n<templates>\n\t<node templateName=\"barrel\" />\n"
                           "\t<node templateName=\"lamp\" />\n";
    // Builds the expected template as it appears nested one level inside <templates>. A tab goes
    // before each line of crowTemplate, so "\t<node name=\"head\">" becomes "\t\t<node
    // name=\"head\">".
    std::string indented;
    for (char c : std::string(crowTemplate)) {
        if (indented.empty() || indented.back() == '\n')
            indented += '\t';
        indented += c;
    }
    expected += indented + "</templates>\n";
    EXPECT_EQ(fileText(m_templates), expected);

    // The template manager reads it.
    TiXmlDocument written = document(m_templates);
    TemplateManager* templates = Singleton<TemplateManager>::instance();
    // The 0.05 scale checked next comes from the new template; the removed one had 9. The parts
    // then come in the order head, wing, Tail, each with a single renderer child placed at its
    // sheet position.
    templates->parseScene(written.RootElement()->FirstChildElement(), "level");
    NodeTemplate* crow = templates->getNodeTemplate("crow");
    ASSERT_NE(crow, nullptr);
    EXPECT_EQ(crow->def.scale, glm::vec2(0.05f));
    ASSERT_EQ(crow->childTemplates.size(), 3u);
    const char* partNames[] = {"head", "wing", "Tail"};
    const glm::vec2 rendererPositions[] = {{10, -5}, {0, 0}, {4, -2}};
    for (std::size_t i = 0; i < 3; ++i) {
        const NodeTemplate* part = crow->childTemplates[i];
        EXPECT_STREQ(part->def.name, partNames[i]);
        ASSERT_EQ(part->childTemplates.size(), 1u);
        EXPECT_STREQ(part->childTemplates[0]->def.name, "renderer");
        EXPECT_EQ(part->childTemplates[0]->def.position, rendererPositions[i]) << partNames[i];
    }

    // The animations are requested, and load at the next request processing.
    struct Expected {
        const char* name;
        Animation::Type type;
        int32_t loopAt;
        std::size_t keyframes;
    } expectedAnimations[] = {
        {"crow.head.fly", Animation::Transformation, 0, 5},
        {"crow.head.renderer.fly", Animation::Sprite, 0, 4},
        {"crow.wing.idle", Animation::Transformation, -1, 2},
        {"crow.head.idle", Animation::Transformation, -1, 0},
        {"crow.head.renderer.idle", Animation::Sprite, -1, 1},
    };
    EXPECT_EQ(animations()->requests().size(), 5u) << "a part with every frame gets no visibility animation";
    // Until the requests are processed none of these animations is loaded, so getIfLoaded would
    // return null.
    animations()->processRequests();
    for (const Expected& e : expectedAnimations) {
        SCOPED_TRACE(e.name);
        // FindSymbol finds the symbol the import created for the name; TearDown clears these
        // symbols again.
        Animation* animation = animations()->getIfLoaded(FindSymbol(e.name));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->type, e.type);
        EXPECT_EQ(animation->loopAt, e.loopAt);
        EXPECT_EQ(animation->keyframes.size(), e.keyframes);
        // These fields are the same for each animation the import makes: 30 frames a second, the
        // "level" scope, last state "any", and no state, node name or bundle.
        EXPECT_EQ(animation->frameRate, 30.0f);
        EXPECT_STREQ(animation->scope, "level");
        EXPECT_STREQ(animation->lastState, "any");
        EXPECT_EQ(animation->state, nullptr);
        EXPECT_EQ(animation->nodeName, nullptr);
        EXPECT_EQ(animation->bundle, nullptr);
    }
    Animation* fly = animations()->getIfLoaded(FindSymbol("crow.head.fly"));
    ASSERT_NE(fly, nullptr);
    // These match the frameKeyframe cases: b='1' c='-1' gives a quarter turn, and ty='4' arrives
    // negated.
    EXPECT_NEAR(fly->keyframes[1].transformation.rotation, glm::half_pi<float>(), 1e-6f);
    EXPECT_EQ(fly->keyframes[2].transformation.position, glm::vec2(3, -4));
    EXPECT_EQ(fly->keyframes[4].index, 6u);
    Animation* hidden = animations()->getIfLoaded(FindSymbol("crow.head.renderer.idle"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->keyframes[0].sprite.visible);
    Animation* wing = animations()->getIfLoaded(FindSymbol("crow.wing.idle"));
    ASSERT_NE(wing, nullptr);
    // The wing's idle keyframes carry their own translation and scale, read through the same frame
    // conversion.
    EXPECT_EQ(wing->keyframes[0].transformation.position, glm::vec2(-1.5f, -0.5f));
    EXPECT_EQ(wing->keyframes[1].transformation.scale, glm::vec2(2.0f));
}

TEST_F(SpriteSheetImport, AMissingTemplatesFileIsCreated)
{
    // With no file there, the import creates one whose root is <templates> and whose only node is
    // the crow.
    ASSERT_FALSE(File::exists(m_templates.c_str()));
    ASSERT_TRUE(SpriteSheetImporter::importInto("crow", fixtures.c_str(), m_templates.c_str()));
    TiXmlDocument written = document(m_templates);
    ASSERT_NE(written.RootElement(), nullptr);
    EXPECT_STREQ(written.RootElement()->Value(), "templates");
    ASSERT_NE(written.RootElement()->FirstChildElement("node"), nullptr);
    EXPECT_STREQ(written.RootElement()->FirstChildElement("node")->Attribute("templateName"), "crow");
}

// Whatever is refused leaves the templates file as it was and requests nothing.
TEST_F(SpriteSheetImport, NamesThatCouldLeaveTheDataFolderAreRefused)
{
    // Each case writes this text again, so every refusal is checked against the same untouched
    // file.
    const std::string before = "<templates>\n\t<node templateName=\"lamp\" />\n</templates>\n";
    struct Case {
        const char* character;
        const char* logLine;
    } cases[] = {
        {"sneaky", "part \"../../../outside\" in sheets.xml is not a plain name"},
        {"climber", "animation \"/etc/fall\" in animations.xml is not a plain name"},
        {"../spritesheet/crow", "character \"../spritesheet/crow\" in the import is not a plain name"},
        {"nobody", "no sheets for \"nobody\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        writeTemplates(before);
        LogCapture log;
        // The log line names the refused name and where it came from: a part in sheets.xml, an
        // animation in animations.xml, or the character in the call. A character with no folder is
        // refused as well.
        EXPECT_FALSE(SpriteSheetImporter::importInto(c.character, fixtures.c_str(), m_templates.c_str()));
        EXPECT_TRUE(log.contains(c.logLine)) << log.text();
        EXPECT_EQ(fileText(m_templates), before);
        EXPECT_TRUE(animations()->requests().empty());
    }
}

TEST_F(SpriteSheetImport, ATemplatesFileThatDoesNotParseIsNotOverwritten)
{
    // The node tag is never closed, so the file does not parse. The import stops before writing or
    // requesting anything.
    const std::string broken = "<templates><node templateName='lamp'>";
    writeTemplates(broken);
    LogCapture log;
    EXPECT_FALSE(SpriteSheetImporter::importInto("crow", fixtures.c_str(), m_templates.c_str()));
    EXPECT_TRUE(log.contains("is left as it is")) << log.text();
    EXPECT_EQ(fileText(m_templates), broken);
    EXPECT_TRUE(animations()->requests().empty());
}

TEST_F(SpriteSheetImport, TheLevelsTemplatesFileLiesInTheProjectFolder)
{
    // The project name is global state, so it is saved here and restored at the end; an empty
    // saved name is restored as null.
    const std::string previous = System::projectName() ? System::projectName() : "";
    System::setProjectName("Skylume");
    // The path is the project resource path followed by levels/<level>.templates.xml. A level name
    // that is unsafe or null gives an empty string and no path.
    EXPECT_EQ(SpriteSheetImporter::templatesPath("gameIntro"),
              std::string(System::projectResourcePath()) + "levels/gameIntro.templates.xml");
    {
        LogCapture log;
        EXPECT_EQ(SpriteSheetImporter::templatesPath("../../global/levels/x"), "");
        EXPECT_EQ(SpriteSheetImporter::templatesPath(nullptr), "");
        // import refuses a level name that could leave the folder, logs which level it was and
        // requests nothing.
        EXPECT_FALSE(SpriteSheetImporter::import("crow", fixtures.c_str(), "../escape"));
        EXPECT_TRUE(log.contains("level \"../escape\" in the current game state is not a plain name")) << log.text();
        EXPECT_TRUE(animations()->requests().empty());
    }
    System::setProjectName(nullptr);
    {
        LogCapture log;
        // With no project name set there is no data folder, so the path is empty and the reason is
        // logged.
        EXPECT_EQ(SpriteSheetImporter::templatesPath("gameIntro"), "");
        EXPECT_TRUE(log.contains("no project data folder")) << log.text();
    }
    {
        LogCapture log;
        // No level runs in these tests, so an import for the current level has nothing to target.
        EXPECT_FALSE(SpriteSheetImporter::importForCurrentLevel("crow", fixtures.c_str()));
        EXPECT_TRUE(log.contains("no level is running")) << log.text();
    }
    System::setProjectName(previous.empty() ? nullptr : previous.c_str());
}

} // namespace

// Level loading and unloading over a small data tree in a temporary folder,
// with the GL layer recording instead of drawing.
#include "LevelDataTree.h"
#include "support/Probes.h"

#include "audio/SoundManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/ResourceKinds.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/FontManager.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/ShaderManager.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "support/TestTypes.h"
#include "resources/LanguageManager.h"
#include "support/LogCapture.h"
#include "utils/XmlUtils.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace SceneTests {

// A resource kind that only records what the level loader asks of it.
class RecordingKind : public VRN::ResourceManagerBase {
public:
    // Records the element's tag, the resource name, the scope and the folder as one line, and
    // returns true so the loader carries on; nothing is loaded. The expected calls in the last
    // test show that the name is the filename when the element has no name.
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char* folder) override
    {
        calls.push_back(std::string("request ") + element->Value() + " " + name + " " + scope + " " + folder);
        return true;
    }
    // Only appends a marker; the last test expects exactly one, after the requests from every
    // file.
    void processRequests() override { calls.push_back("process"); }

    // Holds every request and process call in order of arrival. The kind is a singleton, so this
    // list persists across loads until a test clears it.
    std::vector<std::string> calls;
};

} // namespace SceneTests

namespace VRN {
// Registers the kind for "recording" elements with "recorded/" as its folder; the expected request
// lines show that folder appended to the scope's data folder.
VRN_REGISTER_RESOURCE_KIND(SceneTests::RecordingKind, "recording", "recorded/")
} // namespace VRN

using namespace VRN;
using namespace VRN::LevelData;
using namespace VRN::Probes;
using SceneTests::RecordingKind;

namespace {

// The test's kind joins after the engine's, as a game's would.
void recordingKind(TypeList& list) { list.add(&registerResourceKind<RecordingKind>); }
// Building this global passes recordingKind to the test type list, and that is how RecordingKind
// comes to end the kind order checked in the last test.
const ::TestSupport::TestTypes registration(&recordingKind);

SceneManager* scene() { return Singleton<SceneManager>::instance(); }
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
ConfigurationManager* configuration() { return Singleton<ConfigurationManager>::instance(); }
EventManager* events() { return Singleton<EventManager>::instance(); }
TemplateManager* templates() { return Singleton<TemplateManager>::instance(); }

// A small PNG fixture that SetUp copies as px.png into both the global and the project texture
// folders, so every texture element has a real file.
const std::string pixel = std::string(VARNEL_TEST_DATA_DIR) + "/graphics/fixtures/rgba2x2.png";

// Counts the emits of a named event.
struct EventCounter {
    // Connects hit to the event that registerEvent returns for the name, with this counter as the
    // target, so the counter must stay alive as long as the event can fire.
    explicit EventCounter(const char* name)
    {
        events()->registerEvent(name)->connectMethod<EventCounter, &EventCounter::hit>(this);
    }
    void hit(void*) { ++count; }
    // The target of the task in the unload test; that task only has to be live so the unload can
    // be seen to remove it.
    void tick() { ++ticks; }
    int count = 0;
    int ticks = 0;
};


// Each test gets a fresh tree. SetUp writes the global files, the project files, two environments
// and the levels one and two, points the scene manager at the tree, and starts the textures and
// the tasks. TearDown unloads the scene and resets every manager that a load touches, so no
// resource, node, event, task or symbol reaches the next test.
class Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.copy(pixel, "global/textures/px.png");
        tree.copy(pixel, "Proj/textures/px.png");
        // The sound has only a filename, so it is requested under "beep.wav"; defaultTexture is
        // the global texture that the bad-files test still expects to load.
        tree.write("global/levels/resources.xml", R"(<resources>
            <texture name="defaultTexture" filename="px.png"/>
            <sound filename="beep.wav"/>
        </resources>)");
        // dup is defined here at 1 1 and again in the project file at 2 2, which shows which
        // definition a load keeps.
        tree.write("global/levels/templates.xml", R"(<templates>
            <node templateName="spark"><LevelProbe name="spark"/></node>
            <node templateName="dup" position="1 1"/>
        </templates>)");
        // shared is also set in the project config, so the tests can see which value survives.
        tree.write("global/levels/config.xml",
            R"(<config><fromGlobal value="g"/><shared value="global"/></config>)");
        tree.write("global/levels/objects.xml",
            R"(<objects><node name="globalNode"><LevelProbe name="globalProbe"/></node></objects>)");
        tree.write("Proj/project.resources.xml",
            R"(<resources><sound name="projectSound" filename="p.wav"/></resources>)");
        tree.write("Proj/project.templates.xml", R"(<templates><node templateName="dup" position="2 2"/></templates>)");
        tree.write("Proj/project.config.xml", R"(<config><shared value="project"/></config>)");
        tree.write("Proj/project.objects.xml", "<objects/>");
        // envA has both a config file and an objects file, while envB has only a config file, so
        // the load meets a missing environment objects file.
        tree.write("Proj/environments/envA.config.xml", R"(<config><fromEnvA value="a"/></config>)");
        tree.write("Proj/environments/envA.objects.xml", R"(<objects><node name="envNode"/></objects>)");
        tree.write("Proj/environments/envB.config.xml", R"(<config><fromEnvB value="b"/></config>)");
        // Both levels list the texture "shared", and each also lists a texture of its own, which
        // lets the tests see what one level keeps from the other.
        writeLevel("one", "onlyOne");
        writeLevel("two", "onlyTwo");

        // The global and project paths become the folders that each file's scope resolves against.
        scene()->setDataFolders(tree.global().c_str(), tree.project().c_str());
        Singleton<TextureManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(100);
        journal().clear();
    }

    void TearDown() override
    {
        // Cleared before the unload so that no hook set by a test lives past it.
        LevelProbe::onInit = nullptr;
        scene()->unloadCurrentScene();
        scene()->setDataFolders(nullptr, nullptr);
        // The unload leaves the state at UNLOADED; setting it back to LOADING means the next test
        // does not start from the unloaded state.
        scene()->setState(SceneManager::LOADING);
        Singleton<TextureManager>::instance()->shutdown();
        Singleton<ShaderManager>::instance()->shutdown();
        Singleton<MaterialManager>::instance()->unloadAll();
        Singleton<FontManager>::instance()->unloadAll();
        Singleton<AnimationManager>::instance()->unloadAll();
        Singleton<LanguageManager>::instance()->unloadAll();
        Singleton<SoundManager>::instance()->unloadAll();
        // Called again after unloadAll, so the next test finds the sound manager ready.
        Singleton<SoundManager>::instance()->init();
        Singleton<TaskManager>::instance()->killAll();
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        events()->clear();
        journal().clear();
        ClearSymbols();
    }

    // Writes the three files of a level: resources with the shared texture plus ownTexture, a
    // config whose fromLevel entry holds the level name, and objects with levelNode carrying
    // levelProbe.
    void writeLevel(const std::string& name, const std::string& ownTexture)
    {
        tree.write("Proj/levels/" + name + ".resources.xml",
            "<resources><texture name='shared' filename='px.png'/><texture name='" + ownTexture
                + "' filename='px.png'/></resources>");
        tree.write("Proj/levels/" + name + ".config.xml", "<config><fromLevel value='" + name + "'/></config>");
        tree.write("Proj/levels/" + name + ".objects.xml",
            "<objects><node name='levelNode'><LevelProbe name='levelProbe'/></node></objects>");
    }

    // Enters a level state the way the game-state manager does: load, then
    // start the level.
    void enter(LevelState& level, const char* fullName)
    {
        // A full name such as "test.one" makes the load read the files of level one under
        // Proj/levels, as the expected file lists show.
        level.name = FixedSymbolize(fullName);
        level.onEnter();
        // levelStarts gives the components stage 4, which the load alone does not give: stagesOf
        // reads "1234" only after this call.
        Singleton<ComponentManager>::instance()->levelStarts();
    }

    // The files of the last load as "<path below the root> <scope>".
    std::vector<std::string> filesRead() const
    {
        std::vector<std::string> out;
        // Each path is cut below the tree root, so the expected lists do not depend on the
        // temporary folder.
        for (const SceneManager::LevelFile& file : scene()->filesRead())
            out.push_back(file.path.substr(tree.root.size()) + " " + file.scope);
        return out;
    }

    std::string entryValue(const char* key) const
    {
        return configuration()->getValue(configuration()->getEntry(key));
    }

    GLRecorder gl;
    // The temporary data tree. root, global() and project() end in a slash, which every path
    // concatenation in these tests relies on.
    LevelDataTree tree;
};

TEST_F(Scene, ReadsFilesKindByKindWithTheirScopesAndSkipsMissingOptionalOnes)
{
    // The environments are listed in order, and each one's files are read between the project file
    // and the level file of the same kind.
    LevelState one({"envA", "envB"});
    LogCapture log;
    enter(one, "test.one");

    // Kinds come in the order resources, templates, config, objects, and within a kind the order
    // is global, project, environments, level. No template file exists for an environment or a
    // level, and envB has no objects file, so none of these appear.
    const std::vector<std::string> expected{
        "global/levels/resources.xml global",
        "Proj/project.resources.xml project",
        "Proj/levels/one.resources.xml level",
        "global/levels/templates.xml global",
        "Proj/project.templates.xml project",
        "global/levels/config.xml global",
        "Proj/project.config.xml project",
        "Proj/environments/envA.config.xml envA",
        "Proj/environments/envB.config.xml envB",
        "Proj/levels/one.config.xml level",
        "global/levels/objects.xml global",
        "Proj/project.objects.xml project",
        "Proj/environments/envA.objects.xml envA",
        "Proj/levels/one.objects.xml level",
    };
    EXPECT_EQ(filesRead(), expected);
    EXPECT_FALSE(log.contains("envB.objects")) << "missing environment files are skipped without a word";
    // No user.config.xml is written here, and its absence is not logged.
    EXPECT_FALSE(log.contains("user.config")) << log.text();
    EXPECT_EQ(scene()->state(), SceneManager::LOADED);
    EXPECT_EQ(nodes()->sceneState(), SceneManager::LOADED);

    // First definition wins; entries remember their file's scope.
    EXPECT_EQ(entryValue("shared"), "global");
    ASSERT_NE(configuration()->getEntry("fromEnvB"), nullptr);
    EXPECT_EQ(configuration()->getEntry("fromEnvB")->scope, FindFixedSymbol("envB"));
    EXPECT_EQ(configuration()->getEntry("fromLevel")->scope, FindFixedSymbol("level"));
    // The template dup sits at 1 1, so the global definition outlives the project's 2 2, in the
    // same way as the config entries.
    EXPECT_EQ(templates()->getNodeTemplate("dup")->def.position, glm::vec2(1.0f, 1.0f));

    for (const char* name : {"globalNode", "envNode", "levelNode"})
        EXPECT_NE(nodes()->getNamedNode(name), nullptr) << name;
    EXPECT_EQ(stagesOf("levelProbe"), "1234") << "stage 3 from the load, stage 4 when the level starts";
}

TEST_F(Scene, TheUserFileInTheGlobalFolderIsReadLast)
{
    // The user file's fromLevel clashes with the level's entry, which shows that being read last
    // means losing the clash.
    tree.write("global/levels/user.config.xml", R"(<config><fromUser value="u"/><fromLevel value="user"/></config>)");
    LevelState one;
    enter(one, "test.one");

    ASSERT_FALSE(scene()->filesRead().empty());
    const std::vector<std::string> files = filesRead();
    auto user = std::find(files.begin(), files.end(), "global/levels/user.config.xml user");
    ASSERT_NE(user, files.end());
    // The file just before the user file must be the level config, the last of the regular config
    // files.
    EXPECT_EQ(*(user - 1), "Proj/levels/one.config.xml level");
    EXPECT_EQ(configuration()->getEntry("fromUser")->scope, FindFixedSymbol("user"));
    EXPECT_EQ(entryValue("fromLevel"), "one") << "the level's entry came first";
}

TEST_F(Scene, ResourcesAreRequestedFromTheirScopesFolder)
{
    LevelState one;
    enter(one, "test.one");

    SoundManager* sounds = Singleton<SoundManager>::instance();
    // An element with only a filename is requested under it.
    Sound* beep = sounds->getIfLoaded(FindFixedSymbol("beep.wav"));
    ASSERT_NE(beep, nullptr);
    // A global sound resolves under the global folder's sounds/, and a project sound under the
    // project folder's.
    EXPECT_EQ(std::string(beep->filename), tree.global() + "sounds/beep.wav");
    Sound* projectSound = sounds->getIfLoaded(FindFixedSymbol("projectSound"));
    ASSERT_NE(projectSound, nullptr);
    EXPECT_EQ(std::string(projectSound->filename), tree.project() + "sounds/p.wav");

    // Every scope other than global, environments included, resolves to the project folder;
    // material has no subfolder, so its path is that folder itself.
    EXPECT_EQ(scene()->resourcePath("global", "texture"), tree.global() + "textures/");
    EXPECT_EQ(scene()->resourcePath("envA", "shader"), tree.project() + "shaders/");
    EXPECT_EQ(scene()->resourcePath("level", "material"), tree.project());
}

TEST_F(Scene, ATextureSharedByConsecutiveLevelsIsLoadedOnce)
{
    TextureManager* textures = Singleton<TextureManager>::instance();
    LevelState one;
    LevelState two;
    enter(one, "test.one");
    Texture* shared = textures->getIfLoaded(FindFixedSymbol("shared"));
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(textures->getIfLoaded(FindFixedSymbol("onlyOne")), nullptr);
    // The GL texture name is kept so the test can show later that shared was not uploaded again.
    const uint32_t sharedName = shared->glTexture;

    // The unload keeps every texture. Loading level two then drops onlyOne, which two does not
    // list, and keeps shared, which it does.
    one.onExit();
    EXPECT_EQ(textures->getIfLoaded(FindFixedSymbol("shared")), shared) << "the unload leaves resources loaded";
    enter(two, "test.two");

    EXPECT_EQ(textures->getIfLoaded(FindFixedSymbol("shared")), shared);
    EXPECT_EQ(shared->glTexture, sharedName) << "not uploaded again";
    EXPECT_EQ(textures->getIfLoaded(FindFixedSymbol("onlyOne")), nullptr);
    EXPECT_NE(textures->getIfLoaded(FindFixedSymbol("onlyTwo")), nullptr);
}

TEST_F(Scene, ANodeSpawnedDuringTheLoadGetsStageTwoAndAfterItStagesTwoToFour)
{
    std::string stagesAtSpawn;
    // Fires during the load once levelProbe reaches INIT_TREE_BUILT, and spawns a spark from its
    // template at that moment.
    LevelProbe::onInit = [&stagesAtSpawn](LevelProbe& probe, InitStage stage) {
        if (stage != INIT_TREE_BUILT || !probe.name() || std::string(probe.name()) != "levelProbe")
            return;
        ASSERT_NE(templates()->getNodeTemplate("spark")->createObject("spawnedEarly", "level"), nullptr);
        stagesAtSpawn = stagesOf("spark");
    };
    LevelState one;
    enter(one, "test.one");
    LevelProbe::onInit = nullptr;
    // Checked from inside the hook, the early spark had received only stages 1 and 2.
    EXPECT_EQ(stagesAtSpawn, "12");
    EXPECT_EQ(stagesOf("spark"), "1234") << "stages 3 and 4 come with everything else of the level";

    // The journal is emptied so stagesOf sees only the late spark, which gets all four stages at
    // once outside a load.
    journal().clear();
    ASSERT_NE(templates()->getNodeTemplate("spark")->createObject("spawnedLate", "level"), nullptr);
    EXPECT_EQ(stagesOf("spark"), "1234");
}

// Needs the node loader to hand "ref" elements to the template manager.
TEST_F(Scene, ObjectFilesInstantiateTemplates)
{
    tree.write("Proj/levels/one.objects.xml",
        R"(<objects><node name="copy" ref="dup" scale="2 2"><LevelProbe name="extra"/></node></objects>)");
    LevelState one;
    enter(one, "test.one");

    Node* copy = nodes()->getNamedNode("copy");
    ASSERT_NE(copy, nullptr);
    // The global dup at 1 1 wins over the project's 2 2, and the element's own scale of 2 2 is
    // applied on top.
    EXPECT_EQ(copy->position(), glm::vec2(1.0f, 1.0f)) << "the global template";
    EXPECT_EQ(copy->scale(), glm::vec2(2.0f, 2.0f));
    ASSERT_NE(templates()->getLinkInfo(copy), nullptr);
    EXPECT_EQ(templates()->getLinkInfo(copy)->templateBase, templates()->getTemplate("dup"));
}

// Instances of one template each keep what their own element gives; the
// template read again for the next level gives that level's instances its
// new values.
TEST_F(Scene, TemplateInstancesKeepTheirOwnValuesAcrossAReload)
{
    // Reads the float value of a named node's first component. It returns -1 when the node or its
    // components are missing, so a failed lookup fails the expectation without dereferencing null.
    auto probeValue = [](const char* name) {
        Node* node = nodes()->getNamedNode(name);
        EXPECT_NE(node, nullptr) << name;
        if (!node || node->components().empty())
            return -1.0f;
        return static_cast<LevelProbe*>(node->components().front())->value();
    };
    auto position = [](const char* name) {
        Node* node = nodes()->getNamedNode(name);
        // A missing node gives -1 -1, a position that no node in these files has.
        return node ? node->position() : glm::vec2(-1.0f);
    };
    // rock sits at 1 1 with a probe value of 2. Node a overrides its position and value, b takes
    // everything from the template, and c overrides only its rotation.
    tree.write("Proj/project.templates.xml",
        R"(<templates><node templateName="rock" position="1 1"><LevelProbe name="p" value="2"/></node></templates>)");
    tree.write("Proj/levels/one.objects.xml", R"(<objects>
        <node name="a" ref="rock" position="5 5"><LevelProbe name="p" value="7"/></node>
        <node name="b" ref="rock"/>
        <node name="c" ref="rock" rotation="0.5"/>
    </objects>)");
    LevelState one;
    enter(one, "test.one");
    EXPECT_EQ(position("a"), glm::vec2(5.0f, 5.0f));
    EXPECT_EQ(position("b"), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(position("c"), glm::vec2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(probeValue("a"), 7.0f);
    EXPECT_FLOAT_EQ(probeValue("b"), 2.0f);
    EXPECT_FLOAT_EQ(probeValue("c"), 2.0f);
    // Node's Def properties, used to ask which attributes each instance set for itself.
    PropertyBase* nodePosition = Node::defProperty("position");
    PropertyBase* nodeRotation = Node::defProperty("rotation");
    ASSERT_TRUE(nodePosition && nodeRotation);
    EXPECT_TRUE(templates()->checkOverridden(nodes()->getNamedNode("a"), nodePosition));
    EXPECT_FALSE(templates()->checkOverridden(nodes()->getNamedNode("b"), nodePosition));
    EXPECT_FALSE(templates()->checkOverridden(nodes()->getNamedNode("c"), nodePosition));
    EXPECT_TRUE(templates()->checkOverridden(nodes()->getNamedNode("c"), nodeRotation));
    one.onExit();

    // rock changes to 3 3 with value 4 before level two. This time a overrides only its position,
    // so its value falls back to the new 4.
    tree.write("Proj/project.templates.xml",
        R"(<templates><node templateName="rock" position="3 3"><LevelProbe name="p" value="4"/></node></templates>)");
    tree.write("Proj/levels/two.objects.xml", R"(<objects>
        <node name="b" ref="rock"/>
        <node name="a" ref="rock" position="6 6"/>
    </objects>)");
    LevelState two;
    enter(two, "test.two");
    EXPECT_EQ(position("b"), glm::vec2(3.0f, 3.0f));
    EXPECT_EQ(position("a"), glm::vec2(6.0f, 6.0f));
    EXPECT_FLOAT_EQ(probeValue("b"), 4.0f);
    EXPECT_FLOAT_EQ(probeValue("a"), 4.0f) << "level one's override is not remembered";
    EXPECT_FALSE(templates()->checkOverridden(nodes()->getNamedNode("b"), nodePosition));
    EXPECT_TRUE(templates()->checkOverridden(nodes()->getNamedNode("a"), nodePosition));
}

TEST_F(Scene, BadFilesAreLoggedWithTheirNamesAndTheLevelLoadsWhatItCan)
{
    // One fault of each kind is planted: a missing level resources file, an unclosed element in
    // the level config, a truncated envA config, a bad ref with an unknown type and attribute in
    // the objects file, and a misspelled project resource element.
    tree.remove("Proj/levels/one.resources.xml");
    tree.write("Proj/levels/one.config.xml", "<config><fromLevel value='one'></config>");
    tree.write("Proj/environments/envA.config.xml", "<config");
    tree.write("Proj/levels/one.objects.xml", R"(<objects>
        <node name="good"><LevelProbe name="goodProbe"/></node>
        <node name="odd" ref="noSuchTemplate"><NoSuchType speed="1"/><LevelProbe name="p" colour="red"/></node>
    </objects>)");
    tree.write("Proj/project.resources.xml", R"(<resources><texure name="typo"/></resources>)");
    LevelState one({"envA"});
    LogCapture log;
    enter(one, "test.one");

    const std::string resources = tree.project() + "levels/one.resources.xml";
    const std::string config = tree.project() + "levels/one.config.xml";
    const std::string objects = tree.project() + "levels/one.objects.xml";
    EXPECT_TRUE(log.contains("cannot read \"" + resources + "\"")) << log.text();
    EXPECT_TRUE(log.contains("the level loads without \"" + resources + "\"")) << log.text();
    EXPECT_TRUE(log.contains("cannot parse \"" + config + "\"")) << log.text();
    EXPECT_TRUE(log.contains("cannot parse \"" + tree.project() + "environments/envA.config.xml\"")) << log.text();
    // Rows count from the file's first line, so the odd node on the third line is row 3, and all
    // three of its problems are reported on that row.
    EXPECT_TRUE(log.contains("\"" + objects + "\" row 3 <node>: ref=\"noSuchTemplate\" names no node template"))
        << log.text();
    EXPECT_TRUE(log.contains("\"" + objects + "\" row 3 <NoSuchType>: unknown component type")) << log.text();
    EXPECT_TRUE(log.contains("\"" + objects + "\" row 3 <LevelProbe>: attribute \"colour\" names no property"))
        << log.text();
    EXPECT_TRUE(log.contains("project.resources.xml\" row 1: unknown resource element <texure>")) << log.text();

    EXPECT_EQ(scene()->state(), SceneManager::LOADED);
    EXPECT_NE(nodes()->getNamedNode("globalNode"), nullptr);
    EXPECT_NE(nodes()->getNamedNode("good"), nullptr);
    // odd is still created despite its bad ref, its unknown component and its bad attribute.
    ASSERT_NE(nodes()->getNamedNode("odd"), nullptr);
    EXPECT_EQ(stagesOf("goodProbe"), "1234");
    // The global resources still load while the level's own resources file is missing.
    EXPECT_NE(Singleton<TextureManager>::instance()->getIfLoaded(FindFixedSymbol("defaultTexture")), nullptr);
}

// The file checker's lines for each bad file: every one, in file order, the
// attribute problems of an element before its "ref" problem. Attribute
// names that only start like "ref" or "templateName" name no property.
TEST_F(Scene, TheFileCheckerTellsEachProblemOnceInFileOrder)
{
    // The checker looks refs up in the template manager, so this template file is parsed directly
    // under the global scope: spark becomes a node template and probeTemplate a component
    // template.
    tree.write("check/templates.xml", R"(<templates>
        <node templateName="spark"><LevelProbe name="spark"/></node>
        <LevelProbe templateName="probeTemplate" name="fromTemplate"/>
    </templates>)");
    TiXmlDocument templateDocument;
    ASSERT_TRUE(XmlUtils::loadDocument(&templateDocument, (tree.root + "check/templates.xml").c_str()));
    Singleton<TemplateManager>::instance()->parseScene(templateDocument.RootElement()->FirstChildElement(),
        FixedSymbolize("global"));

    // Row 2 has attribute names that only resemble ref and templateName, plus a good ref. Row 3
    // has missing node and component refs, bad attributes and an unknown type. Row 4 nests a good
    // ref and a gone one, row 5 is a loose component and row 6 an unknown element.
    const std::string objects = R"(<objects>
<node name="a" r="1" re="2" refs="3" t="4" templateNames="5" ref="spark" templateName="x"/>
<node ref="missing" colour="red"><LevelProbe ref="missingProbe" rex="1" name="p"/><NoSuchType/></node>
<node ref="spark"><LevelProbe ref="probeTemplate"/><node name="inner" ref="gone"><LevelProbe tint="1"/></node></node>
<LevelProbe name="loose"/>
<thing/>
</objects>)";
    // templateFile and checkRefs go straight to checkElements; lines are the reports expected in
    // order, and their number must equal the returned count.
    struct Case {
        bool templateFile;
        bool checkRefs;
        std::vector<std::string> lines;
    } cases[] = {
        {false, true,
         {"row 2 <node>: node attribute \"r\" names no property",
          "row 2 <node>: node attribute \"re\" names no property",
          "row 2 <node>: node attribute \"refs\" names no property",
          "row 2 <node>: node attribute \"t\" names no property",
          "row 2 <node>: node attribute \"templateNames\" names no property",
          "row 3 <node>: node attribute \"colour\" names no property",
          "row 3 <node>: ref=\"missing\" names no node template",
          "row 3 <LevelProbe>: attribute \"rex\" names no property",
          "row 3 <LevelProbe>: ref=\"missingProbe\" names no component template",
          "row 3 <NoSuchType>: unknown component type",
          "row 4 <node>: ref=\"gone\" names no node template",
          "row 4 <LevelProbe>: attribute \"tint\" names no property",
          "row 5 <LevelProbe>: a component outside a node makes no object",
          "row 6 <thing>: not a node element"}},
        // A template file: no "ref" is looked up, and a top-level element is
        // a component template.
        {true, false,
         {"row 2 <node>: node attribute \"r\" names no property",
          "row 2 <node>: node attribute \"re\" names no property",
          "row 2 <node>: node attribute \"refs\" names no property",
          "row 2 <node>: node attribute \"t\" names no property",
          "row 2 <node>: node attribute \"templateNames\" names no property",
          "row 3 <node>: node attribute \"colour\" names no property",
          "row 3 <LevelProbe>: attribute \"rex\" names no property",
          "row 3 <NoSuchType>: unknown component type",
          "row 4 <LevelProbe>: attribute \"tint\" names no property",
          "row 6 <thing>: unknown component type"}},
    };
    tree.write("check/objects.xml", objects);
    const std::string path = tree.root + "check/objects.xml";
    TiXmlDocument document;
    ASSERT_TRUE(XmlUtils::loadDocument(&document, path.c_str()));
    for (const Case& c : cases) {
        // Each case gets its own capture, so only that pass's lines are compared.
        LogCapture log;
        const unsigned count =
            SceneManager::checkElements(document.RootElement()->FirstChildElement(), path.c_str(), c.templateFile,
                c.checkRefs);
        std::vector<std::string> lines;
        const std::string prefix = "SceneManager: \"" + path + "\" ";
        std::size_t start = 0;
        // Each line is the text after the path prefix up to its newline, and the search resumes
        // past the prefix so every report is collected.
        while ((start = log.text().find(prefix, start)) != std::string::npos) {
            start += prefix.size();
            lines.push_back(log.text().substr(start, log.text().find('\n', start) - start));
        }
        EXPECT_EQ(lines, c.lines) << log.text();
        EXPECT_EQ(count, c.lines.size());
    }
    // These templates were parsed outside any level load, so they are cleared here.
    Singleton<TemplateManager>::instance()->clear();
}

// Siblings of one name: the second of each is said with its file, row and
// parent (roots are siblings across the level's object files), and lookups
// by name or path find the first. Unnamed siblings, and the templates of a
// template file, are no siblings of one name.
TEST_F(Scene, SiblingsOfOneNameAreSaidAndLookupsFindTheFirst)
{
    // An empty resources file keeps the load from logging a missing one, as it does in the
    // bad-files test.
    tree.write("Proj/levels/twins.resources.xml", "<resources/>");
    // Names are compared after trimming, so " wheel " repeats wheel. The two unnamed nodes are not
    // treated as siblings of one name, the two hubs have different parents, and globalNode repeats
    // a root from the global file.
    tree.write("Proj/levels/twins.objects.xml", R"(<objects>
<node name="lamp" position="1 0"/>
<node name="cart">
  <node name="wheel" position="1 0"><node name="hub" position="3 0"/></node>
  <node/>
  <node/>
  <node name=" wheel " position="2 0"><node name="hub" position="4 0"/></node>
  <node name="axle"/>
</node>
<node name="lamp" position="2 0"/>
<node name="globalNode"/>
</objects>)");
    // dup's two children named a are siblings of one name, while pair and pair2 are top-level
    // templates and must not be reported.
    tree.write("Proj/project.templates.xml", R"(<templates>
<node templateName="dup" position="2 2"><node name="a"/><node name="a"/></node>
<node templateName="pair"/><node templateName="pair2"/>
</templates>)");
    LevelState twins;
    LogCapture log;
    enter(twins, "test.twins");
    const std::string objects = tree.root + "Proj/levels/twins.objects.xml";
    const std::string lines[] = {
        "\"" + objects + "\" row 7 <node>: a second node \"wheel\" under \"cart\" (the first at row 4); lookups find "
            "the first",
        "\"" + objects + "\" row 10 <node>: a second root node \"lamp\" (the first at row 2); lookups find the first",
        "\"" + objects + "\" row 11 <node>: a second root node \"globalNode\" (the first at \"" + tree.root +
            "global/levels/objects.xml\" row 1); lookups find the first",
        "\"" + tree.root + "Proj/project.templates.xml\" row 2 <node>: a second node \"a\" under \"dup\" (the first "
            "at row 2); lookups find the first",
    };
    for (const std::string& line : lines)
        EXPECT_TRUE(log.contains("SceneManager: " + line)) << line << "\n" << log.text();
    EXPECT_FALSE(log.contains("\"hub\"")) << "cousins are no siblings:\n" << log.text();
    EXPECT_FALSE(log.contains("\"pair")) << log.text();
    EXPECT_FALSE(log.contains("\"?\"")) << log.text();

    ASSERT_NE(nodes()->getNamedNode("lamp"), nullptr);
    EXPECT_EQ(nodes()->getNamedNode("lamp")->position(), glm::vec2(1.0f, 0.0f));
    ASSERT_NE(nodes()->getNamedNode("cart.wheel"), nullptr);
    EXPECT_EQ(nodes()->getNamedNode("cart.wheel")->position(), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(nodes()->getNamedNode("cart.wheel.hub")->position(), glm::vec2(3.0f, 0.0f));
    Node* cart = nodes()->getNamedNode("cart");
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->getChildBySymbol(FindSymbol("wheel"), false)->position(), glm::vec2(1.0f, 0.0f));
    // The global file's globalNode comes first and keeps its LevelProbe, so the level's bare
    // duplicate is not the one found.
    EXPECT_NE(nodes()->getNamedNode("globalNode")->getComponent<LevelProbe>(), nullptr) << "the global file's";
}

TEST_F(Scene, UnloadingEmptiesTheLevelAndKeepsTheResources)
{
    // Made before the load so that it is connected when levelLoaded fires.
    EventCounter loaded("levelLoaded");
    LevelState one;
    enter(one, "test.one");
    EXPECT_EQ(loaded.count, 1);

    // Connected only after the load, so its count reflects the unload alone. It still reaches 1
    // while the event count drops to 0, so unloadLevel fires before the events are cleared.
    EventCounter unloaded("unloadLevel");
    auto* task = new Task0(&unloaded, &EventCounter::tick);
    // The task is live before onExit, so a live count of zero afterwards shows that the unload
    // removed it.
    Singleton<TaskManager>::instance()->addTask(5.0f, task->handle(), true, false);
    ASSERT_GT(nodes()->count(), 0u);

    one.onExit();
    EXPECT_EQ(unloaded.count, 1);
    EXPECT_EQ(scene()->state(), SceneManager::UNLOADED);
    EXPECT_EQ(nodes()->count(), 0u);
    EXPECT_EQ(templates()->templateCount(), 0u);
    EXPECT_EQ(configuration()->getEntry("fromLevel"), nullptr);
    EXPECT_EQ(events()->eventCount(), 0u);
    EXPECT_EQ(Singleton<TaskManager>::instance()->liveCount(), 0u);
    EXPECT_EQ(FindSymbol("levelNode"), nullptr) << "level symbols are forgotten";
    EXPECT_NE(Singleton<TextureManager>::instance()->getIfLoaded(FindFixedSymbol("shared")), nullptr);

    // A new counter is needed because the unload cleared every event, and the old connection with
    // them.
    EventCounter again("unloadLevel");
    // A second unload with nothing loaded must not emit unloadLevel again.
    scene()->unloadCurrentScene();
    EXPECT_EQ(again.count, 0) << "nothing is left to unload";
}

// A file name that names no file is refused in every kind, with a line
// naming the element, the attribute and the value; the level loads the rest.
TEST_F(Scene, FileNamesThatNameNoFileAreRefusedInEveryKind)
{
    // element is appended to the level resources, name is looked up afterwards, and line is text
    // that the log must contain.
    struct Case {
        const char* element;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"<sound name='quiet' filename=''/>", "quiet", "\"filename\" \"\" names no file"},
        {"<sound name='dir' filename='amb/'/>", "dir", "\"filename\" \"amb/\" names no file"},
        {"<sound name='up' filename='..'/>", "up", "\"filename\" \"..\" names no file"},
        {"<texture name='blank' filename=''/>", "blank", "<texture> row"},
        {"<font name='here' filename='.'/>", "here", "\"filename\" \".\" names no file"},
        {"<shader name='bare' vertexProgram='' fragmentProgram='a.frag'/>", "bare", "\"vertexProgram\" \"\""},
    };
    // The valid shared texture comes first, which shows that one refused element does not stop the
    // rest of its file.
    std::string resources = "<resources><texture name='shared' filename='px.png'/>";
    for (const Case& c : cases)
        resources += c.element;
    tree.write("Proj/levels/one.resources.xml", resources + "</resources>");
    LogCapture log;
    LevelState one;
    enter(one, "test.one");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // Each name is checked against both sounds and textures, so a case need not state its
        // kind.
        EXPECT_EQ(Singleton<SoundManager>::instance()->getIfLoaded(FindFixedSymbol(c.name)), nullptr);
        EXPECT_EQ(Singleton<TextureManager>::instance()->getIfLoaded(FindFixedSymbol(c.name)), nullptr);
    }
    EXPECT_NE(Singleton<TextureManager>::instance()->getIfLoaded(FindFixedSymbol("shared")), nullptr);
}

TEST_F(Scene, ARestrictedResourceLoadReadsOnlyThatKind)
{
    LevelState one;
    // Only levelName is set, with no full enter; the global beep.wav loads while level one's
    // texture shared stays unloaded.
    one.levelName = FixedSymbolize("one");
    scene()->loadResources(&one, "sound");
    EXPECT_NE(Singleton<SoundManager>::instance()->getIfLoaded(FindFixedSymbol("beep.wav")), nullptr);
    EXPECT_EQ(Singleton<TextureManager>::instance()->getIfLoaded(FindFixedSymbol("shared")), nullptr);
}

// The kinds in the order a load processes them, the test's own kind (not in
// the engine's order) last; each element goes to its kind with its scope and
// folder, and each kind processes its requests once, after every file.
TEST_F(Scene, ResourceKindsComeFromTheirListInLoadOrder)
{
    std::vector<std::string> names;
    for (const ResourceKind& kind : ResourceKinds::all())
        names.emplace_back(kind.name);
    const std::vector<std::string> order{"texture", "animation", "font", "sound", "shader", "material", "forcegrid",
                                         "language", "recording"};
    EXPECT_EQ(names, order);

    // The global resources are replaced so a named recording arrives from them. The level file's
    // recording has only a filename, which becomes its name.
    tree.write("global/levels/resources.xml", R"(<resources>
        <texture name="defaultTexture" filename="px.png"/>
        <recording name="fromGlobal"/>
    </resources>)");
    tree.write("Proj/levels/one.resources.xml", R"(<resources><recording filename="own.rec"/></resources>)");
    RecordingKind* recording = Singleton<RecordingKind>::instance();
    // The kind is a singleton shared with earlier tests, so any calls left from their loads are
    // dropped first.
    recording->calls.clear();
    LevelState one;
    enter(one, "test.one");

    // The global request comes before the level's, each folder is its scope's folder plus
    // recorded/, and the single process call follows both requests.
    const std::vector<std::string> expected{
        "request recording fromGlobal global " + tree.global() + "recorded/",
        "request recording own.rec level " + tree.project() + "recorded/",
        "process",
    };
    EXPECT_EQ(recording->calls, expected);
}

} // namespace

// The animation manager: reading animation elements, bundle files and their
// children, unloading and the request cycle, and the sample data's
// animations.
#include "graphics/animation/AnimationManager.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "resources/TempDataRoot.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Symbol helper for the names, scopes and keys given to the manager; several checks below compare
// these names by pointer.
const char* sym(const char* text) { return FixedSymbolize(text); }

// Parses one XML snippet and builds a Def from its root element; the caller owns the result. If
// parsing yields no root, the null element makes createDefFromXml return null, so the pointer is
// empty.
std::unique_ptr<Animation::Def> read(const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    // Streams the snippet so a failed parse names the input that caused it.
    EXPECT_NE(document.RootElement(), nullptr) << xml;
    return std::unique_ptr<Animation::Def>(
        Singleton<AnimationManager>::instance()->createDefFromXml(document.RootElement(), "ignored/"));
}

TEST(AnimationReaderTest, BareElementHasTheDefaults)
{
    auto def = read("<animation name='a'/>");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type, Animation::Transformation);
    EXPECT_EQ(def->frameRate, Animation::FRAMERATE);
    EXPECT_EQ(def->loopAt, -1);
    // lastState defaults to the any symbol, while state stays null.
    EXPECT_EQ(def->lastState, Symbols::any);
    EXPECT_EQ(def->state, nullptr);
    EXPECT_EQ(def->nodeName, nullptr);
    EXPECT_EQ(def->bundle, nullptr);
    EXPECT_EQ(def->scope, nullptr);
    EXPECT_TRUE(def->keyframes.empty());
    // A null element yields null rather than a default Def, and the folder argument may be left
    // out.
    EXPECT_EQ(Singleton<AnimationManager>::instance()->createDefFromXml(nullptr), nullptr);
}

TEST(AnimationReaderTest, Attributes)
{
    // The extra "other" attribute has no field to fill; the read still succeeds.
    auto def = read("<animation frameRate='12.5' loopAt='3' type='Physics' state='fly' lastState='walk' "
                    "nodeName='body.wing' bundle='bird' other='x'/>");
    EXPECT_EQ(def->frameRate, 12.5f);
    EXPECT_EQ(def->loopAt, 3);
    EXPECT_EQ(def->type, Animation::Physics);
    EXPECT_STREQ(def->state, "fly");
    EXPECT_STREQ(def->lastState, "walk");
    EXPECT_STREQ(def->nodeName, "body.wing");
    EXPECT_STREQ(def->bundle, "bird");

    LogCapture log;
    // An unknown type name falls back to Transformation and logs a message quoting the name; "Any"
    // is a valid type of its own.
    EXPECT_EQ(read("<animation type='Wobble'/>")->type, Animation::Transformation);
    EXPECT_TRUE(log.contains("unknown animation type \"Wobble\"")) << log.text();
    EXPECT_EQ(read("<animation type='Any'/>")->type, Animation::Any);
}

TEST(AnimationReaderTest, KeyframesOfEachKind)
{
    // "type" after the other attributes still decides how keyframes read.
    auto transformation = read("<animation><k index='4' position='1 2' rotation='0.5' scale='3 4' shear='9 9' "
                               "target='7'/><k/></animation>");
    // Child elements count as keyframes whatever their tag, so both k elements are read.
    ASSERT_EQ(transformation->keyframes.size(), 2u);
    const auto& t = transformation->keyframes[0];
    EXPECT_EQ(t.index, 4u);
    EXPECT_EQ(t.position(), glm::vec2(1, 2));
    EXPECT_EQ(t.rotation(), 0.5f);
    EXPECT_EQ(t.scale(), glm::vec2(3, 4));
    EXPECT_EQ(t.shear(), glm::vec2(0, 0)) << "no shear attribute";
    EXPECT_EQ(transformation->keyframes[1].scale(), glm::vec2(1, 1)) << "untouched fields keep the default";

    // loopAt and type are given before the keyframes; physics keyframe elements here use the
    // keyframe tag.
    auto physics = read("<animation loopAt='0' type='Physics'>"
                        "<keyframe angle='1' target='2' limits='-0.5 0.75' speed='3' limitEnabled='true'/>"
                        "<keyframe target='2' angle='1' maxMotorTorque='50'/></animation>");
    ASSERT_EQ(physics->keyframes.size(), 2u);
    const auto& p = physics->keyframes[0];
    // angle and target write the same value and the later attribute wins: angle 1 then target 2
    // gives 2, while target 2 then angle 1 gives 1 in the next keyframe.
    EXPECT_EQ(p.target(), 2.0f) << "the later of angle and target";
    EXPECT_EQ(p.lowerLimit(), -0.5f);
    EXPECT_EQ(p.upperLimit(), 0.75f);
    EXPECT_EQ(p.speed(), 3.0f);
    EXPECT_TRUE(p.limitEnabled());
    // No maxMotorTorque attribute, so the physics default of 200 stays.
    EXPECT_EQ(p.maxMotorTorque(), 200.0f);
    EXPECT_EQ(physics->keyframes[1].target(), 1.0f);
    EXPECT_EQ(physics->keyframes[1].maxMotorTorque(), 50.0f);
    EXPECT_FALSE(physics->keyframes[1].limitEnabled());

    // The Any kind reads target the way Physics does and keeps the physics default torque.
    auto any = read("<animation type='Any'><keyframe target='0.25' position='5 5'/></animation>");
    EXPECT_EQ(any->keyframes[0].target(), 0.25f);
    EXPECT_EQ(any->keyframes[0].maxMotorTorque(), 200.0f);

    auto sprite = read("<animation type='Sprite'>"
                       "<keyframe index='1' texture='bird' frame='3' visible='false' useKeyColor='true' "
                       "blendColor='1 0.5 0 1'/>"
                       "<keyframe useBlendColor='true' position='1 1'/></animation>");
    ASSERT_EQ(sprite->keyframes.size(), 2u);
    const auto& s = sprite->keyframes[0];
    EXPECT_STREQ(s.texture(), "bird");
    EXPECT_EQ(s.frame(), 3);
    EXPECT_FALSE(s.visible());
    EXPECT_TRUE(s.useBlendColor());
    // The green of 0.5 is stored as byte 128: 0.5 * 255 = 127.5, rounded up.
    EXPECT_EQ(s.sprite.blendColor[1], 128);
    const auto& bare = sprite->keyframes[1];
    EXPECT_EQ(bare.texture(), nullptr);
    // A sprite keyframe with no attributes keeps no texture, frame -1 and visible true.
    EXPECT_EQ(bare.frame(), -1);
    EXPECT_TRUE(bare.visible());
    EXPECT_FALSE(bare.useBlendColor()) << "the flag is read from useKeyColor only";
}

// Both factors are process-wide values. The manager's setters change what NodeAnimatorFactors
// holds, as the torque check reading NodeAnimatorFactors directly shows.
TEST(AnimationFactorsTest, NodeAnimatorFactors)
{
    EXPECT_EQ(NodeAnimatorFactors::jointSpeedFactor, 10.0f);
    EXPECT_EQ(NodeAnimatorFactors::torqueDampingFactor, 0.1f);
    AnimationManager::setJointSpeedFactor(4.0f);
    AnimationManager::setTorqueDampingFactor(0.5f);
    EXPECT_EQ(AnimationManager::jointSpeedFactor(), 4.0f);
    EXPECT_EQ(NodeAnimatorFactors::torqueDampingFactor, 0.5f);
    // Restores the defaults so later tests see the values checked at the start.
    AnimationManager::setJointSpeedFactor(10.0f);
    AnimationManager::setTorqueDampingFactor(0.1f);
}

// Bundles live in the scope's animation folder of the suite's data folder.
class AnimationManagerTest : public ::testing::Test {
protected:
    // The manager is a singleton that outlives each test, so shutdown followed by init gives every
    // test an empty manager. The project name "Proj" is the folder that the level and project
    // scopes map to.
    void SetUp() override
    {
        System::setProjectName("Proj");
        animations->shutdown();
        animations->init();
        // The global bird bundle has four child elements. The second uses another tag and names a
        // bundle of its own; the first and third produce the same child name.
        root.write("global/animations/bird.xml", R"(<bundle>
            <animation type="Sprite" state="fly" nodeName="body"><keyframe frame="1"/></animation>
            <whatever type="Physics" state="fly" lastState="walk" nodeName="body.wing" bundle="other"/>
            <animation type="Sprite" state="fly" nodeName="body"><keyframe frame="2"/></animation>
            <animation type="Transformation"/>
        </bundle>)");
        // The project's bird bundle holds one child, so scope decides which bird.xml is read.
        root.write("Proj/animations/bird.xml", R"(<bundle><animation type="Sprite" state="land"/></bundle>)");
    }
    void TearDown() override
    {
        // Releases everything still loaded; clearing the project name keeps other suites from
        // seeing "Proj".
        animations->shutdown();
        System::setProjectName(nullptr);
    }

    // Loads synchronously with a Def built from xml and tagged with scope. The Def stays owned
    // here and is destroyed when this helper returns.
    Animation* load(const char* name, const char* xml, const char* scope = "global")
    {
        auto def = read(xml);
        def->scope = sym(scope);
        return animations->load(sym(name), def.get());
    }
    // Queues a request instead of loading; release() hands ownership of the Def to the manager.
    void request(const char* name, const char* xml, const char* scope = "global")
    {
        auto def = read(xml);
        def->scope = sym(scope);
        animations->requestResource(sym(name), def.release());
    }
    // Child names in the parent's order, for comparing whole lists at once.
    std::vector<std::string> names(const Animation* parent) const
    {
        std::vector<std::string> out;
        for (const Animation* child : parent->children)
            out.push_back(child->name);
        return out;
    }

    // The shared temporary data folder that bundle files are written into and that animation
    // folders resolve against.
    const TempDataRoot& root = TempDataRoot::instance();
    AnimationManager* animations = Singleton<AnimationManager>::instance();
};

TEST_F(AnimationManagerTest, FolderOfTheScope)
{
    EXPECT_EQ(AnimationManager::animationFolder(sym("global")), root.path() + "global/animations/");
    // level and project both resolve to the project's own folder.
    EXPECT_EQ(AnimationManager::animationFolder(sym("level")), root.path() + "Proj/animations/");
    EXPECT_EQ(AnimationManager::animationFolder(sym("project")), root.path() + "Proj/animations/");
}

TEST_F(AnimationManagerTest, BundleChildrenAreNamedPersistentAndRegistered)
{
    // The parent's own state does not appear in any child name; only the bundle's elements do.
    Animation* parent = load("birdAnimations", "<animation bundle='bird' state='ignored'/>");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(animations->getIfLoaded(sym("birdAnimations")), parent);
    // Each child name joins bundle, node name, lastState, state and type with dots: bird, body,
    // any, fly and Sprite give bird.body.any.fly.Sprite. The element with the other tag still
    // becomes a child.
    const std::vector<std::string> expected = {
        "bird.body.any.fly.Sprite",
        "bird.body.wing.walk.fly.Physics",
        "bird.body.any.fly.Sprite",
        "bird.any.", // no state: the name ends after the dot before it
    };
    EXPECT_EQ(names(parent), expected);
    for (Animation* child : parent->children) {
        EXPECT_TRUE(child->persistent) << child->name;
        EXPECT_EQ(child->scope, parent->scope);
        EXPECT_TRUE(child->children.empty()) << "a child's own bundle is not followed";
    }
    Animation* first = parent->children[0];
    EXPECT_EQ(first->keyframes.at(0).frame(), 1);
    // The first and third children share a name; the first stays registered, while the third stays
    // only in the parent's list.
    EXPECT_EQ(animations->getIfLoaded(sym("bird.body.any.fly.Sprite")), first) << "the first of a name keeps it";
    EXPECT_EQ(animations->getIfLoaded(sym("bird.body.wing.walk.fly.Physics")), parent->children[1]);
    EXPECT_EQ(animations->getIfLoaded(sym("bird.any.")), parent->children[3]);
    // Four entries: the parent plus three distinct child names, because the duplicate is not
    // registered.
    EXPECT_EQ(animations->resources().size(), 4u) << "parent and three named children";

    // A level-scope parent reads the project's bird.xml and gets its single child.
    Animation* project = load("landing", "<animation bundle='bird'/>", "level");
    ASSERT_EQ(project->children.size(), 1u);
    EXPECT_STREQ(project->children[0]->name, "bird.any.land.Sprite");
}

TEST_F(AnimationManagerTest, MissingBundleStillRegistersTheParent)
{
    LogCapture log;
    // A missing bundle file is logged with its file name, and the parent is still registered with
    // no children.
    Animation* parent = load("lonely", "<animation bundle='nowhere'/>");
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(animations->getIfLoaded(sym("lonely")), parent);
    EXPECT_TRUE(log.contains("nowhere.xml")) << log.text();

    // A file with no root element gives no children and no failure.
    root.write("global/animations/empty.xml", "<?xml version='1.0'?><!-- nothing -->");
    Animation* empty = load("empty", "<animation bundle='empty'/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->children.empty());
}

TEST_F(AnimationManagerTest, UnloadTakesTheChildrenAlong)
{
    Animation* parent = load("birdAnimations", "<animation bundle='bird'/>");
    ASSERT_NE(parent, nullptr);
    load("other", "<animation/>");
    // Unloading the parent also removes its registered children, leaving only "other".
    auto next = animations->unload(sym("birdAnimations"));
    EXPECT_EQ(animations->resources().size(), 1u);
    EXPECT_EQ(animations->getIfLoaded(sym("bird.body.any.fly.Sprite")), nullptr);
    // The returned iterator is either end() or an entry that still looks itself up correctly.
    EXPECT_TRUE(next == animations->end() || animations->getIfLoaded(next->first) == next->second)
        << "the position returned is valid after the children are gone";
}

// Mended: an unknown name is not the default animation, whose children
// would otherwise be unloaded.
TEST_F(AnimationManagerTest, UnloadOfAnUnknownNameLeavesTheDefaultAlone)
{
    Animation* fallback = load("defaultAnimation", "<animation bundle='bird'/>");
    ASSERT_NE(fallback, nullptr);
    // get() falls back to defaultAnimation for a name that is not loaded, whereas getIfLoaded()
    // does not.
    EXPECT_EQ(animations->get(sym("unknown")), fallback);
    EXPECT_TRUE(animations->unload(sym("unknown")) == animations->end());
    EXPECT_EQ(fallback->children.size(), 4u);
    EXPECT_NE(animations->getIfLoaded(sym("bird.body.any.fly.Sprite")), nullptr);
}

// Mended: two parents sharing a bundle each hold their own children; the
// name belongs to the first. Unloading the second must not destroy the
// first's child that is registered under the shared name.
TEST_F(AnimationManagerTest, ParentsSharingABundleKeepTheirOwnChildren)
{
    Animation* first = load("first", "<animation bundle='bird'/>");
    // The second parent gets four children of its own, but the shared names stay registered to the
    // first parent's children.
    Animation* second = load("second", "<animation bundle='bird'/>");
    ASSERT_EQ(second->children.size(), 4u);
    Animation* named = first->children[0];
    EXPECT_EQ(animations->getIfLoaded(sym("bird.body.any.fly.Sprite")), named);
    EXPECT_NE(second->children[0], named);

    animations->unload(sym("second"));
    EXPECT_EQ(animations->getIfLoaded(sym("bird.body.any.fly.Sprite")), named);
    EXPECT_EQ(first->children[0], named);
    EXPECT_EQ(named->keyframes.at(0).frame(), 1) << "still alive";
    // Four entries: the first parent and its three registered children; the second parent and all
    // of its children are gone.
    EXPECT_EQ(animations->resources().size(), 4u);

    // Unloading a child by its own name takes it off its parent's list.
    animations->unload(sym("bird.any."));
    // The unloaded child was the fourth, so the first parent keeps the other three.
    EXPECT_EQ(first->children.size(), 3u);
    // Unloaded everything (the sanitiser checks nothing leaks).
    load("second", "<animation bundle='bird'/>");
    // Removes every parent together with its children.
    animations->unloadAll();
    EXPECT_TRUE(animations->resources().empty());
}

TEST_F(AnimationManagerTest, RequestCycle)
{
    request("birdAnimations", "<animation bundle='bird'/>");
    request("walk", "<animation type='Sprite' frameRate='8'/>");
    // Each queued Def is loaded here, not when it is requested.
    animations->processRequests();
    Animation* walk = animations->getIfLoaded(sym("walk"));
    ASSERT_NE(walk, nullptr);
    // Five entries: birdAnimations, its three named children and walk.
    EXPECT_EQ(animations->resources().size(), 5u);

    // Requested again: rebuilt from the new record, children included.
    request("walk", "<animation type='Physics' frameRate='24'/>");
    // Only walk is requested in this round, so walk is rebuilt from the new record and
    // birdAnimations is unloaded.
    animations->processRequests();
    EXPECT_EQ(animations->getIfLoaded(sym("walk"))->type, Animation::Physics);
    EXPECT_EQ(animations->getIfLoaded(sym("walk"))->frameRate, 24.0f);
    EXPECT_EQ(animations->getIfLoaded(sym("birdAnimations")), nullptr) << "not requested: unloaded";
    EXPECT_EQ(animations->getIfLoaded(sym("bird.any.")), nullptr) << "its persistent children go with it";
    EXPECT_EQ(animations->resources().size(), 1u);

    request("birdAnimations", "<animation bundle='bird'/>");
    animations->processRequests();
    ASSERT_NE(animations->getIfLoaded(sym("birdAnimations")), nullptr);
    // Requesting the same parent in two rounds in a row still leaves four children, with the
    // shared names pointing at the current parent's children.
    request("birdAnimations", "<animation bundle='bird'/>");
    animations->processRequests();
    EXPECT_EQ(animations->getIfLoaded(sym("birdAnimations"))->children.size(), 4u);
    EXPECT_EQ(animations->getIfLoaded(sym("bird.any.")), animations->getIfLoaded(sym("birdAnimations"))->children[3]);
    // Four entries again: the parent and its three named children, with walk dropped because this
    // round did not request it.
    EXPECT_EQ(animations->resources().size(), 4u);
}

// The sample data's animation elements read as their kinds say.
TEST(AnimationSampleDataTest, DefaultAndBirdAnimations)
{
    // VARNEL_SOURCE_DIR points at the source tree, so these checks read the real data files.
    const std::string data = std::string(VARNEL_SOURCE_DIR) + "/data/";
    // Loads the file and returns a Def for the first animation element with the given name
    // attribute, or null when none matches.
    auto element = [&](const std::string& file, const char* name) -> std::unique_ptr<Animation::Def> {
        TiXmlDocument document;
        EXPECT_TRUE(document.LoadFile((data + file).c_str())) << file;
        for (const TiXmlElement* e = document.RootElement()->FirstChildElement("animation"); e;
             e = e->NextSiblingElement("animation"))
            if (e->Attribute("name") && std::string(e->Attribute("name")) == name)
                return std::unique_ptr<Animation::Def>(
                    Singleton<AnimationManager>::instance()->createDefFromXml(e, "unused"));
        return nullptr;
    };
    // Any warning while reading the sample elements would fail the final empty-log check.
    LogCapture log;
    auto fallback = element("global/levels/resources.xml", "defaultAnimation");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->type, Animation::Transformation);
    ASSERT_EQ(fallback->keyframes.size(), 1u);
    EXPECT_EQ(fallback->keyframes[0].scale(), glm::vec2(1, 1));

    auto flap = element("Skylume/project.resources.xml", "birdFlap");
    ASSERT_NE(flap, nullptr);
    EXPECT_EQ(flap->type, Animation::Sprite);
    EXPECT_EQ(flap->frameRate, 12.0f);
    EXPECT_EQ(flap->loopAt, 0);
    ASSERT_EQ(flap->keyframes.size(), 8u);
    EXPECT_STREQ(flap->keyframes[0].texture(), "bird");
    // Keyframe i has index i and frame i for all eight; only the first names the texture.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(flap->keyframes[i].index, static_cast<uint32_t>(i));
        EXPECT_EQ(flap->keyframes[i].frame(), i);
        if (i > 0) {
            EXPECT_EQ(flap->keyframes[i].texture(), nullptr) << "later keyframes leave the texture";
        }
    }
    EXPECT_EQ(log.text(), "");
}

} // namespace

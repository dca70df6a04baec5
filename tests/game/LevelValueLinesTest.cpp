// Values of the game's own components that cannot be used, loaded from a
// level's objects as the game loads them: each gives one line naming the
// component, its node, the property and the value, and the component goes
// on with the fallback the line names. One table per family: teleporters,
// grabbing, creatures, housings, the time of day, and the rest of the
// environment with the head-up display.
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "environment/Daytime.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LevelFlowTriggers.h"

#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/properties/PropertyReferenceManager.h"
#include "core/tasks/TaskManager.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"
#include "support/TaskClock.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// One row of a table. It gives the objects to load, the node and the line that must appear exactly
// once, and either the fallback to read back through a property or a check of what the component
// does instead.
struct Case {
    const char* name;
    // The level's objects.
    const char* objects;
    // The node and the line expected once.
    const char* node;
    const char* line;
    // The value the component goes on with, read back through the property
    // (none when the fallback is not a value).
    const char* type = nullptr;
    const char* property = nullptr;
    // Its size picks the check: one number is read as a float, two as a vec2, and none skips the
    // read.
    std::vector<float> fallback = {};
    // Or what the component does instead, checked on the node.
    bool (*idle)(Node*) = nullptr;
};

// gtest prints a failing parameter by its name only, not the whole row.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Holds a node scene, the property and configuration managers, and a task clock for the components
// that schedule tasks.
class GameValueLine : public NodeFixture, public ::testing::WithParamInterface<Case>, protected TaskClock {
protected:
    GameValueLine()
        : NodeFixture(256)
    {
    }

    void SetUp() override
    {
        // The node fixture is set up first; the managers and the task clock come after it.
        NodeFixture::SetUp();
        Singleton<PropertyReferenceManager>::instance()->init();
        Singleton<ConfigurationManager>::instance()->init();
        startTaskClock(Singleton<TaskManager>::instance(), 64);
    }

    void TearDown() override
    {
        // The scene is cleared before the task clock stops and the managers are emptied. Symbols
        // are cleared last.
        clearScene();
        stopTaskClock(Singleton<TaskManager>::instance());
        Singleton<EventManager>::instance()->clear();
        Singleton<PropertyReferenceManager>::instance()->clear();
        Singleton<ConfigurationManager>::instance()->clear(true);
        ClearSymbols();
    }

    // The objects as a level loads them: each top-level node with its tree,
    // then the level's stages over all of them.
    void load(const char* objects)
    {
        TiXmlDocument document;
        document.Parse(objects);
        // An ASSERT failure here returns only from load; the test's own checks then fail on the
        // missing node.
        ASSERT_NE(document.RootElement(), nullptr) << objects;
        std::vector<Node*> roots;
        for (const TiXmlElement* element = document.RootElement()->FirstChildElement("node"); element;
             element = element->NextSiblingElement("node"))
            roots.push_back(Singleton<NodeManager>::instance()->createFromXml(element, "level"));
        // Every root gets INIT_LEVEL_LOADED before any gets INIT_LEVEL_STARTED. A node can
        // therefore name one later in the file, as gateA names gateB.
        for (InitStage stage : {INIT_LEVEL_LOADED, INIT_LEVEL_STARTED})
            for (Node* root : roots)
                if (root)
                    root->callInit(nullptr, stage);
    }
};

TEST_P(GameValueLine, IsNamedOnceAndTheFallbackIsUsed)
{
    const Case& c = GetParam();
    LogCapture log;
    load(c.objects);
    const std::string text = log.text();
    const std::size_t at = text.find(c.line);
    ASSERT_NE(at, std::string::npos) << "no line \"" << c.line << "\" in:\n" << text;
    // find and rfind agree only when the line appears exactly once.
    EXPECT_EQ(at, text.rfind(c.line)) << "said more than once:\n" << text;

    Node* node = Node::find(c.node);
    ASSERT_NE(node, nullptr) << c.node;
    if (c.fallback.size() == 1) {
        // A sentinel no row uses, so a property that is never written cannot pass by chance.
        float value = -12345.0f;
        // getPropertyValue returns false when the type or property is unknown, which stops the
        // test before the comparison.
        ASSERT_TRUE(node->getPropertyValue(c.type, c.property, &value)) << c.type << "." << c.property;
        // Exact equality: each fallback is an exact constant, not a computed value.
        EXPECT_EQ(value, c.fallback[0]) << c.property;
    } else if (c.fallback.size() == 2) {
        glm::vec2 value{-12345.0f};
        ASSERT_TRUE(node->getPropertyValue(c.type, c.property, &value)) << c.type << "." << c.property;
        EXPECT_EQ(value.x, c.fallback[0]) << c.property;
        EXPECT_EQ(value.y, c.fallback[1]) << c.property;
    }
    if (c.idle)
        EXPECT_TRUE(c.idle(node)) << "the component does not stay idle";
}

// gtest takes the row's own name as the test's name.
std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

bool teleporterIdle(Node* node) { return node->getComponent<VarnelGames::Teleporter>()->idle(); }
// The point from the XML, (3, 4), is in use, and the teleporter is not idle.
bool teleporterUsesItsPoint(Node* node)
{
    const auto* teleporter = node->getComponent<VarnelGames::Teleporter>();
    return !teleporter->idle() && teleporter->settings().destination == glm::vec2(3.0f, 4.0f);
}

// A destination that is the node itself, or that leads back through a ring of two or three, leaves
// the teleporter idle. A name that finds no node falls back to the point, and a point that is not
// finite falls back to (0, 0).
const Case teleporters[] = {
    {"DestinationIsItsOwnNode",
     R"(<objects><node name="gate" position="5 5"><Teleporter destinationNode="gate"/></node></objects>)", "gate",
     "Teleporter on node gate: \"destinationNode\" \"gate\" is the teleporter's own node; it moves nothing", nullptr,
     nullptr, {}, teleporterIdle},
    {"TwoLeadToEachOther",
     R"(<objects><node name="gateA" position="-5 5"><Teleporter destinationNode="gateB"/></node>
                 <node name="gateB" position="5 5"><Teleporter destinationNode="gateA"/></node></objects>)",
     "gateB",
     "Teleporter on node gateB: \"destinationNode\" \"gateA\" leads back to this teleporter through \"gateB\"; it "
     "moves nothing",
     nullptr, nullptr, {}, teleporterIdle},
    {"ThreeInARing",
     R"(<objects><node name="a"><Teleporter destinationNode="b"/></node>
                 <node name="b" position="9 0"><Teleporter destinationNode="c"/></node>
                 <node name="c" position="0 9"><Teleporter destinationNode="a"/></node></objects>)",
     "a",
     "Teleporter on node a: \"destinationNode\" \"b\" leads back to this teleporter through \"a\"; it moves nothing",
     nullptr, nullptr, {}, teleporterIdle},
    {"DestinationNamesNoNode",
     R"(<objects><node name="gate"><Teleporter destinationNode="nowhere" destination="3 4"/></node></objects>)", "gate",
     "Teleporter on node gate: \"destinationNode\" \"nowhere\" names no node; the point \"destination\" (3, 4) is used",
     nullptr, nullptr, {}, teleporterUsesItsPoint},
    {"DestinationPointNotFinite",
     R"(<objects><node name="gate"><Teleporter destination="nan 4"/></node></objects>)", "gate",
     "Teleporter on node gate: \"destination\" (nan, 4) is not finite; (0, 0) is used", "Teleporter", "destination",
     {0.0f, 0.0f}},
};
INSTANTIATE_TEST_SUITE_P(Teleporters, GameValueLine, ::testing::ValuesIn(teleporters), caseName);

// Rows that end after the line have no fallback and no idle check, so only the single line is
// checked for them.
const Case grabbing[] = {
    {"GrabberExpansionTimeNegative", R"(<objects><node name="claw"><Grabber expansionTime="-1"/></node></objects>)",
     "claw", "Grabber on node claw: \"expansionTime\" -1 is below its minimum 0; 0 is used", "Grabber",
     "expansionTime", {0.0f}},
    {"GrabberDropImpactForceNotFinite",
     R"(<objects><node name="claw"><Grabber dropImpactForce="inf"/></node></objects>)", "claw",
     "Grabber on node claw: \"dropImpactForce\" inf is not finite; 100 is used", "Grabber", "dropImpactForce",
     {100.0f}},
    {"GrabableDampingRangeSwapped",
     R"(<objects><node name="stone"><Grabable dampingRange="3 0.5"/></node></objects>)", "stone",
     "Grabable on node stone: \"dampingRange\" (3, 0.5) has its ends swapped; (0.5, 3) is used", "Grabable",
     "dampingRange", {0.5f, 3.0f}},
    {"GrabableTimeOutNegative", R"(<objects><node name="stone"><Grabable timeOut="-2"/></node></objects>)", "stone",
     "Grabable on node stone: \"timeOut\" -2 is below its minimum 0; 0 is used", "Grabable", "timeOut", {0.0f}},
    {"FlailWaitNegative",
     R"(<objects><node name="flail"><FlailController waitDurationInterval="-5 10"/></node></objects>)", "flail",
     "FlailController on node flail: \"waitDurationInterval\" (-5, 10) is below its minimum 0; (0, 10) is used",
     "FlailController", "waitDurationInterval", {0.0f, 10.0f}},
    {"ResetTimeoutNotFinite", R"(<objects><node name="shard"><ResetPosition timeout="nan"/></node></objects>)",
     "shard", "ResetPosition on node shard: \"timeout\" nan is not finite; 10 is used", "ResetPosition", "timeout",
     {10.0f}},
    {"CrushableMinImpactNegative", R"(<objects><node name="rock"><Crushable minImpact="-4"/></node></objects>)",
     "rock", "Crushable on node rock: \"minImpact\" -4 is below its minimum 0; 0 is used", "Crushable", "minImpact",
     {0.0f}},
    {"ThrowerTorqueNotFinite", R"(<objects><node name="bird"><ShardThrower throwTorque="-inf"/></node></objects>)",
     "bird", "ShardThrower on node bird: \"throwTorque\" -inf is not finite; 100 is used", "ShardThrower",
     "throwTorque", {100.0f}},
    {"DropZoneTimeNegative", R"(<objects><node name="pedestal"><ShardDropZone timeToFinish="-1"/></node></objects>)",
     "pedestal", "ShardDropZone on node pedestal: \"timeToFinish\" -1 is below its minimum 0; 0 is used"},
    {"BeaconSuckerTimeoutNotFinite",
     R"(<objects><node name="bird"><BeaconSucker suckTimeout="nan"/></node></objects>)", "bird",
     "BeaconSucker on node bird: \"suckTimeout\" nan is not finite; 1 is used"},
};
INSTANTIATE_TEST_SUITE_P(Grabbing, GameValueLine, ::testing::ValuesIn(grabbing), caseName);

// A grabber handed a part of itself (its node, a node below it, a node of one
// of its joints) refuses it, once said.
TEST_F(GameValueLine, AGrabberDoesNotHoldItsOwnParts)
{
    load(R"(<objects><node name="claw"><Grabber/><node name="finger"><Grabable/></node></node></objects>)");
    auto* grabber = Node::find("claw")->getComponent<VarnelGames::Grabber>();
    // A child node is found by its parent's name, a dot and its own name.
    auto* finger = Node::find("claw.finger")->getComponent<VarnelGames::Grabable>();
    ASSERT_TRUE(grabber && finger);
    LogCapture log;
    grabber->grabTarget(finger, {0.0f, 0.0f}, false);
    // Grabbing twice must still give exactly one line.
    grabber->grabTarget(finger, {0.0f, 0.0f}, false);
    EXPECT_FALSE(grabber->hasTarget());
    const std::string line =
        "Grabber on node claw: \"claw.finger\" is one of the grabber's own parts; it is not grabbed";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find(line), log.text().rfind(line)) << "said once";
}

// Idle here means the chasing component is not active.
bool catchTargetIdle(Node* node) { return !node->getComponent<VarnelGames::CatchTarget>()->active(); }

// Some expected lines stop after "is not finite;". Since the log is searched for a substring, the
// fallback text is not checked for those rows.
const Case creatures[] = {
    {"WaitingDistanceNotFinite",
     R"(<objects><node name="tailBird"><FlyToPosition waitingDistance="nan"/></node></objects>)", "tailBird",
     "FlyToPosition on node tailBird: \"waitingDistance\" nan is not finite; 0 is used", "FlyToPosition",
     "waitingDistance", {0.0f}},
    {"SpeedFactorNegative", R"(<objects><node name="tailBird"><FlyToPosition speedFactor="-2"/></node></objects>)",
     "tailBird", "FlyToPosition on node tailBird: \"speedFactor\" -2 is below its minimum 0; 0 is used",
     "FlyToPosition", "speedFactor", {0.0f}},
    {"FlightTargetNotFinite", R"(<objects><node name="tailBird"><FlyToPosition target="inf 0"/></node></objects>)",
     "tailBird", "FlyToPosition on node tailBird: \"target\" (inf, 0) is not finite; (0, 0) is used",
     "FlyToPosition", "target", {0.0f, 0.0f}},
    {"ChasesItself", R"(<objects><node name="hawk"><CatchTarget target="hawk"/></node></objects>)", "hawk",
     "CatchTarget on node hawk: \"target\" \"hawk\" is the creature's own node; nothing is chased", nullptr, nullptr,
     {}, catchTargetIdle},
    {"ChasesNoNode", R"(<objects><node name="hawk"><CatchTarget target="ghost"/></node></objects>)", "hawk",
     "CatchTarget on node hawk: \"target\" \"ghost\" names no node; nothing is chased", nullptr, nullptr, {},
     catchTargetIdle},
    {"MoodIntervalZero", R"(<objects><node name="hawk"><CatchTarget moodIntervalTime="0"/></node></objects>)", "hawk",
     "CatchTarget on node hawk: \"moodIntervalTime\" 0 is not a positive time; 0.5 is used", "CatchTarget",
     "moodIntervalTime", {0.5f}},
    {"GrabsItself", R"(<objects><node name="eagle"><TargetGrabber targetNodeName="eagle"/></node></objects>)", "eagle",
     "TargetGrabber on node eagle: \"targetNodeName\" \"eagle\" is the creature's own node; nothing is chased"},
    {"GrabsNoNode", R"(<objects><node name="eagle"><TargetGrabber targetNodeName="ghost"/></node></objects>)", "eagle",
     "TargetGrabber on node eagle: \"targetNodeName\" \"ghost\" names no node; nothing is chased"},
    {"FleesFromItself", R"(<objects><node name="daw"><Flee foeName="daw"/></node></objects>)", "daw",
     "Flee on node daw: \"foeName\" \"daw\" is the creature's own node; the creature does not flee"},
    {"WanderRangeSwapped",
     R"(<objects><node name="swallow"><RandomFlight curveAngleRange="90 -90"/></node></objects>)", "swallow",
     "RandomFlight on node swallow: \"curveAngleRange\" (90, -90) has its ends swapped; (-90, 90) is used",
     "RandomFlight", "curveAngleRange", {-90.0f, 90.0f}},
    {"WalkSpeedNegative", R"(<objects><node name="fox"><MammalMovement walkSpeed="-3"/></node></objects>)", "fox",
     "MammalMovement on node fox: \"walkSpeed\" -3 is below its minimum 0; 0 is used", "MammalMovement", "walkSpeed",
     {0.0f}},
    {"FinPauseNotFinite", R"(<objects><node name="perch"><FishMovement finPause="1 nan"/></node></objects>)", "perch",
     "FishMovement on node perch: \"finPause\" (1, nan) is not finite;"},
    {"RamWarningNegative", R"(<objects><node name="ram"><Ram warningDuration="-1"/></node></objects>)", "ram",
     "Ram on node ram: \"warningDuration\" -1 is below its minimum 0; 0 is used"},
    {"KeepAwayRadiusNotFinite",
     R"(<objects><node name="magpies"><HoeschnController passRadius="nan"/></node></objects>)", "magpies",
     "HoeschnController on node magpies: \"passRadius\" nan is not finite;"},
};
INSTANTIATE_TEST_SUITE_P(Creatures, GameValueLine, ::testing::ValuesIn(creatures), caseName);

// The first row names no value: a housing with no dweller is itself the fault. The second is
// checked on the dweller's node, "crow".
const Case housings[] = {
    {"NobodyDwellsThere", R"(<objects><node name="nest"><Housing/></node></objects>)", "nest",
     "Housing on node nest: no creature dwells here (no Dweller names the housing, no Spawner on the node makes one); "
     "its intruders alarm nobody"},
    {"DwellerNamesNoHousing",
     R"(<objects><node name="nest"><Housing/></node><node name="crow"><Dweller housingName="nets"/></node></objects>)",
     "crow", "Dweller on node crow: \"housingName\" \"nets\" names no node with a Housing; the creature has no home"},
};
INSTANTIATE_TEST_SUITE_P(Housings, GameValueLine, ::testing::ValuesIn(housings), caseName);

// A negative day length is refused with its own wording and falls back to 200.
const Case timeOfDay[] = {
    {"HourNotFinite", R"(<objects><node name="daytime"><Daytime daytime="nan"/></node></objects>)", "daytime",
     "Daytime on node daytime: \"daytime\" nan is not finite; 12 is used", "Daytime", "daytime", {12.0f}},
    {"DayOfNegativeLength",
     R"(<objects><node name="daytime"><Daytime cycle="true" cycleDuration="-60"/></node></objects>)", "daytime",
     "Daytime on node daytime: \"cycleDuration\" -60 is not a length of day; 200 is used", "Daytime", "cycleDuration",
     {200.0f}},
    {"FadeDurationNegative", R"(<objects><node name="daytime"><Daytime fadeDuration="-1"/></node></objects>)",
     "daytime", "Daytime on node daytime: \"fadeDuration\" -1 is below its minimum 0; 0 is used", "Daytime",
     "fadeDuration", {0.0f}},
    {"RangeSwapped", R"(<objects><node name="daytime"><Daytime daytimeRange="20 6"/></node></objects>)", "daytime",
     "Daytime on node daytime: \"daytimeRange\" (20, 6) has its ends swapped; (6, 20) is used", "Daytime",
     "daytimeRange", {6.0f, 20.0f}},
};
INSTANTIATE_TEST_SUITE_P(TimeOfDay, GameValueLine, ::testing::ValuesIn(timeOfDay), caseName);

// The camera offset (0, nan) gives the whole pair (0, 10), not just a fixed y.
const Case environment[] = {
    {"CameraOffsetNotFinite", R"(<objects><node name="sun"><CameraFollower offset="0 nan"/></node></objects>)", "sun",
     "CameraFollower on node sun: \"offset\" (0, nan) is not finite; (0, 10) is used", "CameraFollower", "offset",
     {0.0f, 10.0f}},
    {"BreakingStrengthNegative",
     R"(<objects><node name="branch"><DestroyedByCollision collisionStrength="-5"/></node></objects>)", "branch",
     "DestroyedByCollision on node branch: \"collisionStrength\" -5 is below its minimum 0; 0 is used",
     "DestroyedByCollision", "collisionStrength", {0.0f}},
    {"WindSoundRangeSwapped",
     R"(<objects><node name="bird"><WindSound flightVelocityRange="100 5"/></node></objects>)", "bird",
     "WindSound on node bird: \"flightVelocityRange\" (100, 5) has its ends swapped; (5, 100) is used", "WindSound",
     "flightVelocityRange", {5.0f, 100.0f}},
    {"IntruderVelocityNotFinite",
     R"(<objects><node name="pool"><VisualizeIntruderPosition minVelocity="inf"/></node></objects>)", "pool",
     "VisualizeIntruderPosition on node pool: \"minVelocity\" inf is not finite; 5 is used",
     "VisualizeIntruderPosition", "minVelocity", {5.0f}},
    {"PromptPauseNegative", R"(<objects><node name="prompt"><FlapButtonHUD pauseDuration="-1"/></node></objects>)",
     "prompt", "FlapButtonHUD on node prompt: \"pauseDuration\" -1 is below its minimum 0; 0 is used",
     "FlapButtonHUD", "pauseDuration", {0.0f}},
    {"RingRadiusNegative", R"(<objects><node name="ring"><ShardProgressCircle radius="-3"/></node></objects>)",
     "ring", "ShardProgressCircle on node ring: \"radius\" -3 is below its minimum 0; 0 is used",
     "ShardProgressCircle", "radius", {0.0f}},
};
INSTANTIATE_TEST_SUITE_P(Environment, GameValueLine, ::testing::ValuesIn(environment), caseName);

// Values set while the level runs (by events, by the creature's other
// parts, frame after frame) are refused as at load, and said once.
TEST_F(GameValueLine, RunTimeValuesAreRefusedAndSaidOnce)
{
    load(R"(<objects>
        <node name="gate"><Teleporter destinationNode="landing"/></node>
        <node name="landing" position="5 5"/>
        <node name="tailBird"><FlyToPosition target="3 4"/></node>
        <node name="hawk"><CatchTarget target="landing"/></node>
        <node name="daytime"><Daytime daytime="6"/></node>
    </objects>)");
    // Logging is captured only after the load, so every line counted here comes from the values
    // set below.
    LogCapture log;
    auto* teleporter = Node::find("gate")->getComponent<VarnelGames::Teleporter>();
    // setProperty reports success even though the value is refused; the teleporter stays idle.
    EXPECT_TRUE(Node::find("gate")->setProperty("Teleporter", "destinationNode", Symbolize("gate")));
    EXPECT_TRUE(teleporter->idle());
    auto* flight = Node::find("tailBird")->getComponent<VarnelGames::FlyToPosition>();
    // The same bad target arrives three times, as over three frames, yet the line must be said
    // once.
    for (int frame = 0; frame < 3; ++frame)
        flight->setTarget({NAN, 1.0f});
    // A refused run-time target keeps the previous one, (3, 4), instead of taking a load-time
    // fallback.
    EXPECT_EQ(flight->target(), glm::vec2(3.0f, 4.0f));
    // A number an action sets is held to its row's bound as the level's is.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(Node::find("tailBird")->setProperty("FlyToPosition", "speedFactor", -2.0f));
    // A speed factor set by an action is held to the same minimum as one loaded from the level.
    EXPECT_EQ(flight->speedFactor(), 0.0f);
    EXPECT_TRUE(Node::find("hawk")->setProperty("CatchTarget", "target", Symbolize("hawk")));
    EXPECT_FALSE(Node::find("hawk")->getComponent<VarnelGames::CatchTarget>()->active());
    auto* daytime = Node::find("daytime")->getComponent<VarnelGames::Daytime>();
    for (int frame = 0; frame < 3; ++frame)
        daytime->setDaytime(INFINITY);
    // The hour keeps its earlier value, 6.
    EXPECT_EQ(daytime->daytime(), 6.0f);

    for (const char* line :
         {"Teleporter on node gate: \"destinationNode\" \"gate\" is the teleporter's own node; it moves nothing",
          "FlyToPosition on node tailBird: \"target\" (nan, 1) is not finite; the target stays (3, 4)",
          "FlyToPosition on node tailBird: \"speedFactor\" -2 is below its minimum 0; 0 is used",
          "CatchTarget on node hawk: \"target\" \"hawk\" is the creature's own node; nothing is chased",
          "Daytime on node daytime: \"daytime\" inf is not finite; the hour stays 6"}) {
        const std::string& text = log.text();
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        EXPECT_EQ(text.find(line), text.rfind(line)) << "said more than once: " << line;
    }
}

// Good values give no line at all.
TEST_F(GameValueLine, GoodValuesAreNotNamed)
{
    // Logging starts before the load, so any line from loading these values counts.
    LogCapture log;
    load(R"(<objects>
        <node name="gateA" position="-5 5"><Teleporter destinationNode="landing"/></node>
        <node name="landing" position="5 5"/>
        <node name="tailBird"><FlyToPosition waitingDistance="8" speedFactor="1.5" target="3 4"/></node>
        <node name="hawk"><CatchTarget target="landing" moodIntervalTime="0.3" intelligenceRange="0.2 0.8"/></node>
        <node name="daytime"><Daytime daytime="6" daytimeRange="4 12" cycleDuration="60" fadeDuration="2"/></node>
        <node name="stone"><Grabable dampingRange="0.1 3" timeOut="0.5"/></node>
        <node name="nest"><Housing/></node>
        <node name="crow"><Dweller housingName="nest"/></node>
    </objects>)");
    // Phrases taken from the lines of every table, so a line from any family would be caught.
    for (const char* said : {"is not finite", "below its minimum", "ends swapped", "names no", "own node",
                             "leads back", "dwells", "not a positive", "not a length"})
        EXPECT_EQ(log.text().find(said), std::string::npos) << said << ":\n" << log.text();
}

} // namespace

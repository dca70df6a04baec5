// The game's components check the values a level gives them where they
// enter (the door every value from data passes, by the bounds of their
// rows): one table per family of what a modder's edit could put in, each
// row a component as a level writes it, the line it must log and the value
// it goes on with.
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentManager.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// One row of a table: the component as a level writes it, the message its load must log, and the
// property read back afterwards to see which value was kept.
struct Case {
    // A single element whose tag is looked up as a registered component name and whose attributes
    // are the values under test.
    const char* xml;
    // The whole message after the logger's own prefix.
    const char* line;
    // The property's name as getProperty knows it; if the component has none, the row stops the
    // whole table.
    const char* property;
    // The value's text after the load.
    const char* kept;
};

// The numbers of a value's text ("0.1 0.5", "3.0").
std::vector<float> numbers(const std::string& text)
{
    std::vector<float> out;
    const char* p = text.c_str();
    // strtof skips leading whitespace and sets end just past the number it read, so "0.1 0.5"
    // yields 0.1, then 0.5, and then end equals p at the string's end. Parsing stops at the first
    // text that is not a number, so "(0.1, 0.5)" would yield nothing.
    for (char* end = nullptr;; p = end) {
        const float v = std::strtof(p, &end);
        if (end == p)
            break;
        out.push_back(v);
    }
    return out;
}

// Each load makes a fresh node through NodeFixture, so rows of one table do not share a component.
class LevelValues : public NodeFixture {
protected:
    // The element's component on a new node, loaded as a level loads it.
    Component* load(const char* xml, const char* nodeName)
    {
        // TinyXML parses the row's text; an empty or malformed row leaves no root element and is
        // reported as a failure.
        TiXmlDocument document;
        document.Parse(xml);
        const TiXmlElement* element = document.RootElement();
        if (!element) {
            ADD_FAILURE() << "not an element: " << xml;
            return nullptr;
        }
        // An unknown tag gives a null info, which the short-circuit below turns into a "no
        // component" failure instead of a call on null.
        ComponentInfo* info = Singleton<ComponentManager>::instance()->getInfoSafe(Symbol::findFixed(element->Value()));
        Node* node = make(nodeName);
        Component* component = info && node ? node->addComponent(info->id, nullptr) : nullptr;
        // ADD_FAILURE with an early return, rather than an assertion, lets run skip just this row
        // and go on with the rest.
        if (!component) {
            ADD_FAILURE() << "no component for " << xml;
            return nullptr;
        }
        // Every attribute is applied here; run checks the log right after this call, so each row's
        // line must be written during the load.
        component->loadFromXml(element);
        return component;
    }

    void run(const Case* cases, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.xml);
            // A distinct name per row ("n0", "n1", ...) keeps the nodes apart and appears in the
            // expected message.
            const std::string name = "n" + std::to_string(i);
            // Opened before the load and closed at the end of the iteration, so only this row's
            // output is searched.
            LogCapture log;
            Component* component = load(c.xml, name.c_str());
            if (!component)
                continue;
            // For example, the first Bird row expects "BirdDashMovement on node n0:
            // \"buildupTimeScale\" 0 is not above 0; 0.1 is used", with or without " (row 1)".
            const std::string expected = std::string(component->info->name) + " on node " + name + ": " + c.line;
            // A value read from the element names its row; a check across
            // two values made once both are applied names none.
            EXPECT_TRUE(log.contains(expected + " (row 1)\n") || log.contains(expected + "\n"))
                << "expected: " << expected << "\nlogged:\n" << log.text();
            // One line for the one fault.
            EXPECT_EQ(log.text().find(expected), log.text().rfind(expected)) << log.text();
            // ASSERT_NE returns from run, so a missing property also skips every later row.
            PropertyBase* property = component->getProperty(c.property);
            ASSERT_NE(property, nullptr) << c.property;
            std::string kept;
            property->getString(component, kept);
            // Comparing parsed numbers rather than text means getString's number formatting, such
            // as trailing zeros, cannot fail a row.
            EXPECT_EQ(numbers(kept), numbers(c.kept)) << c.property << " is " << kept;
        }
    }

    // N is deduced from the array, so each test passes its table alone.
    template <std::size_t N>
    void run(const Case (&cases)[N])
    {
        run(cases, N);
    }
};

TEST_F(LevelValues, Bird)
{
    // Rows cover the four faults the loader reports for single values: not above 0, not finite,
    // below the minimum, and a range with its ends swapped.
    const Case cases[] = {
        {R"(<BirdDashMovement buildupTimeScale="0"/>)", "\"buildupTimeScale\" 0 is not above 0; 0.1 is used",
         "buildupTimeScale", "0.1"},
        {R"(<BirdDashMovement buildupTimeScale="-2"/>)", "\"buildupTimeScale\" -2 is not above 0; 0.1 is used",
         "buildupTimeScale", "0.1"},
        {R"(<BirdDashMovement maxDistance="nan"/>)", "\"maxDistance\" nan is not finite; 10 is used", "maxDistance",
         "10"},
        {R"(<BirdDashMovement buildupDuration="-1"/>)", "\"buildupDuration\" -1 is below its minimum 0; 0 is used",
         "buildupDuration", "0"},
        {R"(<BirdFlyingMovement maxVelocity="-4"/>)", "\"maxVelocity\" -4 is below its minimum 0; 0 is used",
         "maxVelocity", "0"},
        {R"(<BirdFlyingMovement timeToFullspeed="0"/>)", "\"timeToFullspeed\" 0 is not above 0; 3 is used",
         "timeToFullspeed", "3"},
        {R"(<BirdFlyingMovement flapDurationRange="0.5 0.1"/>)",
         "\"flapDurationRange\" (0.5, 0.1) has its ends swapped; (0.1, 0.5) is used", "flapDurationRange",
         "0.1 0.5"},
        {R"(<BirdFlyingMovement impulse="inf"/>)", "\"impulse\" inf is not finite; 70 is used", "impulse", "70"},
        {R"(<BirdFoldMovement maxSpeed="-30"/>)", "\"maxSpeed\" -30 is below its minimum 0; 0 is used", "maxSpeed",
         "0"},
        {R"(<BirdCollision crashThreshold="nan"/>)", "\"crashThreshold\" nan is not finite; 10 is used",
         "crashThreshold",
         "10"},
        {R"(<Pilot direction="nan 1"/>)", "\"direction\" (nan, 1) is not finite; (0.0001, 0) is used",
         "direction", "0.0001 0"},
    };
    run(cases);
}

TEST_F(LevelValues, Particles)
{
    // The emissionRate row also sets lifetime, but only the emissionRate line and value are
    // checked.
    const Case cases[] = {
        {R"(<ParticleSystem lifetime="-2"/>)", "\"lifetime\" -2 is below its minimum 0; 0 is used", "lifetime", "0"},
        {R"(<ParticleSystem emissionRate="-50" lifetime="1"/>)",
         "\"emissionRate\" -50 is below its minimum 0; 0 is used", "emissionRate", "0"},
        {R"(<ParticleSystem scale="inf 1"/>)", "\"scale\" (inf, 1) is not finite; (1, 1) is used", "scale", "1 1"},
        {R"(<ParticleSystem angleRange="-30"/>)", "\"angleRange\" -30 is below its minimum 0; 0 is used",
         "angleRange", "0"},
    };
    run(cases);
}

TEST_F(LevelValues, Wind)
{
    // A non-finite pair is replaced as a whole: (nan, 2) becomes (0, 0). A pair below its minimum
    // is clamped only at the end that is low: (-2, 4) becomes (0, 4).
    const Case cases[] = {
        {R"(<LocalWindGust blowDuration="3 1"/>)", "\"blowDuration\" (3, 1) has its ends swapped; (1, 3) is used",
         "blowDuration", "1 3"},
        {R"(<LocalWindGust blowPause="-2 4"/>)", "\"blowPause\" (-2, 4) is below its minimum 0; (0, 4) is used",
         "blowPause", "0 4"},
        {R"(<LocalWindGust blowForce="nan 2"/>)", "\"blowForce\" (nan, 2) is not finite; (0, 0) is used", "blowForce",
         "0 0"},
        {R"(<WindBooster decayDuration="-1"/>)", "\"decayDuration\" -1 is below its minimum 0; 0 is used",
         "decayDuration", "0"},
        {R"(<Twister distanceRange="30 10"/>)", "\"distanceRange\" (30, 10) has its ends swapped; (10, 30) is used",
         "distanceRange", "10 30"},
        {R"(<ForceGridWindMovement jumpTime="-3"/>)", "\"jumpTime\" -3 is below its minimum 0; 0 is used",
         "jumpTime", "0"},
        {R"(<WindFollowerManager jumpTimeRange="4 2"/>)",
         "\"jumpTimeRange\" (4, 2) has its ends swapped; (2, 4) is used", "jumpTimeRange", "2 4"},
        {R"(<SlowDownIntruder maxSpeed="-5"/>)", "\"maxSpeed\" -5 is below its minimum 0; 0 is used", "maxSpeed",
         "0"},
    };
    run(cases);

    // A follower told to land in a node that is not there, or in its own.
    const char* const references[][3] = {
        {R"(<ForceGridWindMovement spawnInsideNodeName="nowhere"/>)", "follower0",
         "\"spawnInsideNodeName\" \"nowhere\" names no node; the follower lands round its camera"},
        {R"(<ForceGridWindMovement spawnInsideNodeName="follower1"/>)", "follower1",
         "\"spawnInsideNodeName\" \"follower1\" is its own node; the follower lands round its camera"},
    };
    // Each entry holds the element, the node name, and the expected message. The second entry's
    // reference equals its own node name, "follower1".
    for (const auto& reference : references) {
        SCOPED_TRACE(reference[0]);
        LogCapture log;
        Component* follower = load(reference[0], reference[1]);
        ASSERT_NE(follower, nullptr);
        // The two init phases run in the order a level uses. The reference is checked only after
        // both, so its line may come from either phase.
        follower->init(nullptr, INIT_TREE_BUILT);
        follower->init(nullptr, INIT_LEVEL_LOADED);
        // This check only needs the line to be present; unlike run, it accepts a repeat and
        // ignores the row suffix.
        const std::string line = std::string("ForceGridWindMovement on node ") + reference[1] + ": " + reference[2];
        EXPECT_TRUE(log.contains(line)) << log.text();
    }
}

TEST_F(LevelValues, Fire)
{
    // As with the Wind pairs, a non-finite range is replaced whole: (nan, 1) becomes (40, 80), not
    // just its first end.
    const Case cases[] = {
        {R"(<Burnable burningDuration="-4"/>)", "\"burningDuration\" -4 is below its minimum 0; 0 is used",
         "burningDuration", "0"},
        {R"(<IntervalIgnite timeTillIgnitionRange="5 1"/>)",
         "\"timeTillIgnitionRange\" (5, 1) has its ends swapped; (1, 5) is used", "timeTillIgnitionRange", "1 5"},
        {R"(<IntervalIgnite timeTillReignitionRange="nan 1"/>)",
         "\"timeTillReignitionRange\" (nan, 1) is not finite; (40, 80) is used",
         "timeTillReignitionRange", "40 80"},
        {R"(<Extinguisher extinguishSpeed="-1"/>)", "\"extinguishSpeed\" -1 is below its minimum 0; 0 is used",
         "extinguishSpeed", "0"},
        {R"(<Fireshy fireDistance="inf"/>)", "\"fireDistance\" inf is not finite; 30 is used", "fireDistance", "30"},
    };
    run(cases);
}

TEST_F(LevelValues, Life)
{
    // The LightningArea row is the one check across two values. It is logged without " (row 1)",
    // and minAngle goes from 40 to -40 because the two angles are swapped.
    const Case cases[] = {
        {R"(<Health healthMax="-5"/>)", "\"healthMax\" -5 is below its minimum 0; 0 is used", "healthMax", "0"},
        {R"(<Health health="-1"/>)", "\"health\" -1 is below its minimum 0; 0 is used", "health", "0"},
        {R"(<Drownable surviveDuration="-2"/>)", "\"surviveDuration\" -2 is below its minimum 0; 0 is used",
         "surviveDuration", "0"},
        {R"(<Drownable dyingTimeScale="0"/>)", "\"dyingTimeScale\" 0 is not above 0; 0.1 is used", "dyingTimeScale",
         "0.1"},
        {R"(<DeathDirector dyingTimeScale="-1"/>)", "\"dyingTimeScale\" -1 is not above 0; 0.3 is used",
         "dyingTimeScale", "0.3"},
        {R"(<HealingZone healingInterval="-1"/>)", "\"healingInterval\" -1 is below its minimum 0; 0 is used",
         "healingInterval", "0"},
        {R"(<Stunnable timeToRecover="nan"/>)", "\"timeToRecover\" nan is not finite; 1 is used", "timeToRecover", "1"},
        {R"(<Buoyancy splashImpulse="-10"/>)", "\"splashImpulse\" -10 is below its minimum 0; 0 is used",
         "splashImpulse", "0"},
        {R"(<Water waterfallForce="0 nan"/>)", "\"waterfallForce\" (0, nan) is not finite; (0, -100) is used",
         "waterfallForce", "0 -100"},
        {R"(<Lightning loadDuration="-1"/>)", "\"loadDuration\" -1 is below its minimum 0; 0 is used",
         "loadDuration", "0"},
        {R"(<LightningArea minAngle="40" maxAngle="-40"/>)",
         "\"minAngle\" 40 is above \"maxAngle\" -40; the two are swapped",
         "minAngle", "-40"},
    };
    run(cases);
}

// Counts that make nodes, bodies or links, bounded in their rows: one
// beyond the ceiling is read as the ceiling, whole numbers shown in full.
TEST_F(LevelValues, Counts)
{
    // The Spawner row's -1 appears in the log as 4294967295, which is -1 wrapped into an unsigned
    // 32-bit count. That is above the maximum 128, so 128 is kept.
    const Case cases[] = {
        {R"(<Beacon linkCount="100000"/>)", "\"linkCount\" 100000 is above its maximum 64; 64 is used", "linkCount",
         "64"},
        {R"(<Beacon extensionCount="4294967295"/>)",
         "\"extensionCount\" 4294967295 is above its maximum 64; 64 is used", "extensionCount", "64"},
        {R"(<Spawner amount="-1"/>)", "\"amount\" 4294967295 is above its maximum 128; 128 is used", "amount", "128"},
        // Through its setter, which makes the bolts.
        {R"(<LightningArea amount="100000"/>)", "\"amount\" 100000 is above its maximum 200; 200 is used", "amount",
         "200"},
    };
    // Each Counts row expects its ceiling to be kept: 64, 64, 128 and 200.
    run(cases);
}

} // namespace

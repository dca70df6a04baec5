// The pilot: one event per change of the flap or grab intent, raised before
// the value changes; silent grabs while grab events are off; each setting a
// level gives; its direction.
#include "bird/Pilot.h"
#include "bird/BirdEvents.h"
#include "core/properties/PropertyBase.h"

#include "game/bird/BirdFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace VRN;
using VarnelGames::Pilot;
namespace BirdEvents = VarnelGames::BirdEvents;

namespace {

// Each test starts with one Pilot on the node "hoopoe", past the tree-built stage, and a journal
// listening to its four intent events.
class PilotTest : public BirdFixture {
protected:
    void SetUp() override
    {
        BirdFixture::SetUp();
        bird = make("hoopoe");
        pilot = add<Pilot>(bird, "<Pilot/>");
        ASSERT_NE(pilot, nullptr);
        stage(bird, INIT_TREE_BUILT);
        // The journal keeps the order in which these four events are raised, and heard() returns
        // it.
        listen(bird, {BirdEvents::flapPressed, BirdEvents::flapReleased, BirdEvents::grabPressed, BirdEvents::grabReleased});
    }

    Node* bird = nullptr;
    Pilot* pilot = nullptr;
};

// A listener reading the field during the event sees the old value.
struct FlapReader {
    Pilot* pilot = nullptr;
    std::vector<bool> seen;
    // Records isFlapping at the moment the event fires.
    void fired(void*) { seen.push_back(pilot->isFlapping()); }
};

// Seven calls give four events. A repeated call with the value already held raises nothing, so
// only the changes from false to true and back, for flap and for grab, are heard.
TEST_F(PilotTest, EachChangeRaisesOneEventBeforeTheFieldChanges)
{
    FlapReader reader{pilot, {}};
    // The event is looked up by its full name, the node name and then the event.
    Singleton<EventManager>::instance()->getEvent("hoopoe.onFlapPressed")->connectMethod<FlapReader, &FlapReader::fired>(
        &reader);
    pilot->setIsFlapping(true);
    pilot->setIsFlapping(true);
    pilot->setIsFlapping(false);
    pilot->setIsFlapping(false);
    pilot->setIsGrabbing(true);
    pilot->setIsGrabbing(true);
    pilot->setIsGrabbing(false);
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::flapPressed, BirdEvents::flapReleased, BirdEvents::grabPressed, BirdEvents::grabReleased}));
    // A single entry, false: the reader ran once, for the press, and saw the value from before the
    // change.
    EXPECT_EQ(reader.seen, std::vector<bool>{false}) << "raised before the field changes";
    EXPECT_FALSE(pilot->isFlapping());
    // reader is a stack object, so it is disconnected before the test scope ends.
    Singleton<EventManager>::instance()->getEvent("hoopoe.onFlapPressed")->disconnect(&reader);

    // Property writes set the field only.
    journal.clear();
    // The string "true" is parsed into the flag, which is set without the setter's event.
    pilot->getProperty("isFlapping")->setString(pilot, "true");
    EXPECT_TRUE(pilot->isFlapping());
    EXPECT_TRUE(journal.empty());
}

TEST_F(PilotTest, GrabsAreStoredSilentlyWhileGrabEventsAreOff)
{
    // With grab events off, the setter still stores the value but raises neither grab event.
    pilot->setGrabEventsEnabled(false);
    pilot->setIsGrabbing(true);
    EXPECT_TRUE(pilot->isGrabbing()) << "the intent is still stored";
    pilot->setIsGrabbing(false);
    EXPECT_FALSE(pilot->isGrabbing());
    EXPECT_TRUE(journal.empty());

    // The stored value is false again here, so this true is a change and is heard once.
    pilot->setGrabEventsEnabled(true);
    pilot->setIsGrabbing(true);
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::grabPressed}));

    // A definition that grabs already: grabbing again is no change.
    journal.clear();
    Node* other = make("finch");
    // The attribute sets the flag at load, and listen comes after it, so only the later call could
    // be observed.
    auto* grabbing = add<Pilot>(other, R"(<Pilot isGrabbing="true"/>)");
    listen(other, {BirdEvents::grabPressed});
    ASSERT_TRUE(grabbing->isGrabbing());
    grabbing->setIsGrabbing(true);
    EXPECT_TRUE(journal.empty());
}

// What a level sets lands in its own setting and reads back through its own
// accessor; every other setting keeps its default.
TEST_F(PilotTest, EachAttributeSetsOnlyItsOwnSetting)
{
    using Settings = Pilot::Settings;
    // Each case pairs one attribute with a function that sets the matching field on a default
    // Settings, which gives the expected state.
    struct Case {
        const char* attribute;
        void (*expect)(Settings&);
    };
    const Case cases[] = {
        {R"(betterCorners="true")", [](Settings& s) { s.betterCorners = true; }},
        {R"(direction="0.5 -2")", [](Settings& s) { s.direction = {0.5f, -2.0f}; }},
        {R"(directionAlt="-1 3")", [](Settings& s) { s.directionAlt = {-1.0f, 3.0f}; }},
        {R"(isActivelyFlying="true")", [](Settings& s) { s.isActivelyFlying = true; }},
        {R"(isFolding="true")", [](Settings& s) { s.isFolding = true; }},
        {R"(isFlapping="true")", [](Settings& s) { s.isFlapping = true; }},
        {R"(isGrabbing="true")", [](Settings& s) { s.isGrabbing = true; }},
        {R"(isDashing="true")", [](Settings& s) { s.isDashing = true; }},
    };
    // Flattens all eight settings into one string, with bools printed as 0 or 1, so a single
    // comparison covers every field and a failure prints them all.
    auto text = [](bool betterCorners, glm::vec2 direction, glm::vec2 alt, bool flying, bool folding, bool flapping,
                   bool grabbing, bool dashing) {
        std::ostringstream out;
        out << betterCorners << " (" << direction.x << " " << direction.y << ") (" << alt.x << " " << alt.y << ") "
            << flying << folding << flapping << grabbing << dashing;
        return out.str();
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // The names finch1 to finch8 give each case its own node.
        Node* node = make(("finch" + std::to_string(++index)).c_str());
        const Pilot* loaded = add<Pilot>(node, (std::string("<Pilot ") + c.attribute + "/>").c_str());
        ASSERT_NE(loaded, nullptr);
        // A default Settings gives the value that every field other than the one under test should
        // keep.
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(text(loaded->betterCorners(), loaded->direction(), loaded->directionAlt(), loaded->isActivelyFlying(),
                       loaded->isFolding(), loaded->isFlapping(), loaded->isGrabbing(), loaded->isDashing()),
                  text(expected.betterCorners, expected.direction, expected.directionAlt, expected.isActivelyFlying,
                       expected.isFolding, expected.isFlapping, expected.isGrabbing, expected.isDashing));
    }
}

TEST_F(PilotTest, NormalizedIsTheUnitDirectionAndZeroForNoDirection)
{
    EXPECT_EQ(pilot->normalized(), glm::vec2(1.0f, 0.0f)) << "the default direction";
    // (0,-3) has length 3, so the unit vector is (0,-1).
    pilot->setDirection(glm::vec2(0.0f, -3.0f));
    EXPECT_EQ(pilot->normalized(), glm::vec2(0.0f, -1.0f));
    pilot->setDirection(glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(pilot->normalized(), glm::vec2(0.0f, 0.0f)) << "no NaN from a zero length";
}

} // namespace

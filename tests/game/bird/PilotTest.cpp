// The pilot: one event per change of the flap or grab intent, raised before
// the field changes; silent grabs while grab events are off; its direction.
#include "bird/Pilot.h"
#include "core/properties/PropertyBase.h"

#include "game/bird/BirdFixture.h"

#include <gtest/gtest.h>

using namespace VRN;
using VarnelGames::Pilot;

namespace {

class PilotTest : public BirdFixture {
protected:
    void SetUp() override
    {
        BirdFixture::SetUp();
        bird = make("hoopoe");
        pilot = add<Pilot>(bird, "<Pilot/>");
        ASSERT_NE(pilot, nullptr);
        stage(bird, INIT_TREE_BUILT);
        listen(bird, {"onFlapPressed", "onFlapReleased", "onGrabPressed", "onGrabReleased"});
    }

    Node* bird = nullptr;
    Pilot* pilot = nullptr;
};

// A listener reading the field during the event sees the old value.
struct FlapReader {
    Pilot* pilot = nullptr;
    std::vector<bool> seen;
    void fired(void*) { seen.push_back(pilot->isFlapping); }
};

TEST_F(PilotTest, EachChangeRaisesOneEventBeforeTheFieldChanges)
{
    FlapReader reader{pilot, {}};
    Singleton<EventManager>::instance()->getEvent("hoopoe.onFlapPressed")->connectMethod<FlapReader, &FlapReader::fired>(
        &reader);
    pilot->setIsFlapping(true);
    pilot->setIsFlapping(true);
    pilot->setIsFlapping(false);
    pilot->setIsFlapping(false);
    pilot->setIsGrabbing(true);
    pilot->setIsGrabbing(true);
    pilot->setIsGrabbing(false);
    EXPECT_EQ(heard(), (std::vector<std::string>{"onFlapPressed", "onFlapReleased", "onGrabPressed", "onGrabReleased"}));
    EXPECT_EQ(reader.seen, std::vector<bool>{false}) << "raised before the field changes";
    EXPECT_FALSE(pilot->isFlapping);
    Singleton<EventManager>::instance()->getEvent("hoopoe.onFlapPressed")->disconnect(&reader);

    // Property writes set the field only.
    journal.clear();
    pilot->getProperty("isFlapping")->setString(pilot, "true");
    EXPECT_TRUE(pilot->isFlapping);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PilotTest, GrabsAreStoredSilentlyWhileGrabEventsAreOff)
{
    pilot->grabEventsEnabled = false;
    pilot->setIsGrabbing(true);
    EXPECT_TRUE(pilot->isGrabbing) << "the intent is still stored";
    pilot->setIsGrabbing(false);
    EXPECT_FALSE(pilot->isGrabbing);
    EXPECT_TRUE(journal.empty());

    pilot->grabEventsEnabled = true;
    pilot->setIsGrabbing(true);
    EXPECT_EQ(heard(), (std::vector<std::string>{"onGrabPressed"}));

    // A definition that grabs already: grabbing again is no change.
    journal.clear();
    Node* other = make("finch");
    auto* grabbing = add<Pilot>(other, R"(<Pilot isGrabbing="true"/>)");
    listen(other, {"onGrabPressed"});
    ASSERT_TRUE(grabbing->isGrabbing);
    grabbing->setIsGrabbing(true);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PilotTest, NormalizedIsTheUnitDirectionAndZeroForNoDirection)
{
    EXPECT_EQ(pilot->normalized(), glm::vec2(1.0f, 0.0f)) << "the default direction";
    pilot->setDirection(glm::vec2(0.0f, -3.0f));
    EXPECT_EQ(pilot->normalized(), glm::vec2(0.0f, -1.0f));
    pilot->setDirection(glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(pilot->normalized(), glm::vec2(0.0f, 0.0f)) << "no NaN from a zero length";
}

} // namespace

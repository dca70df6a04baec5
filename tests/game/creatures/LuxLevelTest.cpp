// The lux's hollow ("Campaign.sp_karst_subpeak", level=10) run by the
// engine's frame on the fake clock: the lux asleep on its bank wakes when
// the player's bird lands in its home, stands, and crouches to jump at it.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "core/EventManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/mammal/Lux.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using TestSupport::LevelHarness;

// The mammal states entered, in order, from their enter events.
struct Entered {
    struct Receiver {
        Entered* log;
        std::string state;
        void heard(void*) { log->states.push_back(state); }
    };
    void listen(const char* scope, const std::vector<std::string>& names)
    {
        receivers.reserve(names.size());
        for (const std::string& name : names) {
            receivers.push_back(Receiver{this, name});
            std::string event = "enter" + name;
            event[5] = static_cast<char>(std::toupper(static_cast<unsigned char>(event[5])));
            VRN::Singleton<VRN::EventManager>::instance()->getEvent(scope, event.c_str())
                ->connectMethod<Receiver, &Receiver::heard>(&receivers.back());
        }
    }
    std::vector<Receiver> receivers;
    std::vector<std::string> states;
};
using namespace VRN;
using namespace VarnelGames;

class LuxHollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::srand(7);
        ASSERT_TRUE(run.loadLevel(10u));
        bird = LevelHarness::node("hoopoe");
        lux = LevelHarness::node("lux");
        ASSERT_NE(bird, nullptr);
        ASSERT_NE(lux, nullptr);
        brain = lux->getComponent<CreatureBrain>();
        machine = lux->getComponent<MammalStateMachine>();
        ASSERT_NE(brain, nullptr);
        ASSERT_NE(machine, nullptr);
        ASSERT_NE(lux->getComponent<Lux>(), nullptr);
        // Asleep on the bank.
        for (int i = 0; i < 120; ++i)
            run.frame();
    }
    // The bird held at rest at a point.
    void hold(glm::vec2 at)
    {
        Box2dBody* body = bird->getComponent<Box2dBody>();
        body->setModelPosition(at);
        body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    }
    std::string mammalState() const
    {
        const char* name = machine->currentStateName();
        return name ? name : "";
    }

    LevelHarness run{LevelHarness::Backend::Recording};
    Node* bird = nullptr;
    Node* lux = nullptr;
    CreatureBrain* brain = nullptr;
    MammalStateMachine* machine = nullptr;
};

TEST_F(LuxHollow, ABirdInItsHomeWakesItAndItCrouchesToJump)
{
    ASSERT_STREQ(brain->currentStateName(), "routine");
    ASSERT_EQ(mammalState(), "lie");
    Entered entered;
    entered.listen("lux", {"standup", "idle", "walk", "buildupJump", "jump", "fall"});
    const glm::vec2 near = lux->position() + glm::vec2(9.0f, 3.0f);
    hold(near);
    run.frame();
    EXPECT_STREQ(brain->currentStateName(), "alarm");
    for (int i = 0; i < 60 * 3 && entered.states.size() < 3; ++i) {
        hold(near);
        run.frame();
    }
    ASSERT_GE(entered.states.size(), 3u);
    const std::vector<std::string> expected{"standup", "idle", "buildupJump"};
    EXPECT_EQ(std::vector<std::string>(entered.states.begin(), entered.states.begin() + 3), expected);
}

} // namespace

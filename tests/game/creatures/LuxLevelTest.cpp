// The lux's hollow ("Campaign.sp_karst_subpeak", level=10) run by the
// engine's frame on the fake clock: the lux asleep on its bank wakes when
// the player's bird lands in its home, stands, and crouches to jump at it;
// its skin shows each state's pose, and every bite ends.
#include "support/LevelHarness.h"

#include "components/box2d/Box2dBody.h"
#include "components/rendering/SpriteRenderer.h"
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

// The frames of its sheet the bundle shows on "body": the sleeping lux lies
// curled, the crouch before the jump is pressed flat, and a bite (a one-shot
// animation on "body" and "body.head") gives way to eating again, each time.
TEST_F(LuxHollow, ItsSkinShowsThePoseAndEveryBiteEnds)
{
    Node* body = lux->getChildByPath("body");
    ASSERT_NE(body, nullptr);
    SpriteRenderer* skin = body->getComponent<SpriteRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(mammalState(), "lie");
    EXPECT_EQ(skin->frame(), 5u) << "lying";
    Entered entered;
    entered.listen("lux", {"buildupJump", "jump", "eating", "biting"});
    const glm::vec2 near = lux->position() + glm::vec2(9.0f, 3.0f);
    hold(near);
    run.frame();
    uint32_t crouched = 99;
    for (int i = 0; i < 60 * 4 && mammalState() != "jump"; ++i) {
        if (mammalState() == "buildupJump")
            crouched = skin->frame();
        hold(near);
        run.frame();
    }
    ASSERT_EQ(mammalState(), "jump") << "the crouch's one-shot animation ends";
    EXPECT_EQ(crouched, 3u) << "crouched";
    // Left to fall, the bird is seized and bitten every second.
    int bites = 0;
    for (int i = 0; i < 60 * 8 && bites < 2; ++i) {
        run.frame();
        if (mammalState() == "biting") {
            EXPECT_EQ(skin->frame(), 7u) << "biting";
            int frames = 0;
            while (mammalState() == "biting" && frames < 60) {
                run.frame();
                ++frames;
            }
            ASSERT_EQ(mammalState(), "eating") << "the bite ends within a second";
            EXPECT_EQ(skin->frame(), 6u) << "eating";
            ++bites;
        }
    }
    EXPECT_STREQ(brain->currentStateName(), "accomplished");
    EXPECT_EQ(bites, 2) << "seized after its jump, the bird is eaten and bitten";
}

} // namespace

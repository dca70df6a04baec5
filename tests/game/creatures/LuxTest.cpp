// The lux on a small world with gravity: the real mammal rig with its
// grabber and brain, a home trigger on the bank. What it hunts and in which
// order, when it jumps and where it aims, how it gives up a spot, when it
// is at home and lies down, and its bites.
#include "components/box2d/PhysicsFixture.h"

#include "bird/PlayableCharacter.h"
#include "components/logic/Trigger.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/NodeAnimator.h"
#include "core/EventManager.h"
#include "core/Symbols.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/MammalMovement.h"
#include "creatures/fish/FishMovement.h"
#include "creatures/mammal/Lux.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"
#include "support/TaskClock.h"
#include "support/EngineTick.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

constexpr float kTick = 1.0f / 60.0f;
constexpr int kTicksPerStep = 5; // of the engine's 1/300 s

struct Counter {
    int count = 0;
    void heard(void*) { ++count; }
};

// Single stages on purpose in this file: the hunter's choice is read on
// placed positions before the machine and a step act on it.
class Luxes : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        configure(R"(<config><collisionCategories><environment value="1"/><creature value="2"/><player value="4"/>
            <fish value="8"/></collisionCategories><collisionGroups><environment value="1"/></collisionGroups></config>)");
        physics()->loadConfiguration();
        startTaskClock(tasks(), 64);
    }
    void TearDown() override
    {
        stopTaskClock(tasks());
        PhysicsFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static void start(Node* node)
    {
        build(node);
        loaded(node);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
    }
    void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            clock() += kTick;
            tasks()->update();
            TestSupport::engineTick(kTicksPerStep);
        }
    }
    void seconds(float s) { step(static_cast<int>(std::lround(s / kTick))); }


    // Ground along y 0 from -50 to 50; the home "luxHome" a sensor over
    // x -40..40, y -10..40 that notices players and fish.
    void scene()
    {
        Node* ground = make("ground");
        addBody(ground, b2_staticBody);
        const std::string path = addOutline(ground, "-50 -1, 50 -1, 50 0, -50 0");
        addFixture(ground, "<Box2dFixture shapeType=\"polygon\"" + pathAttribute(path) +
                               " friction=\"1\" collisionCategory=\"environment\" collisionGroup=\"environment\"/>");
        start(ground);
        home = make("luxHome");
        home->setPosition(glm::vec2(0.0f, 15.0f));
        addBody(home, b2_staticBody);
        addBox(home, glm::vec2(40.0f, 25.0f), "sensor=\"true\" collisionCategory=\"creature\" collisionMask=\"player fish\"");
        addXml<Trigger>(home, "<Trigger/>");
        start(home);
    }
    // The rig of the "lux" template: body, fixture "main", animation
    // controller, pilot, movement, state machine, the lux, grabber, brain,
    // and "body.head" with its animator unless told.
    Node* lux(const std::string& attributes = "", bool head = true, glm::vec2 at = {0.0f, 0.6f})
    {
        Node* node = make("lux");
        node->setPosition(at);
        auto* body = TestSupport::addFromXml<Box2dBody>(node, "<Box2dBody bodyType=\"dynamic\" usePostSolveEvent=\"true\" fixedRotation=\"true\"/>");
        body->init(nullptr, INIT_TREE_BUILT);
        addBox(node, glm::vec2(0.5f, 0.5f),
               "name=\"main\" collisionCategory=\"creature\" collisionMask=\"environment\" density=\"1\"");
        TestSupport::addFromXml<AnimationController>(node, "<AnimationController/>");
        pilot = TestSupport::addFromXml<MammalPilot>(node, "<MammalPilot/>");
        movement = addXml<MammalMovement>(node, "<MammalMovement/>");
        machine = addXml<MammalStateMachine>(node, "<MammalStateMachine/>");
        hunter = addXml<Lux>(node, ("<Lux home=\"luxHome\" " + attributes + "/>").c_str());
        grabber = addXml<Grabber>(node, "<Grabber/>");
        brain = addXml<CreatureBrain>(node, "<CreatureBrain/>");
        Node* bodyNode = make("body", node);
        addXml<NodeAnimator>(bodyNode, "<NodeAnimator/>");
        if (head)
            addXml<NodeAnimator>(make("head", bodyNode), "<NodeAnimator/>");
        start(node);
        self = node;
        return node;
    }
    // A free body of the category, without gravity, with its components.
    Node* prey(const char* name, glm::vec2 at, const char* category, bool fish)
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node)->body()->SetGravityScale(0.0f);
        addBox(node, glm::vec2(0.5f),
               std::string("density=\"1\" collisionCategory=\"") + category + "\" collisionMask=\"creature\"");
        if (fish)
            addXml<FishMovement>(node, "<FishMovement/>");
        else
            addXml<PlayableCharacter>(node, "<PlayableCharacter/>");
        addXml<Grabable>(node, "<Grabable/>");
        start(node);
        if (auto* m = node->getComponent<FishMovement>())
            m->setActive(true);
        return node;
    }
    static void place(Node* node, glm::vec2 at)
    {
        node->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(at.x, at.y), 0.0f);
        node->setPosition(at);
    }
    std::vector<Node*> targetNodes() const
    {
        std::vector<Node*> out;
        for (PoolHandle h : hunter->targets())
            out.push_back(Singleton<NodeManager>::instance()->getNode(h));
        return out;
    }
    const char* mammalState() const { return machine->currentStateName(); }

    Node* home = nullptr;
    Node* self = nullptr;
    MammalPilot* pilot = nullptr;
    MammalMovement* movement = nullptr;
    MammalStateMachine* machine = nullptr;
    Lux* hunter = nullptr;
    Grabber* grabber = nullptr;
    CreatureBrain* brain = nullptr;
};

TEST_F(Luxes, FishComeFirstInTheTriggersOrderThenThePlayerAndInactiveFishAreDropped)
{
    scene();
    lux();
    Node* bird = prey("bird", {-5.0f, 5.0f}, "player", false);
    Node* a = prey("a", {5.0f, 5.0f}, "fish", true);
    Node* b = prey("b", {8.0f, 5.0f}, "fish", true);
    Node* idle = prey("idle", {11.0f, 5.0f}, "fish", true);
    idle->getComponent<FishMovement>()->setActive(false);
    step(2);
    std::vector<Node*> inside;
    home->getComponent<Trigger>()->nodesInside(inside);
    ASSERT_EQ(inside.size(), 4u);
    std::vector<Node*> expected;
    for (Node* n : inside)
        if (n == a || n == b)
            expected.push_back(n);
    expected.push_back(bird);
    hunter->updateTargets();
    EXPECT_EQ(targetNodes(), expected);
    EXPECT_TRUE(hunter->canHunt());

    // A candidate that turns inactive is dropped at the next choice.
    expected.front()->getComponent<FishMovement>()->setActive(false);
    EXPECT_EQ(hunter->getTarget(), expected[1]);
    EXPECT_EQ(hunter->targets().size(), 2u);
}

TEST_F(Luxes, ItJumpsOnlyBetweenTheAngleBoundsAndAimsAboveTheTarget)
{
    scene();
    lux();
    seconds(0.5f);
    Node* bird = prey("bird", {0.0f, 10.0f}, "player", false);
    step();
    struct Case {
        float degrees;
        bool jumps;
    };
    const Case cases[] = {{0.0f, false}, {20.0f, false}, {45.0f, true}, {90.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        brain->setCurrentStateName(FixedSymbolize("alarm"));
        ASSERT_TRUE(hunter->canHunt());
        machine->changeState(FixedSymbolize("buildupJump"));
        pilot->setIsJumping(false);
        const float r = c.degrees * 0.017453292f;
        // 10 units off, within the jump distance.
        place(bird, self->position() + 10.0f * glm::vec2(std::sin(r), std::cos(r)));
        hunter->update(UPDATE_4);
        EXPECT_EQ(pilot->isJumping(), c.jumps);
    }
    // (6, 8) off: aimed 3 above it, along (6, 11).
    machine->changeState(FixedSymbolize("buildupJump"));
    place(bird, self->position() + glm::vec2(6.0f, 8.0f));
    hunter->update(UPDATE_4);
    ASSERT_TRUE(pilot->isJumping());
    const glm::vec2 aim = glm::normalize(glm::vec2(6.0f, 11.0f));
    EXPECT_NEAR(pilot->jumpDirection().x, aim.x, 1e-5f);
    EXPECT_NEAR(pilot->jumpDirection().y, aim.y, 1e-5f);
    EXPECT_EQ(pilot->walkDirection(), 0);
}

TEST_F(Luxes, ACrouchThatCannotJumpGivesUpTheSpotUntilTwentyFiveOff)
{
    scene();
    lux();
    seconds(0.5f);
    Node* bird = prey("bird", {15.0f, 0.6f}, "player", false);
    seconds(1.0f);
    ASSERT_STREQ(brain->currentStateName(), "alarm");
    const float start = clock();
    // Level with the lux, 15 off: it crouches, faces it and waits.
    hunter->update(UPDATE_4);
    EXPECT_TRUE(pilot->isDucking());
    EXPECT_TRUE(tasks()->isPending(hunter->changePositionTask()));
    clock() = start + 3.0f;
    tasks()->update();
    EXPECT_TRUE(hunter->changingPosition());
    // At 90 degrees, past the upper bound: toward the target, not a draw.
    hunter->update(UPDATE_4);
    EXPECT_EQ(pilot->walkDirection(), 1);
    EXPECT_FALSE(pilot->isDucking());
    // Below the bound a walking lux keeps its way.
    place(bird, self->position() + glm::vec2(-3.0f, 10.0f));
    hunter->update(UPDATE_4);
    EXPECT_EQ(pilot->walkDirection(), 1);
    place(bird, self->position() + glm::vec2(25.0f, 0.0f));
    hunter->update(UPDATE_4);
    EXPECT_TRUE(hunter->changingPosition()) << "25 is not beyond";
    place(bird, self->position() + glm::vec2(25.01f, 0.0f));
    hunter->update(UPDATE_4);
    EXPECT_FALSE(hunter->changingPosition());
}

TEST_F(Luxes, HomeIsWithinTenAndLyingWaitsForTheGround)
{
    scene();
    lux();
    seconds(0.5f);
    ASSERT_STREQ(brain->currentStateName(), "routine");
    struct Case {
        float hx;
        int walk;
    };
    const Case cases[] = {{10.0f, 0}, {10.01f, 1}, {-10.01f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hx);
        tasks()->cancel(hunter->lieTask(), false);
        home->setPosition(glm::vec2(self->position().x + c.hx, 15.0f));
        hunter->update(UPDATE_4);
        EXPECT_EQ(pilot->walkDirection(), c.walk);
        EXPECT_EQ(tasks()->isPending(hunter->lieTask()), c.walk == 0);
    }
    // Airborne when the rest is due: lying waits another delay.
    pilot->setIsLying(false);
    seconds(1.0f);
    ASSERT_STREQ(mammalState(), "idle");
    self->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(0.0f, 20.0f));
    step(12);
    ASSERT_FALSE(movement->touchesGround());
    tasks()->cancel(hunter->lieTask(), false);
    hunter->lie();
    EXPECT_FALSE(pilot->isLying());
    EXPECT_TRUE(tasks()->isPending(hunter->lieTask()));
}

TEST_F(Luxes, ItEatsOnlyOnTheGroundAndEveryBiteStunsThePrey)
{
    scene();
    lux();
    seconds(0.5f);
    // The bird lands in its home, out of crouching reach: it wakes, stands
    // and walks at it.
    Node* bird = prey("bird", {25.0f, 0.6f}, "player", false);
    Counter stuns;
    Singleton<EventManager>::instance()->getEvent("bird", LifeEvents::stunByAnimal)->connectMethod<Counter, &Counter::heard>(
        &stuns);
    for (int i = 0; i < 120 && std::string(mammalState()) != "walk"; ++i)
        step();
    EXPECT_STREQ(brain->currentStateName(), "alarm");
    ASSERT_STREQ(mammalState(), "walk");
    grabber->grabTarget(bird->getComponent<Grabable>(), bird->position(), true);
    ASSERT_TRUE(grabber->hasTarget());
    EXPECT_TRUE(hunter->canEat());
    step(5);
    EXPECT_STREQ(brain->currentStateName(), "accomplished");
    EXPECT_STREQ(mammalState(), "eating");
    const float start = clock();
    while (clock() < start + 1.2f && stuns.count == 0)
        step();
    EXPECT_EQ(stuns.count, 1) << "one bite after a second, when its animation is done";
    EXPECT_STREQ(mammalState(), "eating");
    EXPECT_TRUE(tasks()->isPending(hunter->biteTask()));

    // In the air, still holding it, it cannot eat.
    self->getComponent<Box2dBody>()->body()->SetLinearVelocity(b2Vec2(0.0f, 20.0f));
    // Physics and tasks only: the machines keep their state meanwhile.
    for (int i = 0; i < 12; ++i) {
        clock() += kTick;
        tasks()->update();
        physics()->update(kTick);
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
    }
    ASSERT_FALSE(movement->touchesGround());
    EXPECT_TRUE(grabber->hasTarget());
    EXPECT_FALSE(hunter->canEat());
}

TEST_F(Luxes, WithoutAHeadAnimatorItSaysSoOnce)
{
    scene();
    LogCapture log;
    lux("", false);
    const std::string line =
        "Lux on \"lux\": no NodeAnimator on the child \"body.head\"; the transitions that read it are left out";
    EXPECT_TRUE(log.contains(line)) << log.text();
    EXPECT_EQ(log.text().find(line), log.text().rfind(line));
}

} // namespace

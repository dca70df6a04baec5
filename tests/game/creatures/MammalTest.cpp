// Ground creatures on small worlds with gravity: the mammal pilot, the state
// machine that sequences its animations, the movement that walks, turns and
// jumps it, the ram and the elder. The animal is the real rig: body, fixture
// "main", animation controller, pilot, movement and state machine, with a
// descendant "body" whose animator ends the one-shot states.
#include "components/box2d/PhysicsFixture.h"

#include "components/logic/Trigger.h"
#include "components/logic/TriggerEvents.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/NodeAnimator.h"
#include "core/EventManager.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureEvents.h"
#include "creatures/Elder.h"
#include "creatures/MammalMovement.h"
#include "creatures/mammal/MammalPilot.h"
#include "creatures/mammal/MammalStateMachine.h"
#include "creatures/mammal/Ram.h"
#include "life/LifeEvents.h"
#include "support/LogCapture.h"
#include "support/NextTransition.h"
#include "support/TaskClock.h"
#include "support/EngineTick.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace {

// Records the named events of one scope, in order.
struct Journal {
    // There is one receiver per listened name. It holds its journal and that name, so the shared
    // fired method can record which event arrived while ignoring the event's data.
    struct Receiver {
        Journal* journal;
        std::string name;
        void fired(void*) { journal->seen.push_back(name); }
    };
    void listen(const char* scope, const char* name)
    {
        // Receivers are allocated on the heap, so their addresses stay fixed while connected even
        // as the vector grows. The destructor frees them.
        receivers.push_back(new Receiver{this, name});
        Singleton<EventManager>::instance()->getEvent(scope, name)->connectMethod<Receiver, &Receiver::fired>(
            receivers.back());
    }
    // Counts exact matches of a name in the record, duplicates included. It is zero if the name
    // never fired.
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : seen)
            n += s == name;
        return n;
    }
    ~Journal()
    {
        for (Receiver* r : receivers)
            delete r;
    }
    std::vector<std::string> seen;
    std::vector<Receiver*> receivers;
};

// The pushes that reach one node as "stunByEnvironment".
struct StunRecorder {
    // The event's data must point at a glm::vec2. That vector is copied into the record in firing
    // order.
    void fired(void* data) { pushes.push_back(*static_cast<glm::vec2*>(data)); }
    std::vector<glm::vec2> pushes;
};

constexpr float kTick = 1.0f / 60.0f;
// Five engine ticks of 1/300 s make 5/300 = 1/60 s, so each step advances the physics by the same
// kTick that the task clock gets.
constexpr int kTicksPerStep = 5; // of the engine's 1/300 s

// Overlapping matches count, because the search resumes one past each hit: "aa" occurs 3 times in
// "aaaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Single stages on purpose in this file: the machine's transition is read
// before the movement and a step act on it, and the movement's friction,
// turn and posture in the state the case entered, which the machine would
// leave.
class Mammals : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        // Category values are bits (1, 2, 4), so fixtures can name environment, creature and
        // player in their category and mask attributes. Only environment has a group, which the
        // ground test below shows the movement reads.
        configure(R"(<config><collisionCategories><environment value="1"/><creature value="2"/><player value="4"/>
            </collisionCategories><collisionGroups><environment value="1"/></collisionGroups></config>)");
        // Loaded after configure(), so the category and group names resolve before any fixture
        // uses them.
        physics()->loadConfiguration();
        startTaskClock(tasks(), 64);
    }
    void TearDown() override
    {
        // The clock stops before the physics fixture tears down, the reverse of the order in
        // SetUp.
        stopTaskClock(tasks());
        PhysicsFixture::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    static void start(Node* node)
    {
        // Build, loaded, then level start, in that order, for every node the fixture creates.
        build(node);
        loaded(node);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    // Static ground whose top runs through `top`; `extra` sets the group.
    Node* ground(const char* outline = "-50 -1, 50 -1, 50 0, -50 0",
                 const char* extra = "collisionCategory=\"environment\" collisionGroup=\"environment\"",
                 glm::vec2 at = {0.0f, 0.0f})
    {
        // The counter is static across every test in the process, so the names keep counting
        // (ground1, ground2, ...) and never repeat, even between tests.
        static int grounds = 0;
        Node* node = make(("ground" + std::to_string(++grounds)).c_str());
        node->setPosition(at);
        addBody(node, b2_staticBody);
        const std::string path = addOutline(node, outline);
        // The ground has friction 1. The filter text in `extra` decides whether the movement
        // counts it as ground.
        addFixture(node, std::string("<Box2dFixture shapeType=\"polygon\"") + pathAttribute(path) + " friction=\"1\" "
                             + extra + "/>");
        start(node);
        return node;
    }

    // The rig at `at`; `more` adds components before the tree is built.
    Node* animal(const char* name, glm::vec2 at, const char* movement = "<MammalMovement/>",
                 bool bodyChild = true, const std::function<void(Node*)>& more = nullptr)
    {
        Node* node = make(name);
        node->setPosition(at);
        // A dynamic, non-rotating body with post-solve events switched on, initialised to the
        // tree-built level before its box is added.
        auto* body = TestSupport::addFromXml<Box2dBody>(node, "<Box2dBody bodyType=\"dynamic\" "
                                                                "usePostSolveEvent=\"true\" fixedRotation=\"true\"/>");
        body->init(nullptr, INIT_TREE_BUILT);
        // With category creature and mask environment, the box collides with the grounds but not
        // with other animals.
        addBox(node, glm::vec2(0.5f, 0.5f),
               "name=\"main\" collisionCategory=\"creature\" collisionMask=\"environment\" density=\"1\"");
        TestSupport::addFromXml<AnimationController>(node, "<AnimationController/>");
        TestSupport::addFromXml<MammalPilot>(node, "<MammalPilot/>");
        addXml<MammalMovement>(node, movement);
        addXml<MammalStateMachine>(node, "<MammalStateMachine/>");
        // The child named "body" carries the animator whose finished animation ends the one-shot
        // states. Passing bodyChild = false leaves it out.
        if (bodyChild)
            addXml<NodeAnimator>(make("body", node), "<NodeAnimator/>");
        // `more` runs before start(), so the extra components go through the same build and init
        // as the rest of the rig.
        if (more)
            more(node);
        start(node);
        return node;
    }

    static MammalPilot* pilot(Node* node) { return node->getComponent<MammalPilot>(); }
    static MammalMovement* movement(Node* node) { return node->getComponent<MammalMovement>(); }
    static MammalStateMachine* machine(Node* node) { return node->getComponent<MammalStateMachine>(); }
    static Box2dBody* body(Node* node) { return node->getComponent<Box2dBody>(); }
    // Returns an empty string when no state is current, so comparisons need no null check.
    static std::string state(Node* node)
    {
        const char* name = machine(node)->currentStateName();
        return name ? name : "";
    }
    // Puts the machine straight into a state by its symbol, bypassing the transitions.
    static void enter(Node* node, const char* name) { machine(node)->changeState(Symbolize(name)); }
    static void setVelocity(Node* node, glm::vec2 v) { body(node)->body()->SetLinearVelocity(b2Vec2(v.x, v.y)); }

    // A sixtieth of a second as the game runs it: tasks, then the engine's
    // ticks.
    void step(int ticks = 1)
    {
        // The clock moves first, then due tasks run, then the physics: work scheduled for this
        // time acts before the bodies move.
        for (int i = 0; i < ticks; ++i) {
            clock() += kTick;
            tasks()->update();
            TestSupport::engineTick(kTicksPerStep);
        }
    }
    // Rounded to whole steps: 0.5 s is 30 steps, 0.3 s is 18 and 2.2 s is 132.
    void seconds(float s) { step(static_cast<int>(std::lround(s / kTick))); }

    // Standing on level ground, settled in "idle".
    Node* standing(const char* name = "animal", glm::vec2 at = {0.0f, 0.6f})
    {
        // Half a second (30 steps) lets the box drop from y = 0.6 onto the ground top at y = 0.
        // The EXPECT reports a miss, but the node is returned either way.
        ground();
        Node* node = animal(name, at);
        seconds(0.5f);
        EXPECT_EQ(state(node), "idle");
        return node;
    }
};

// --- Pilot ---

TEST_F(Mammals, PilotHoldsValuesAndNeverActs)
{
    Node* node = make("pilot");
    auto* p = TestSupport::addFromXml<MammalPilot>(node, "<MammalPilot walkDirection=\"-1\"/>");
    // The walk direction is parsed from level text, negative values included.
    EXPECT_EQ(p->walkDirection(), -1) << "level text \"-1\"";
    PropertyBase* walking = p->getProperty("isWalking");
    PropertyBase* direction = p->getProperty("walkDirection");
    ASSERT_NE(walking, nullptr);
    ASSERT_NE(direction, nullptr);
    // isWalking is derived and cannot be set. Each written direction, 7 included, reads back as
    // walking exactly when it is non-zero.
    EXPECT_TRUE(walking->isReadOnly());
    for (int value : {-1, 1, 7, 0}) {
        direction->setString(p, std::to_string(value).c_str());
        bool read = false;
        walking->getValue(p, &read);
        EXPECT_EQ(read, value != 0) << value;
    }

    // A reused slot starts neutral whatever the last animal wanted.
    p->setIsJumping(true);
    p->setIsDucking(true);
    p->setIsLying(true);
    p->setIsSitting(true);
    p->setIsRamming(true);
    // The pilot is removed with the flag true, then a new one is made from XML on the same node:
    // none of the set flags nor the jump direction carry over.
    node->removeComponent(p, true);
    auto* fresh = TestSupport::addFromXml<MammalPilot>(node, "<MammalPilot/>");
    EXPECT_FALSE(fresh->isJumping() || fresh->isDucking() || fresh->isLying() || fresh->isSitting()
                 || fresh->isRamming());
    EXPECT_EQ(fresh->jumpDirection(), glm::vec2(0.0f));
}

// --- State machine ---

TEST_F(Mammals, StartsFallingOnceAndLandsInIdle)
{
    ground();
    // Listening starts before the animal exists, so the enterFall fired during its start is
    // caught.
    Journal journal;
    journal.listen("animal", CreatureEvents::enterFall);
    journal.listen("animal", "enterIdle");
    Node* node = animal("animal", {0.0f, 3.0f});
    // Exactly one event, enterFall, has fired by the end of start(), and no enterIdle yet.
    EXPECT_EQ(journal.seen, std::vector<std::string>{CreatureEvents::enterFall});
    step(5);
    EXPECT_EQ(state(node), "fall") << "no ground yet";
    // 1.5 s (90 steps) covers the drop from y = 3 to the ground, and falling is still entered only
    // once.
    seconds(1.5f);
    EXPECT_EQ(state(node), "idle");
    EXPECT_EQ(journal.count(CreatureEvents::enterFall), 1);
}

TEST_F(Mammals, TransitionsTakeTheFirstThatHolds)
{
    Node* node = standing();
    MammalPilot* p = pilot(node);
    // Only the machine decides here: no tasks or physics run, so the pilot flags and the ground
    // flag stay as set.
    auto decide = [&] { machine(node)->update(UPDATE_4); };

    // Both wishes hold at once. The expected sitdown shows that from idle the sit row is tested
    // before the lie row.
    p->setIsSitting(true);
    p->setIsLying(true);
    decide();
    EXPECT_EQ(state(node), "sitdown") << "sit beats lie";

    // Back to idle by hand, with sitting and lying cleared so neither row fires again.
    enter(node, "idle");
    p->setIsSitting(false);
    p->setIsLying(false);
    p->setWalkDirection(1);
    p->setIsDucking(true);
    decide();
    EXPECT_EQ(state(node), "walk") << "walk beats crouch";

    // From walk: idle is tested before the fall.
    p->setWalkDirection(0);
    p->setIsDucking(false);
    // Drops the ground contact without moving the body, so the next decisions see no ground.
    movement(node)->resetGroundCollision();
    // First decision: from walk, the idle row wins although the fall row also holds. Second
    // decision: from idle, only the fall row holds.
    decide();
    EXPECT_EQ(state(node), "idle");
    decide();
    EXPECT_EQ(state(node), "fall");
}

TEST_F(Mammals, CrouchTakeOffWaitsForTheAnimationAndTheGround)
{
    Node* node = standing();
    MammalPilot* p = pilot(node);
    auto* bodyAnimator = node->getChildBySymbol(Symbolize("body"), false)->getComponent<NodeAnimator>();
    auto decide = [&] { machine(node)->update(UPDATE_4); };

    p->setIsDucking(true);
    p->setIsJumping(true);
    // Remote control keeps the body animation unfinished, which holds buildupJump.
    bodyAnimator->setRemoteControlled(true, false); // still playing
    decide();
    EXPECT_EQ(state(node), "buildupJump");
    decide();
    EXPECT_EQ(state(node), "buildupJump") << "the crouch has not played";
    // Stopping the animation finishes it. The state is then re-entered after the ground is
    // dropped, so the next decision reads both.
    bodyAnimator->stopAnimation();
    ASSERT_TRUE(bodyAnimator->animationFinished());
    movement(node)->resetGroundCollision();
    enter(node, "buildupJump");
    // Without ground the crouch falls rather than takes off.
    decide();
    EXPECT_EQ(state(node), "fall");

    p->setIsJumping(false);
    // Thirty steps (0.5 s) of tasks and physics let the box land again. The ducking flag, still
    // set, takes it from idle back into buildupJump.
    step(30);
    ASSERT_EQ(state(node), "buildupJump") << "back on the ground, crouched again";
    p->setIsDucking(false);
    decide();
    EXPECT_EQ(state(node), "idle") << "clearing the crouch returns without a jump";

    p->setIsDucking(true);
    p->setIsJumping(true);
    // The direction (0.6, 0.8) has length 1 and points up and to the right.
    p->setJumpDirection({0.6f, 0.8f});
    // Two decisions: idle to buildupJump, then on to jump.
    decide();
    decide();
    EXPECT_EQ(state(node), "jump");
}

TEST_F(Mammals, SomeStatesIgnoreTheGround)
{
    Node* node = standing();
    MammalPilot* p = pilot(node);
    auto decide = [&] { machine(node)->update(UPDATE_4); };

    p->setIsRamming(true);
    decide();
    ASSERT_EQ(state(node), "buildupRam");
    // Ground is lost while the head is lowered: buildupRam has no fall row.
    movement(node)->resetGroundCollision();
    decide();
    EXPECT_EQ(state(node), "buildupRam") << "a lowered head never falls";

    for (const char* held : {"lie", "sit"}) {
        // Exactly one of the two flags is set, matching the held state, so neither situp nor
        // standup fires.
        p->setIsLying(std::string(held) == "lie");
        p->setIsSitting(!p->isLying());
        enter(node, held);
        decide();
        EXPECT_EQ(state(node), held);
    }

    // A jump ends only when the body sinks.
    enter(node, "jump");
    // Rising at 2 keeps the jump. Moving down at -0.5 takes it to fall, the jump's only row in the
    // table below.
    setVelocity(node, {0.0f, 2.0f});
    decide();
    EXPECT_EQ(state(node), "jump");
    setVelocity(node, {0.0f, -0.5f});
    decide();
    EXPECT_EQ(state(node), "fall");
}

TEST_F(Mammals, AMammalWithoutBodyChildIsNamedOnce)
{
    ground();
    LogCapture log;
    Node* node = animal("lonely", {0.0f, 0.6f}, "<MammalMovement/>", false);
    // The missing child is reported by its quoted name exactly once while the animal is built.
    EXPECT_EQ(occurrences(log.text(), "\"body\""), 1u) << log.text();
    seconds(0.5f);
    pilot(node)->setIsLying(true);
    step(3);
    // After 3 steps liedown still holds, since no animator is there to finish it.
    EXPECT_EQ(state(node), "liedown") << "nothing ends the one-shot state";
}

// --- Movement ---

TEST_F(Mammals, WalksAlongTheGroundItStandsOn)
{
    struct Case {
        const char* what;
        const char* outline;
        glm::vec2 at;
        glm::vec2 tangent;
    };
    // The slope's top runs from (-50, -25) to (50, 25), rising 0.5 per unit. Its tangent (1, 0.5)
    // divided by sqrt(1.25) ≈ 1.118 gives (0.894, 0.447). Both tops pass y = 0 at x = 0.
    const float s = 1.0f / std::sqrt(1.25f); // normal (-0.5, 1) normalised
    const Case cases[] = {
        {"level", "-50 -1, 50 -1, 50 0, -50 0", {0.0f, 0.6f}, {1.0f, 0.0f}},
        {"slope", "-50 -30, 50 -30, 50 25, -50 -25", {0.0f, 1.0f}, {s, 0.5f * s}},
    };
    // Each case on its own stretch of ground, far from the others.
    std::vector<Node*> walkers;
    for (const Case& c : cases) {
        // A 300-unit spacing keeps each 100-wide ground and its walker clear of the others.
        const glm::vec2 offset(300.0f * static_cast<float>(walkers.size()), 0.0f);
        ground(c.outline, "collisionCategory=\"environment\" collisionGroup=\"environment\"", offset);
        walkers.push_back(animal(("walker" + std::to_string(walkers.size())).c_str(), offset + c.at));
    }
    seconds(0.5f);
    for (Node* node : walkers)
        pilot(node)->setWalkDirection(1);
    seconds(1.5f);
    for (size_t i = 0; i < walkers.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Uphill, gravity holds it a little below the walking speed.
        const glm::vec2 v = body(walkers[i])->velocity();
        // Speed 10 ± 0.5 covers both cases. The direction must match the ground tangent within
        // 0.01.
        EXPECT_NEAR(glm::length(v), 10.0f, 0.5f);
        EXPECT_NEAR(v.x / glm::length(v), cases[i].tangent.x, 0.01f);
        EXPECT_NEAR(v.y / glm::length(v), cases[i].tangent.y, 0.01f);
    }
}

TEST_F(Mammals, NoWalkingBeforeGroundAndBrakedWhileLying)
{
    // Without gravity the animal floats at y = 10 and never gains a ground contact.
    physics()->setGravity({0.0f, 0.0f});
    Node* air = animal("floating", {0.0f, 10.0f});
    pilot(air)->setWalkDirection(1);
    enter(air, "idle");
    // The movement alone, its states held: the machine would leave them.
    for (int i = 0; i < 30; ++i) {
        movement(air)->update(UPDATE_4);
        // Physics advances one kTick per iteration, so 30 iterations make half a second.
        physics()->update(kTick);
    }
    // The velocity is exactly zero: with no ground normal, no walking velocity is set at all.
    EXPECT_EQ(body(air)->velocity(), glm::vec2(0.0f)) << "no ground normal, no walking velocity";
    physics()->setGravity({0.0f, -9.81f});

    const char* const brakedStates[] = {"standup", "lie", "liedown"};
    std::vector<Node*> braked;
    for (const char* name : brakedStates) {
        // Offsets start at 300, clear of the floating animal at x = 0.
        const glm::vec2 offset(300.0f * static_cast<float>(braked.size() + 1), 0.0f);
        ground("-50 -1, 50 -1, 50 0, -50 0", "collisionCategory=\"environment\" collisionGroup=\"environment\"",
               offset);
        braked.push_back(animal(name, offset + glm::vec2(0.0f, 0.6f)));
    }
    seconds(0.5f);
    for (Node* node : braked) {
        pilot(node)->setWalkDirection(1);
        // Each animal starts sliding at 4 along x while also asked to walk.
        setVelocity(node, {4.0f, 0.0f});
    }
    for (int i = 0; i < 120; ++i) {
        for (size_t k = 0; k < braked.size(); ++k) {
            // The state is re-entered before every movement update, so each animal stays in its
            // braked state for all 120 iterations (2 s).
            enter(braked[k], brakedStates[k]);
            movement(braked[k])->update(UPDATE_4);
        }
        physics()->update(kTick);
    }
    for (size_t k = 0; k < braked.size(); ++k)
        EXPECT_NEAR(body(braked[k])->velocity().x, 0.0f, 0.05f) << brakedStates[k];
}

TEST_F(Mammals, GroundIsAnEnvironmentGroupContactSteeperThanTheLimit)
{
    struct Case {
        const char* what;
        const char* movement;
        const char* groundFilter;
        bool ground;
    };
    // Level ground's normal has y = 1. With groundInclination 1 that contact does not count, so
    // the comparison is strict. The third ground omits collisionGroup and is left in group 0.
    const Case cases[] = {
        {"level ground", "<MammalMovement/>", "collisionCategory=\"environment\" collisionGroup=\"environment\"", true},
        {"normal y equal to the limit", "<MammalMovement groundInclination=\"1\"/>",
         "collisionCategory=\"environment\" collisionGroup=\"environment\"", false},
        {"group 0 of the environment category", "<MammalMovement/>", "collisionCategory=\"environment\"", false},
    };
    std::vector<Node*> landers;
    for (const Case& c : cases) {
        const glm::vec2 offset(300.0f * static_cast<float>(landers.size()), 0.0f);
        ground("-50 -1, 50 -1, 50 0, -50 0", c.groundFilter, offset);
        landers.push_back(
            animal(("lander" + std::to_string(landers.size())).c_str(), offset + glm::vec2(0.0f, 0.6f), c.movement));
    }
    // After 0.5 s all three boxes rest on their grounds, but only the first counts as ground.
    seconds(0.5f);
    for (size_t i = 0; i < landers.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(movement(landers[i])->touchesGround(), cases[i].ground);
        EXPECT_EQ(state(landers[i]), cases[i].ground ? "idle" : "fall");
    }
}

TEST_F(Mammals, FrictionIsZeroOnlyWhileWalkingOrRunning)
{
    Node* node = standing();
    // Finds the fixture named "main" among the node's fixture components.
    auto* main = static_cast<Box2dFixture*>(node->getComponentThatImplements(Box2dFixture::_info.id,
                                                                              Symbolize("main")));
    ASSERT_NE(main, nullptr);
    // Walk appears twice, so friction is seen to drop back to 0 after idle, buildupJump, sit and
    // lie. Liedown last shows the value of 1 restored after walking.
    for (const char* name : {"walk", "run", "idle", "buildupJump", "sit", "lie", "walk", "liedown"}) {
        enter(node, name);
        // A movement update alone applies the state's friction, with no machine decision in
        // between.
        movement(node)->update(UPDATE_4);
        const bool moving = std::string(name) == "walk" || std::string(name) == "run";
        EXPECT_EQ(main->friction(), moving ? 0.0f : 1.0f) << name;
    }
}

TEST_F(Mammals, JumpTurnAndRunSpeed)
{
    Node* node = standing();
    MammalPilot* p = pilot(node);

    // The impulse comes with entering "jump"; a vertical jump alone is none.
    setVelocity(node, {0.0f, 0.0f});
    p->setJumpDirection({0.0f, 1.0f});
    enter(node, "jump");
    // A purely vertical direction gives no impulse, yet it is still consumed: the direction reads
    // zero afterwards.
    EXPECT_EQ(body(node)->velocity(), glm::vec2(0.0f));
    EXPECT_EQ(p->jumpDirection(), glm::vec2(0.0f));
    enter(node, "idle");
    p->setJumpDirection({0.6f, 0.8f});
    enter(node, "jump");
    // Starting from rest, direction (0.6, 0.8) on entering jump gives velocity (6, 8), a speed of
    // 10 along the direction.
    EXPECT_NEAR(body(node)->velocity().x, 6.0f, 1e-4f);
    EXPECT_NEAR(body(node)->velocity().y, 8.0f, 1e-4f);
    EXPECT_EQ(p->jumpDirection(), glm::vec2(0.0f)) << "spent";

    auto* controller = node->getComponent<AnimationController>();
    enter(node, "idle");
    struct Case {
        float vx;
        int forced;
        bool flipped;
    };
    // At -3 the animal still faces right and at -3.01 it turns, so the leftward speed must exceed
    // 3. A forced orientation of -1 turns it even at rest.
    for (const Case& c : {Case{-3.0f, 0, false}, Case{-3.01f, 0, true}, Case{0.0f, -1, true}}) {
        controller->setFlip(false);
        setVelocity(node, {c.vx, 0.0f});
        p->setForceOrientation(c.forced);
        movement(node)->update(UPDATE_4);
        EXPECT_EQ(controller->isFlipped(), c.flipped) << c.vx << " forced " << c.forced;
    }
    // Reset so the forced facing does not reach the run-speed checks.
    p->setForceOrientation(0);

    // Sliding counts: the speed, not the pilot, decides.
    p->setWalkDirection(0);
    setVelocity(node, {5.0f, 0.0f});
    // Speed 5 is not run speed and -5.01 is: the magnitude must exceed 5, in either direction,
    // with no walk wish.
    EXPECT_FALSE(movement(node)->hasRunSpeed());
    setVelocity(node, {-5.01f, 0.0f});
    EXPECT_TRUE(movement(node)->hasRunSpeed());
}

TEST_F(Mammals, PostureLeansIntoTheFlightAndIsFiniteAtRest)
{
    ground();
    Node* node = animal("leaner", {0.0f, 0.6f}, "<MammalMovement/>", true,
                        [](Node* n) { TestSupport::addFromXml<NodeAnimator>(n, "<NodeAnimator/>"); });
    seconds(0.5f);
    auto* animator = node->getComponent<NodeAnimator>();
    auto* controller = node->getComponent<AnimationController>();
    // 45° in radians is about 0.785, so half ≈ 0.393. The posture is half the flight angle, held
    // within half of 45°: velocity (1, 1) flies at 45° and gives exactly half.
    const float half = 0.5f * 45.0f * 0.017453292f; // postureFactor of the limit
    struct Case {
        const char* state;
        glm::vec2 v;
        bool facingLeft;
        float target;
    };
    // At rest in fall the flight angle has no direction, yet the target is the finite upper limit.
    // In the last case, velocity (-10, -0.01) facing left sinks atan(0.01 / 10) ≈ 0.001 rad,
    // halved to -0.0005.
    const Case cases[] = {
        {"idle", {0.0f, 0.0f}, false, 0.0f},         // level ground
        {"fall", {0.0f, 0.0f}, false, half},         // no direction: the upper limit
        {"jump", {1.0f, 1.0f}, false, half},         // rising to the right
        {"fall", {1.0f, -1.0f}, false, -half},       // sinking to the right
        {"jump", {-1.0f, 1.0f}, true, half},         // rising, facing left
        {"fall", {-10.0f, -0.01f}, true, -0.0005f},  // nearly level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.v.x) + "," + std::to_string(c.v.y));
        enter(node, c.state);
        controller->setFlip(c.facingLeft);
        setVelocity(node, c.v);
        movement(node)->update(UPDATE_4);
        // The target of the animator's current keyframe holds the posture angle set by the
        // movement.
        const float target = animator->currentKeyframe().target();
        // Zero velocity must not yield NaN.
        ASSERT_TRUE(std::isfinite(target));
        EXPECT_NEAR(target, c.target, 1e-3f);
    }
}

TEST_F(Mammals, AMammalMissingAPartStaysStillAndSaysSoOnce)
{
    ground();
    LogCapture log;
    Node* node = make("incomplete");
    node->setPosition({0.0f, 0.6f});
    // Built by hand like the rig, but without an AnimationController.
    addBody(node);
    addBox(node, glm::vec2(0.5f), "name=\"main\" collisionCategory=\"creature\" collisionMask=\"environment\"");
    TestSupport::addFromXml<MammalPilot>(node, "<MammalPilot walkDirection=\"1\"/>");
    addXml<MammalMovement>(node, "<MammalMovement/>");
    addXml<MammalStateMachine>(node, "<MammalStateMachine/>");
    addXml<NodeAnimator>(make("body", node), "<NodeAnimator/>");
    start(node);
    // The missing controller is named once in the log, during start.
    EXPECT_EQ(occurrences(log.text(), "AnimationController"), 1u) << log.text();
    seconds(1.0f);
    // Asked to walk right for 1 s, it still has no x velocity.
    EXPECT_NEAR(body(node)->velocity().x, 0.0f, 1e-3f) << "inert";
}

// --- Ram ---

class Rams : public Mammals {
protected:
    void SetUp() override
    {
        Mammals::SetUp();
        ground();
        // The Ram component goes in through `more`, so it is built with the rest of the rig.
        ram = animal("ram", {0.0f, 0.6f}, "<MammalMovement/>", true, [](Node* node) {
            TestSupport::addFromXml<Ram>(node, "<Ram/>");
        });
        seconds(0.5f);
        // After 0.5 s of settling, the visitor appears at x = 6, ahead of the ram to its right.
        bird = visitor("hoopoe", {6.0f, 0.6f});
        stuns.listen(bird);
    }

    Node* visitor(const char* name, glm::vec2 at)
    {
        Node* node = make(name);
        node->setPosition(at);
        // Kinematic, so gravity leaves it where it is placed.
        addBody(node, b2_kinematicBody);
        // A small sensor of the player category. Its fixture is what the ram events carry.
        Box2dFixture* fixture = addBox(node, glm::vec2(0.2f), "collisionCategory=\"player\" sensor=\"true\"");
        fixtures.push_back(fixture);
        start(node);
        return node;
    }
    // The body carries the node: both are moved.
    static void place(Node* node, glm::vec2 at)
    {
        // Both are set, so the visitor's position reads the same through the body and the node.
        body(node)->setPosition(at);
        node->setPosition(at);
    }
    static Box2dFixture* fixtureOf(Node* node) { return node->getComponent<Box2dFixture>(); }
    void notice(Node* node) { emit(CreatureEvents::noticeAreaEnter, node); }
    void leave(Node* node) { emit(CreatureEvents::noticeAreaLeave, node); }
    void hit(Node* node) { emit(CreatureEvents::hitAreaEnter, node); }
    void emit(const char* event, Node* node)
    {
        // Events in the ram's scope carry the visitor's fixture as their data.
        Singleton<EventManager>::instance()->emitEvent("ram", event, fixtureOf(node));
    }
    Ram* ramOf() const { return ram->getComponent<Ram>(); }

    struct Stuns : StunRecorder {
        void listen(Node* node)
        {
            // Connects to the bird's own scope, its path name, so only pushes sent to the bird are
            // recorded.
            Singleton<EventManager>::instance()
                ->getEvent(node->pathName(), LifeEvents::stunByEnvironment)
                ->connectMethod<StunRecorder, &StunRecorder::fired>(this);
        }
    } stuns;

    Node* ram = nullptr;
    Node* bird = nullptr;
    std::vector<Box2dFixture*> fixtures;
};

TEST_F(Rams, WarnsThenChargesAndChecksTheSideEveryRammingTime)
{
    MammalPilot* p = pilot(ram);
    // At x = 45: a 3 s run at about 10 covers about 30 from x = 0, so the bird stays ahead.
    place(bird, {45.0f, 0.6f}); // still ahead after a run of 3 s
    notice(bird);
    EXPECT_TRUE(p->isRamming());
    EXPECT_EQ(p->forceOrientation(), 0) << "already facing the bird";
    EXPECT_STREQ(ramOf()->currentTarget(), "hoopoe");
    // Two steps let the machine take idle to buildupRam.
    step(2);
    EXPECT_EQ(state(ram), "buildupRam");
    hit(bird);
    EXPECT_TRUE(stuns.pushes.empty()) << "no stun while warning";

    // Two steps plus 1.9 s is about 1.93 s after the notice, still warning. Another 0.2 s passes 2
    // s and the charge begins, with the ramming wish cleared.
    seconds(1.9f);
    EXPECT_EQ(p->walkDirection(), 0);
    seconds(0.2f);
    EXPECT_EQ(p->walkDirection(), 1) << "charges after 2 s";
    EXPECT_FALSE(p->isRamming());
    // One second into the charge, the speed has reached run.
    seconds(1.0f);
    EXPECT_EQ(state(ram), "run");

    // Still ahead at the check: runs on. Behind at the next: warns again.
    seconds(2.0f);
    EXPECT_EQ(p->walkDirection(), 1);
    // After 3 s of charging (1 + 2) the check found the bird ahead. Placed 5 behind now, within
    // the next 3 s the ram warns again toward the left.
    place(bird, {ram->position().x - 5.0f, 0.6f});
    seconds(3.0f);
    EXPECT_EQ(p->walkDirection(), 0);
    EXPECT_TRUE(p->isRamming());
    EXPECT_EQ(ramOf()->rammingDirection(), -1);
}

TEST_F(Rams, StunsWhatMeetsItsHeadWhileItRuns)
{
    notice(bird);
    seconds(2.2f);
    ASSERT_EQ(pilot(ram)->walkDirection(), 1);
    // The bird is one unit right of and above the ram.
    place(bird, ram->position() + glm::vec2(1.0f, 1.0f));
    hit(bird);
    ASSERT_EQ(stuns.pushes.size(), 1u);
    // The push has length 3 along (1, 1) normalised, about (2.121, 2.121).
    EXPECT_NEAR(glm::length(stuns.pushes[0]), 3.0f, 1e-4f);
    EXPECT_NEAR(stuns.pushes[0].x, stuns.pushes[0].y, 1e-4f) << "away from the ram";

    // On the ram's own spot: pushed along the charge.
    place(bird, ram->position());
    hit(bird);
    ASSERT_EQ(stuns.pushes.size(), 2u);
    // With no offset, the push is length 3 along +x, the charge's direction.
    EXPECT_EQ(stuns.pushes[1], glm::vec2(3.0f, 0.0f));
}

TEST_F(Rams, SideAndFacingFollowTheTargetsX)
{
    // Level with the ram counts as the left side.
    place(bird, {ram->position().x, 3.0f});
    // Same x, the bird directly above the ram.
    notice(bird);
    EXPECT_EQ(pilot(ram)->forceOrientation(), -1);
    EXPECT_EQ(ramOf()->rammingDirection(), -1);
}

TEST_F(Rams, LeavingTheAreaLosesTheTargetButNotTheRun)
{
    // A second visitor, further right at x = 8.
    Node* other = visitor("other", {8.0f, 0.6f});
    notice(bird);
    notice(other);
    // The later notice takes the target.
    EXPECT_STREQ(ramOf()->currentTarget(), "other");
    // The bird leaves even though it is not the current target.
    leave(bird);
    EXPECT_EQ(ramOf()->currentTarget(), nullptr) << "either leaving loses the target";
    // Three seconds without a target bring no charge.
    seconds(3.0f);
    EXPECT_EQ(pilot(ram)->walkDirection(), 0) << "the warning's task went too";
    EXPECT_TRUE(pilot(ram)->isRamming()) << "frozen in the build-up";

    // Noticed again, the warning starts anew and charges after 2 s.
    notice(bird);
    seconds(2.2f);
    ASSERT_EQ(pilot(ram)->walkDirection(), 1);
    // Leaves during the charge.
    leave(bird);
    seconds(3.5f);
    EXPECT_EQ(pilot(ram)->walkDirection(), 1) << "runs on";
    // The hit comes with no target.
    hit(bird);
    EXPECT_TRUE(stuns.pushes.empty()) << "without a target it stuns nobody";
}

// --- Elder ---

TEST_F(Mammals, ElderSleepsAtStartAndEntersWhatLevelLogicNames)
{
    // Enter and exit names of four states, listened to before the elder is built.
    Journal journal;
    for (const char* name : {"enterIdle", "enterLook", "enterSleep", "enterWakeUp", "exitIdle", "exitLook",
                             "exitSleep", "exitWakeUp"})
        journal.listen("owl", name);
    Node* node = make("owl");
    auto* elder = addXml<Elder>(node, "<Elder/>");
    start(node);
    // Only enterSleep fires at start. No exit name appears in any expected record.
    EXPECT_EQ(journal.seen, std::vector<std::string>{"enterSleep"});
    PropertyBase* current = elder->getProperty("currentState");
    ASSERT_NE(current, nullptr);
    // Setting "look" twice fires enterLook twice. "nobody" fires nothing and leaves idle current.
    for (const char* name : {"wakeUp", "look", "look", "idle", "nobody"})
        current->setString(elder, name);
    EXPECT_EQ(journal.seen,
              (std::vector<std::string>{"enterSleep", "enterWakeUp", "enterLook", "enterLook", "enterIdle"}));
    EXPECT_STREQ(elder->currentStateName(), "idle");
}

TEST_F(Mammals, ElderWakesForItsVisitorsAndSleepsOnlyAfterTheLastHasLeft)
{
    Node* node = make("owl");
    // A static body with a Trigger, whose enter and leave reports in the owl's scope drive the
    // elder.
    addBody(node, b2_staticBody);
    addXml<Trigger>(node, "<Trigger/>");
    auto* elder = addXml<Elder>(node, "<Elder/>");
    start(node);
    ASSERT_STREQ(elder->currentStateName(), "sleep");
    // The trigger's reports in game time (two visitors, one at a time
    // events), and the state expected after each; it looks round 2 s after
    // a visitor came, falls asleep 3 s after the last has left.
    const struct {
        float at;
        const char* report; // "onEnter", "onLeave" or none
        const char* state;
    } steps[] = {
        {0.0f, TriggerEvents::enter, "wakeUp"},
        {0.0f, TriggerEvents::enter, "wakeUp"},
        {1.0f, TriggerEvents::leave, "wakeUp"},
        {2.1f, nullptr, "look"},   // one visitor is still there
        {5.0f, nullptr, "look"},   // and keeps it awake
        {5.0f, TriggerEvents::leave, "look"}, // the last: asleep at 8
        {5.5f, TriggerEvents::enter, "wakeUp"},
        {8.5f, nullptr, "look"}, // the return called off the sleep
        {9.0f, TriggerEvents::leave, "look"},
        {12.5f, nullptr, "sleep"},
        {13.0f, TriggerEvents::enter, "wakeUp"},
        {14.0f, TriggerEvents::leave, "wakeUp"}, // gone before it looked round
        {15.5f, nullptr, "wakeUp"},
        {17.5f, nullptr, "sleep"},
    };
    // The arrival at 0 makes a look due at 2, and one visitor remains after 1, so it looks at 2.1.
    // The last leave at 5 would sleep at 8, but the return at 5.5 cancels that and looks at 7.5.
    // The leave at 9 sleeps at 12. The arrival at 13 and leave at 14 drop the look due at 15, and
    // sleep falls at 17.
    for (const auto& s : steps) {
        // The clock is set to absolute game time, not advanced, and tasks due by then run before
        // the report is sent.
        clock() = s.at;
        tasks()->update();
        if (s.report)
            Singleton<EventManager>::instance()->emitEvent("owl", s.report, nullptr);
        EXPECT_STREQ(elder->currentStateName(), s.state) << "at " << s.at << (s.report ? " after " : "")
                                                         << (s.report ? s.report : "");
    }
}

} // namespace

namespace {

// The ground creature's transition table, every row reached: from each
// state, the pilot's wishes, the ground, the speed and the body animation
// its row reads lead to its target in one decision. One transition serves
// several states; each state's place of it counts on its own.
enum MammalInput : unsigned {
    // One bit per input, so a row ORs several together. A missing bit means the wish is cleared,
    // or, for the last three, the ground kept, standing speed and no sinking.
    Sitting = 1u << 0,
    Lying = 1u << 1,
    Walking = 1u << 2,
    Ducking = 1u << 3,
    Ramming = 1u << 4,
    Jumping = 1u << 5,
    NoGround = 1u << 6, // the ground contact lost
    RunSpeed = 1u << 7, // faster than a run's threshold
    Sinking = 1u << 8,  // moving down
};

// One row: the state entered, its inputs, and the state expected after one decision.
struct MammalRow {
    const char* from;
    unsigned inputs;
    const char* to;
};

// Rows with inputs 0 leave their state once nothing holds: the wish is cleared or the body
// animation has finished during the settle. Twenty-eight rows in all.
const MammalRow kMammalRows[] = {
    {"sit", 0, "situp"},
    {"idle", Sitting, "sitdown"},
    {"lie", 0, "standup"},
    {"idle", Lying, "liedown"},
    {"walk", 0, "idle"},
    {"fall", 0, "idle"},
    {"standup", 0, "idle"},
    {"buildupJump", 0, "idle"},
    {"situp", 0, "idle"},
    {"buildupRam", 0, "idle"},
    {"liedown", 0, "lie"},
    {"sitdown", 0, "sit"},
    {"idle", Walking, "walk"},
    {"run", Walking, "walk"},
    {"walk", Walking | RunSpeed, "run"},
    {"buildupRam", Ramming | RunSpeed, "run"},
    {"idle", Ducking, "buildupJump"},
    {"walk", Walking | Ducking, "buildupJump"},
    {"run", Walking | RunSpeed | Ducking, "buildupJump"},
    {"idle", Ramming, "buildupRam"},
    {"walk", Walking | Ramming, "buildupRam"},
    {"run", Walking | RunSpeed | Ramming, "buildupRam"},
    {"buildupJump", Ducking | Jumping, "jump"},
    {"jump", Sinking, "fall"},
    {"idle", NoGround, "fall"},
    {"walk", Walking | NoGround, "fall"},
    {"run", Walking | RunSpeed | NoGround, "fall"},
    {"buildupJump", Ducking | NoGround, "fall"},
};

TEST_F(Mammals, EveryRowOfTheTransitionTableLeadsFromItsStateToItsTarget)
{
    // Keys of the transitions seen to fire, collected over every row.
    std::set<TestSupport::TransitionKey> taken;
    std::size_t transitions = 0;
    ground();
    int n = 0;
    for (const MammalRow& row : kMammalRows) {
        SCOPED_TRACE(std::string(row.from) + " to " + row.to);
        // A fresh animal standing on the ground, its body animation done.
        ++n;
        // x = 3n - 48 spaces the 28 animals 3 apart, from -45 to 36, on the one ground running
        // from -50 to 50.
        Node* node = animal(("animal" + std::to_string(n)).c_str(), {3.0f * n - 48.0f, 0.6f});
        seconds(0.3f);
        ASSERT_EQ(state(node), "idle");
        // Read from each fresh machine. The last read is compared with the row count at the end.
        transitions = TestSupport::transitionCount(*machine(node)->stateMachine());
        enter(node, row.from);
        ASSERT_EQ(state(node), row.from);
        MammalPilot* p = pilot(node);
        // Every wish is written on each row from its bit's presence, so nothing remains from the
        // animal's start.
        p->setIsSitting(row.inputs & Sitting);
        p->setIsLying(row.inputs & Lying);
        p->setWalkDirection(row.inputs & Walking ? 1 : 0);
        p->setIsDucking(row.inputs & Ducking);
        p->setIsRamming(row.inputs & Ramming);
        p->setIsJumping(row.inputs & Jumping);
        if (row.inputs & NoGround)
            movement(node)->resetGroundCollision();
        // Speed 40 is far past the run threshold of 5 seen above, and -1 is a sinking speed.
        setVelocity(node, {row.inputs & RunSpeed ? 40.0f : 0.0f, row.inputs & Sinking ? -1.0f : 0.0f});
        // Read before the decision, since update moves the machine on and the key names the
        // transition about to be taken.
        const TestSupport::TransitionKey next = TestSupport::nextTransition(*machine(node)->stateMachine());
        machine(node)->update(UPDATE_4);
        EXPECT_EQ(state(node), row.to) << "by the transition " << next.second << " of " << next.first;
        // Only a transition that produced the row's target is credited.
        if (state(node) == row.to)
            taken.insert(next);
        // Deactivated so the finished animal stays out of the later rows.
        node->setActive(false);
    }
    // The first animal's machine lists every transition. Any not credited by some row fails the
    // check.
    Node* first = Singleton<NodeManager>::instance()->getNode("animal1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TestSupport::transitionsNotTaken(*machine(first)->stateMachine(), taken), std::set<std::string>{});
    // One row per transition: 28 rows for 28 transitions.
    EXPECT_EQ(transitions, std::size(kMammalRows));
}

} // namespace

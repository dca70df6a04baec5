// The node animator: playback timing (blend-in, end, loops, pause, sync),
// transformation poses with their pivot, sprite keyframes and the physics
// drive's targets and torque.
#include "components/spatial/NodeAnimator.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/spatial/AnimationController.h"
#include "core/NodeManager.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationFixture.h"
#include "core/properties/PropertyBase.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Float pi, used for the expected angles.
constexpr float pi = 3.1415927f;

// Animation fixture whose tests call the update stages themselves, so playback moves only with the
// fixture's clock.
class NodeAnimatorTest : public AnimationFixture {
protected:
    // Every call makes a new node "finch" at (5,5); that starting pose is what an animation blends
    // in from.
    NodeAnimator* animator(const char* xml = "<NodeAnimator/>")
    {
        node = make("finch");
        node->setPosition(glm::vec2(5, 5));
        auto* result = add<NodeAnimator>(node, xml);
        stage(node, INIT_TREE_BUILT);
        return result;
    }
    // One frame of `seconds` after the last: the tick stage, then the frame's.
    void frameAt(NodeAnimator* a, double seconds)
    {
        // The time is absolute, 100 s plus the offset, so each offset counts from the play made at
        // clock time 100.
        clock.time = 100.0 + seconds;
        a->update(UPDATE_2);
        a->update(UPDATE_128);
    }

    Node* node = nullptr;
};

// Keyframes at 30 frames per second moving x from 1 to 2 (and so on).
const char* const moveFrom0To30 = R"(<animation type="Transformation">
    <keyframe index="0" position="1 0"/><keyframe index="30" position="2 0"/></animation>)";

TEST_F(NodeAnimatorTest, PlaybackTiming)
{
    // One check at `at` seconds after play: the expected x, whether the animation reads finished,
    // and the tolerance allowed for that check.
    struct Step {
        double at;
        float x;
        bool finished;
        float tolerance = 1e-3f;
    };
    struct Case {
        const char* name;
        const char* xml;
        std::vector<Step> steps;
    };
    // All keyframe indices are at the default 30 frames per second. The blend-in case ramps from x
    // = 5 to 1 over 0.2 s, so x is 3 at 0.1 s. In the loopAt="1" case the loop runs from frame 40
    // back to frame 10, 30 frames long: 1.4 s is frame 42, which maps to frame 12 and x = 12;
    // 100.5 s is frame 3015, (3015 − 10) mod 30 = 5, so frame 15 and x = 15. For equal indices,
    // 1/6 s is frame 5, halfway from 7 to 17, so x = 12.
    const Case cases[] = {
        {"first keyframe at 0 shows at once", moveFrom0To30, {{0.0, 1.0f, false}, {0.5, 1.5f, false}}},
        {"first keyframe at 6 blends in from the pose in 0.2 s",
         R"(<animation><keyframe index="6" position="1 0"/><keyframe index="36" position="2 0"/></animation>)",
         {{0.0, 5.0f, false}, {0.1, 3.0f, false}, {0.2, 1.0f, false}}},
        {"0 and 30 finish at 1 s and keep the last pose",
         moveFrom0To30,
         {{0.98, 1.98f, false}, {1.01, 2.0f, true}, {3.0, 2.0f, true}}},
        {"loopAt 1 over 0/10/20/40 loops 30 frames and never finishes",
         R"(<animation loopAt="1"><keyframe index="0" position="0 0"/><keyframe index="10" position="10 0"/>
            <keyframe index="20" position="20 0"/><keyframe index="40" position="40 0"/></animation>)",
         {{0.5, 15.0f, false}, {1.0, 30.0f, false}, {1.4, 12.0f, false}, {2.0, 30.0f, false},
          {100.5, 15.0f, false}, {20000.5, 15.0f, false, 0.1f}}},
        // Millions of loops in one advance are skipped at once, not stepped.
        {"a huge frame rate loops in one step",
         R"(<animation loopAt="0" frameRate="1e30"><keyframe index="0" position="0 0"/>
            <keyframe index="10" position="10 0"/></animation>)",
         {{0.5, 5.0f, false, 5.0f}, {1.5, 5.0f, false, 5.0f}}},
        {"a single keyframe finishes at once", R"(<animation><keyframe index="0" position="3 0"/></animation>)",
         {{0.0, 3.0f, true}}},
        {"a single keyframe with a loop finishes too",
         R"(<animation loopAt="0"><keyframe index="0" position="3 0"/></animation>)",
         {{0.0, 3.0f, true}}},
        // A loop of length zero would jump back without end: it holds the last keyframe.
        {"a loop ending where it starts holds the last keyframe",
         R"(<animation loopAt="1"><keyframe index="0" position="0 0"/><keyframe index="10" position="10 0"/></animation>)",
         {{0.2, 6.0f, false}, {0.5, 10.0f, true}, {2.0, 10.0f, true}}},
        {"a loop back to a keyframe of the same index holds as well",
         R"(<animation loopAt="1"><keyframe index="0" position="0 0"/><keyframe index="10" position="10 0"/>
            <keyframe index="10" position="20 0"/></animation>)",
         {{0.2, 6.0f, false}, {0.5, 20.0f, true}}},
        // Keyframes sharing an index have no time between them: the later one.
        {"equal indices give the later keyframe, no NaN",
         R"(<animation><keyframe index="0" position="0 0"/><keyframe index="0" position="7 0"/>
            <keyframe index="10" position="17 0"/></animation>)",
         {{0.0, 7.0f, false}, {1.0 / 6.0, 12.0f, false}}},
    };
    // Counter that gives each case's animation its own name.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case plays from clock time 100.
        clock.time = 100.0;
        Animation* anim = animation(("timing" + std::to_string(++n)).c_str(), c.xml);
        NodeAnimator* a = animator();
        a->playAnimation(anim);
        for (const Step& step : c.steps) {
            frameAt(a, step.at);
            // Catches a NaN, as from a division by the zero time between equal indices.
            EXPECT_TRUE(std::isfinite(node->position().x));
            EXPECT_NEAR(node->position().x, step.x, step.tolerance) << "at " << step.at;
            EXPECT_EQ(a->animationFinished(), step.finished) << "at " << step.at;
        }
        // Removes this case's animator before the next case makes a new node and animator.
        node->removeComponent(a, true);
    }
}

TEST_F(NodeAnimatorTest, PauseResumesExactlyAndIgnoresNewAnimations)
{
    Animation* move = animation("move", moveFrom0To30);
    Animation* other = animation("other", R"(<animation><keyframe index="0" position="9 9"/></animation>)");
    NodeAnimator* a = animator();
    a->playAnimation(move);
    frameAt(a, 0.25);
    // 0.25 s into the 1 s leg from 1 to 2 gives x = 1.25.
    EXPECT_NEAR(node->position().x, 1.25f, 1e-4f);
    a->setPause(true);
    frameAt(a, 1.25);
    EXPECT_NEAR(node->position().x, 1.25f, 1e-4f);
    a->playAnimation(other);
    EXPECT_EQ(a->currentAnimation(), move);
    // While paused, playAnimation changes neither the animation nor the mode.
    EXPECT_EQ(a->mode(), NodeAnimator::Paused);
    frameAt(a, 2.25);
    a->setPause(false);
    // Unpaused at clock offset 2.25, the 0.25 s to 2.5 adds to the 0.25 s played before the pause:
    // 0.5 s in total, so x = 1.5. The paused time does not count.
    frameAt(a, 2.5);
    EXPECT_NEAR(node->position().x, 1.5f, 1e-3f);

    // The name form finds level names and ignores unknown ones.
    a->getProperty("animationName")->setString(a, "nothing");
    EXPECT_EQ(a->currentAnimation(), move);
    a->getProperty("animationName")->setString(a, "other");
    EXPECT_EQ(a->currentAnimation(), other);
    EXPECT_STREQ(a->currentAnimationName(), "other");
}

TEST_F(NodeAnimatorTest, SyncPlaysInPhaseWithAnEarlierAnimator)
{
    Animation* move = animation("move", moveFrom0To30);
    NodeAnimator* early = animator();
    early->playAnimation(move);
    Node* second = make("second");
    auto* late = add<NodeAnimator>(second, "<NodeAnimator/>");
    clock.time = 100.5;
    // The late animator starts 0.5 s after the early one; sync puts it in the early one's phase.
    late->playAnimation(move);
    late->sync(*early);
    frameAt(early, 0.75);
    // Only the frame stage is run for the late animator; it must still match the early one at 0.75
    // s, x = 1.75.
    late->update(UPDATE_128);
    EXPECT_NEAR(second->position().x, node->position().x, 1e-5f);
    EXPECT_NEAR(node->position().x, 1.75f, 1e-3f);
}

TEST_F(NodeAnimatorTest, RotationTakesTheShortWayAndThePivotStaysPut)
{
    // Halfway through a turn from 170° to −170°, the short way passes through ±180° rather than 0.
    // The check uses fabs because the sign at ±pi can go either way.
    Animation* turn = animation("turn", R"(<animation><keyframe index="0" rotation="2.9670597"/>
        <keyframe index="30" rotation="-2.9670597"/></animation>)"); // 170 to -170 degrees
    NodeAnimator* a = animator();
    a->playAnimation(turn);
    frameAt(a, 0.5);
    EXPECT_NEAR(std::fabs(node->rotation()), pi, 1e-4f);

    // With a "pivot" child the keyframe places the pivot in the parent's space.
    Node* body = make("body");
    body->setPosition(glm::vec2(10, 0));
    Node* wing = make("wing", body);
    Node* pivot = make("pivot", wing);
    // The pivot sits 1 unit along the wing, so the wing's own origin must be placed 1 unit from
    // the keyframe position.
    pivot->setPosition(glm::vec2(1, 0));
    auto* wingAnimator = add<NodeAnimator>(wing, "<NodeAnimator/>");
    Animation* swing = animation("swing", R"(<animation><keyframe index="0" position="2 3" rotation="1.5707964"/>
        <keyframe index="30" position="2 3" rotation="1.5707964"/></animation>)");
    wingAnimator->playAnimation(swing);
    // Applied at playAnimation with no frame, since a first keyframe at 0 shows at once: body
    // (10,0) plus (2,3) gives (12,3).
    EXPECT_NEAR(pivot->worldPosition().x, 12.0f, 1e-4f);
    EXPECT_NEAR(pivot->worldPosition().y, 3.0f, 1e-4f);
    EXPECT_NEAR(wing->rotation(), pi / 2, 1e-5f);
}

TEST_F(NodeAnimatorTest, SpriteKeyframesSetFrameVisibilityAndBlendColour)
{
    node = make("wing");
    auto* sprite = add<SpriteRenderer>(node, "<SpriteRenderer/>");
    auto* a = add<NodeAnimator>(node, R"(<NodeAnimator targetType="Sprite"/>)");
    stage(node, INIT_TREE_BUILT);
    ASSERT_NE(sprite, nullptr);
    Animation* flash = animation("flash", R"(<animation type="Sprite">
        <keyframe index="3" frame="2" useKeyColor="true" blendColor="1 0 0 1"/>
        <keyframe index="9" frame="-1" visible="false" blendColor="0 0 1 1"/>
        <keyframe index="12" frame="5"/></animation>)");
    a->playAnimation(flash);
    // Before the first keyframe a sprite animation changes nothing.
    EXPECT_EQ(sprite->frame(), 0u);
    // 0.101 s rather than 0.1 s lands just past frame 3, so rounding cannot leave playback at
    // frame 2.
    frameAt(a, 0.101); // frame 3
    EXPECT_EQ(sprite->frame(), 2u);
    EXPECT_TRUE(sprite->visible());
    EXPECT_NEAR(sprite->blendColor().r, 1.0f, 1e-2f);
    frameAt(a, 0.2); // frame 6, halfway to the blue keyframe
    // Frame 6 lies halfway between red at frame 3 and blue at frame 9, so red and blue are both
    // 0.5.
    EXPECT_NEAR(sprite->blendColor().r, 0.5f, 1e-3f);
    EXPECT_NEAR(sprite->blendColor().b, 0.5f, 1e-3f);
    frameAt(a, 0.301); // frame 9: the frame is kept, the sprite hidden
    EXPECT_EQ(sprite->frame(), 2u);
    EXPECT_FALSE(sprite->visible());
    frameAt(a, 0.401);
    // At frame 12 the last keyframe sets frame 5 and the animation ends.
    EXPECT_EQ(sprite->frame(), 5u);
    EXPECT_TRUE(a->animationFinished());
    EXPECT_TRUE(a->getProperty("animationFinished")->isReadOnly());
}

// While edited, setActive(true) has no effect; clearing the edit mark makes the animator active
// again, stopped.
TEST_F(NodeAnimatorTest, EditedAnimatorsStayInactive)
{
    NodeAnimator* a = animator();
    a->setEdited(true);
    EXPECT_FALSE(a->active());
    a->setActive(true);
    EXPECT_FALSE(a->active());
    a->setEdited(false);
    EXPECT_TRUE(a->active());
    EXPECT_EQ(a->mode(), NodeAnimator::Stopped);
}

// Restarts the Box2d manager before each test, so each test gets a new physics world; the scene is
// cleared before the physics is shut down.
class PhysicsAnimationTest : public NodeAnimatorTest {
protected:
    void SetUp() override
    {
        NodeAnimatorTest::SetUp();
        Singleton<Box2dManager>::instance()->shutdown();
        Singleton<Box2dManager>::instance()->init();
    }
    void TearDown() override
    {
        clearScene();
        Singleton<Box2dManager>::instance()->shutdown();
        NodeAnimatorTest::TearDown();
    }
};

// Holds target 0.3 for 30 frames (1 s), with limits −0.2 to 0.5 set only on the first keyframe.
const char* const reachFor = R"(<animation type="Physics"><keyframe index="0" target="0.3" limits="-0.2 0.5"
    maxMotorTorque="50"/><keyframe index="30" target="0.3" maxMotorTorque="50"/></animation>)";

TEST_F(PhysicsAnimationTest, TargetsFollowTheMirroring)
{
    struct Case {
        glm::vec2 scale;
        float target;
    };
    // A mirror in x negates the target; a mirror in y, or in both axes, gives pi − 0.3.
    const Case cases[] = {
        {{1, 1}, 0.3f},
        {{-1, 1}, -0.3f},     // x mirrored
        {{1, -1}, pi - 0.3f}, // y mirrored
        {{-1, -1}, pi - 0.3f},
    };
    Animation* reach = animation("reach", reachFor);
    for (const Case& c : cases) {
        NodeAnimator* a = animator();
        node->setScale(c.scale);
        a->playAnimation(reach);
        frameAt(a, 0.5);
        EXPECT_NEAR(a->lastTarget(), c.target, 1e-5f) << c.scale.x << " " << c.scale.y;
        // Unless the animator is told not to mirror angles.
        a->setFlipAngles(false);
        frameAt(a, 0.6);
        EXPECT_NEAR(a->lastTarget(), 0.3f, 1e-5f);
        // Removes the animator so the next case's new node carries only its own.
        node->removeComponent(a, true);
    }
}

TEST_F(PhysicsAnimationTest, WithoutAJointATorqueTurnsTheBody)
{
    Animation* reach = animation("reach", reachFor);
    node = make("wing");
    auto* body = add<Box2dBody>(node, R"(<Box2dBody bodyType="dynamic" gravityScale="0"/>)");
    auto* a = add<NodeAnimator>(node, "<NodeAnimator/>");
    stage(node, INIT_TREE_BUILT);
    ASSERT_NE(body->body(), nullptr);
    // A shape gives the body its rotational inertia.
    b2CircleShape disc;
    disc.m_radius = 0.5f;
    body->body()->CreateFixture(&disc, 1.0f);
    a->playAnimation(reach);
    // 310 ticks at 300 Hz are about 1.03 s, past the 1 s animation.
    for (int tick = 0; tick < 310; ++tick) {
        clock.time += 1.0 / 300.0;
        a->update(UPDATE_2);
        Singleton<Box2dManager>::instance()->update(1.0f / 300.0f);
    }
    // It settles near the target (the damping term stops it overshooting far).
    EXPECT_NEAR(body->angle(), 0.3f, 0.05f);
    // Finished, a physics animation holds its last target.
    EXPECT_TRUE(a->animationFinished());
    // The clock is not advanced, so no new keyframe is reached; only the held target drives the
    // body.
    for (int tick = 0; tick < 300; ++tick) {
        a->update(UPDATE_2);
        Singleton<Box2dManager>::instance()->update(1.0f / 300.0f);
    }
    EXPECT_NEAR(body->angle(), 0.3f, 0.05f);
}

// A remote target written through the keyframe turns the body with the
// keyframe's maximal motor torque: ten times the torque, a far quicker turn.
TEST_F(PhysicsAnimationTest, TheKeyframesTorqueScalesTheTurnTowardARemoteTarget)
{
    // Angles reached with torque 2 and with torque 20.
    float turned[2] = {0.0f, 0.0f};
    const char* const animations[2] = {
        R"(<animation type="Physics"><keyframe index="0" target="0" maxMotorTorque="2"/></animation>)",
        R"(<animation type="Physics"><keyframe index="0" target="0" maxMotorTorque="20"/></animation>)"};
    for (int i = 0; i < 2; ++i) {
        Animation* weak = animation(i == 0 ? "weak" : "strong", animations[i]);
        node = make(i == 0 ? "weakWing" : "strongWing");
        auto* body = add<Box2dBody>(node, R"(<Box2dBody bodyType="dynamic" gravityScale="0"/>)");
        auto* a = add<NodeAnimator>(node, "<NodeAnimator/>");
        stage(node, INIT_TREE_BUILT);
        ASSERT_NE(body->body(), nullptr);
        b2CircleShape disc;
        disc.m_radius = 0.5f;
        body->body()->CreateFixture(&disc, 1.0f);
        a->playAnimation(weak);
        // Each animation's single keyframe sets target 0 and its torque; the remote keyframe then
        // writes target 1.
        Animation::Keyframe* pose = a->setRemoteControlled(true, false);
        ASSERT_NE(pose, nullptr);
        pose->setTarget(1.0f);
        // 30 ticks are 0.1 s.
        for (int tick = 0; tick < 30; ++tick) {
            clock.time += 1.0 / 300.0;
            a->update(UPDATE_2);
            Singleton<Box2dManager>::instance()->update(1.0f / 300.0f);
        }
        turned[i] = body->angle();
    }
    EXPECT_GT(turned[0], 0.0f) << "toward the target";
    // The stronger torque must turn the body more than three times as far in the same 0.1 s.
    EXPECT_GT(turned[1], 3.0f * turned[0]);
}

TEST_F(PhysicsAnimationTest, RemoteControlDrivesTowardTheWrittenTarget)
{
    Animation* reach = animation("reach", reachFor);
    NodeAnimator* a = animator();
    a->playAnimation(reach);
    // Unlocked remote control; the returned keyframe is the one whose target each UPDATE_2 stage
    // reads.
    Animation::Keyframe* pose = a->setRemoteControlled(true, false);
    ASSERT_NE(pose, nullptr);
    EXPECT_EQ(a->mode(), NodeAnimator::RemoteControlled);
    for (float target : {1.0f, -2.0f, 0.25f}) {
        pose->setTarget(target);
        for (int tick = 0; tick < 3; ++tick) {
            a->update(UPDATE_2);
            // Each tick must take the written target exactly.
            EXPECT_EQ(a->lastTarget(), target);
        }
    }
    // A locked remote control only swaps the animation.
    a->setRemoteControlled(true, true);
    Animation* other = animation("other", reachFor);
    a->playAnimation(other);
    EXPECT_EQ(a->mode(), NodeAnimator::RemoteControlled);
    EXPECT_EQ(a->currentAnimation(), other);
    // Leaving remote control returns no keyframe and puts the animator back to playing.
    EXPECT_EQ(a->setRemoteControlled(false, false), nullptr);
    EXPECT_EQ(a->mode(), NodeAnimator::Playing);
}

// What the bird's movements and animator lean on: a remote keyframe keeps
// the limits of the last keyframe taken over; the speed factor multiplies
// the playback rate and a new animation sets it back to 1; a locked remote
// control is not made to play; "animationFinished" reads true with nothing
// playing.
TEST_F(PhysicsAnimationTest, RemoteKeyframeLimitsSpeedFactorAndTheFinishedFlag)
{
    Animation* reach = animation("reach", reachFor);
    NodeAnimator* a = animator();
    EXPECT_TRUE(a->animationFinished()) << "none started";
    EXPECT_TRUE(a->getProperty("animationFinished") != nullptr);
    a->playAnimation(reach);
    // 0.1 s is frame 3, between the two keyframes; only the first one carries limits.
    frameAt(a, 0.1);
    Animation::Keyframe* pose = a->setRemoteControlled(true, true);
    ASSERT_NE(pose, nullptr);
    EXPECT_FLOAT_EQ(pose->lowerLimit(), -0.2f) << "the limits of the keyframe taken over";
    EXPECT_FLOAT_EQ(pose->upperLimit(), 0.5f);
    a->playAnimation(reach);
    EXPECT_EQ(a->mode(), NodeAnimator::RemoteControlled) << "locked: not made to play";
    a->setRemoteControlled(false, false);

    // Twice the speed: the one-second animation ends after half a second.
    Animation* move = animation("move", moveFrom0To30);
    NodeAnimator* b = animator();
    clock.time = 100.0;
    b->playAnimation(move);
    // At double speed, 0.45 s plays 0.9 s of the animation and 0.6 s plays 1.2 s, past its 1 s
    // end.
    b->setSpeedFactor(2.0f);
    frameAt(b, 0.45);
    EXPECT_FALSE(b->animationFinished());
    frameAt(b, 0.6);
    EXPECT_TRUE(b->animationFinished());
    b->playAnimation(move);
    EXPECT_FLOAT_EQ(b->speedFactor(), 1.0f) << "a new animation plays at its own rate";
}

// A body with a wing on a revolute joint named "animation" (motor on), and
// a controller to mirror it; the wing's shoulder is its "pivot" child.
const char* const jointedBird = R"(<node name="bird">
    <Box2dBody bodyType="static"/>
    <AnimationController/>
    <node name="wing" position="1.5 0.45">
        <Box2dBody gravityScale="0"/>
        <Path points="-0.5 -0.1, 0.5 -0.1, 0.5 0.1, -0.5 0.1"/>
        <Box2dFixture shapeType="polygon" density="1"/>
        <Box2dRevoluteJoint name="animation" autoCreate="true" anchorNode="pivot" motorEnabled="true"
                            maxMotorTorque="5"/>
        <Box2dRevoluteJoint name="other" limitEnabled="true"/>
        <NodeAnimator targetType="Physics"/>
        <node name="pivot" position="-0.5 0"/>
    </node>
</node>)";

// Up and down once a second at 30 frames per second, looping, the limits
// lopsided so that mirroring shows in them.
const char* const wingBeat = R"(<animation type="Physics" loopAt="0" frameRate="30">
    <keyframe index="0" target="0.5" limits="-0.6 0.7" limitEnabled="true" maxMotorTorque="50"/>
    <keyframe index="30" target="-0.5" limits="-0.6 0.7" limitEnabled="true" maxMotorTorque="50"/>
    <keyframe index="60" target="0.5" limits="-0.6 0.7" limitEnabled="true" maxMotorTorque="50"/></animation>)";

// Builds the bird rig under "level" and stages it through level load and start, as a level does.
// It keeps the wing, its joint named "animation", the wing's animator and the bird's controller.
class JointedWingTest : public PhysicsAnimationTest {
protected:
    void SetUp() override
    {
        PhysicsAnimationTest::SetUp();
        TiXmlDocument document;
        document.Parse(jointedBird);
        ASSERT_NE(document.RootElement(), nullptr);
        bird = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
        ASSERT_NE(bird, nullptr);
        stage(bird, INIT_LEVEL_LOADED);
        stage(bird, INIT_LEVEL_STARTED);
        wing = Node::find("bird.wing");
        ASSERT_NE(wing, nullptr);
        // The wing has two revolute joints, so the driven one is picked by its name.
        for (Component* c : jointsOf(wing))
            if (c->name() && std::string(c->name()) == "animation")
                joint = static_cast<Box2dRevoluteJoint*>(c);
        ASSERT_NE(joint, nullptr);
        ASSERT_NE(joint->joint(), nullptr);
        animator = wing->getComponent<NodeAnimator>();
        ASSERT_NE(animator, nullptr);
        controller = bird->getComponent<AnimationController>();
        ASSERT_NE(controller, nullptr);
    }

    // Collects every component on the node that implements the revolute joint type id.
    static std::vector<Component*> jointsOf(Node* node)
    {
        std::vector<Component*> joints;
        node->getComponentsThatImplement(&joints, static_cast<unsigned>(Box2dRevoluteJoint::_info.id));
        return joints;
    }

    // Simulation ticks as the frame runs them: the animators, then the step.
    void ticks(double seconds)
    {
        // Rounded to whole 300 Hz ticks: 0.4 s gives 120 ticks.
        const int count = static_cast<int>(seconds * 300.0 + 0.5);
        for (int i = 0; i < count; ++i) {
            clock.time += 1.0 / 300.0;
            animator->update(UPDATE_2);
            Singleton<Box2dManager>::instance()->update(1.0f / 300.0f);
        }
        // Copies the body's pose to the node after the steps, so the wing's position and rotation
        // read in the tests match the simulation.
        wing->getComponent<Box2dBody>()->updateNodeTransformation();
    }

    Node* bird = nullptr;
    Node* wing = nullptr;
    Box2dRevoluteJoint* joint = nullptr;
    NodeAnimator* animator = nullptr;
    AnimationController* controller = nullptr;
};

TEST_F(JointedWingTest, TheWingFollowsItsKeyframesThroughTheJointMotor)
{
    animator->playAnimation(animation("beat", wingBeat));
    EXPECT_FLOAT_EQ(joint->lowerLimit(), -0.6f) << "the first keyframe's joint settings";
    EXPECT_FLOAT_EQ(joint->upperLimit(), 0.7f);
    EXPECT_TRUE(joint->limitEnabled());
    EXPECT_FLOAT_EQ(joint->maxMotorTorque(), 50.0f);
    ticks(0.4);
    // 0.4 s is frame 12 on the way from 0.5 to −0.5: 0.5 − 12/30 = 0.1.
    EXPECT_NEAR(animator->lastTarget(), 0.1f, 0.01f);
    EXPECT_NEAR(joint->jointAngle(), animator->lastTarget(), 0.15f) << "the wing keeps up with its target";
    ticks(0.6); // 1 s: the down keyframe
    EXPECT_LT(joint->jointAngle(), -0.3f);
    ticks(1.0); // 2 s: up again, looping
    EXPECT_GT(joint->jointAngle(), 0.3f);
    // The motor speed tracks ten times the gap between target and joint angle.
    EXPECT_NEAR(joint->motorSpeed(), (animator->lastTarget() - joint->jointAngle()) * 10.0f, 0.5f);
    // The joint not named "animation" is left alone.
    for (Component* c : jointsOf(wing)) {
        if (c != joint) {
            EXPECT_FLOAT_EQ(static_cast<Box2dRevoluteJoint*>(c)->maxMotorTorque(), 0.0f);
        }
    }
}

TEST_F(JointedWingTest, AFlipMirrorsTheWingAndItsDrive)
{
    animator->playAnimation(animation("beat", wingBeat));
    ticks(0.5);
    const glm::vec2 before = wing->position();
    const float angle = wing->rotation();
    // The wing sits on the positive x side before the flip.
    ASSERT_GT(before.x, 0.9f);

    controller->setFlip(true);
    EXPECT_NEAR(wing->position().x, -before.x, 1e-3f) << "to the other side of the body";
    EXPECT_NEAR(wing->position().y, before.y, 1e-3f);
    EXPECT_NEAR(wing->rotation(), -angle, 1e-3f);
    EXPECT_NEAR(joint->jointAngle(), -angle, 1e-3f) << "the rig does not fold";
    // The limits −0.6 to 0.7 are mirrored, negated and swapped, to −0.7 to 0.6.
    EXPECT_FLOAT_EQ(joint->lowerLimit(), -0.7f);
    EXPECT_FLOAT_EQ(joint->upperLimit(), 0.6f);

    ticks(0.5); // 1 s: the down keyframe, mirrored
    EXPECT_GT(joint->jointAngle(), 0.3f);
    // The down keyframe's −0.5 is mirrored to 0.5.
    EXPECT_NEAR(animator->lastTarget(), 0.5f, 0.05f);
    EXPECT_LT(wing->position().x, -0.9f) << "it stays on the mirrored side";
    ticks(1.0); // 2 s: keyframes reached again keep the mirrored limits
    EXPECT_LT(joint->jointAngle(), -0.3f);
    EXPECT_FLOAT_EQ(joint->lowerLimit(), -0.7f);
    EXPECT_FLOAT_EQ(joint->upperLimit(), 0.6f);

    controller->setFlip(false);
    EXPECT_GT(wing->position().x, 0.9f) << "and back";
}

// Without bone rotations the limb moves to its mirror place but keeps its
// angle.
TEST_F(JointedWingTest, WithoutBoneRotationsAFlipKeepsTheWingsAngle)
{
    // Bone rotations are turned off before the animation starts.
    controller->setFlipBoneRotations(false);
    animator->playAnimation(animation("beat", wingBeat));
    ticks(0.3);
    const glm::vec2 before = wing->position();
    const float angle = wing->rotation();
    // The wing must be turned enough that a negated angle would fail the check below.
    ASSERT_GT(std::abs(angle), 0.05f);
    controller->setFlip(true);
    EXPECT_NEAR(wing->position().x, -before.x, 1e-3f);
    EXPECT_NEAR(wing->rotation(), angle, 1e-3f);
}

} // namespace

// The joint components in a real world: which bodies they join, their
// lifetime against the bodies', the anchors and limits of hinges and
// sliders, the mirror, springs, ropes and the chain walk.
#include "components/box2d/PhysicsFixture.h"

#include "components/box2d/Box2dDistanceJoint.h"
#include "components/box2d/Box2dJoint.h"
#include "components/box2d/Box2dPrismaticJoint.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/spatial/AnimationController.h"
#include "support/LogCapture.h"

#include <box2d/b2_joint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace VRN;

namespace {

// Test fixture over PhysicsFixture with helpers for bodies with a box, for joints added from XML
// without building, and for running the load stages.
class Joints : public PhysicsFixture {
protected:
    // A node with a body and a unit box, configured as a level gives it.
    static Node* bodyNode(const char* name, Node* parent, glm::vec2 position, int32_t type = b2_dynamicBody)
    {
        // The node has a body of the given type, dynamic by default, and a box with half extents
        // 0.5.
        Node* node = make(name, parent);
        node->setPosition(position);
        addBody(node, type);
        addBox(node, glm::vec2(0.5f, 0.5f));
        return node;
    }

    template <class T>
    static T* joint(Node* node, const char* xml)
    {
        // Only the component is added here; it resolves bodies or makes a joint only once load()
        // runs the stages.
        return TestSupport::addFromXml<T>(node, xml);
    }

    // The remaining load stages over every root, as a level load runs them.
    static void load(std::initializer_list<Node*> roots)
    {
        // Every root is built before any root is loaded, so name lookups in the load stage can see
        // the bodies of all the roots.
        for (Node* root : roots)
            build(root);
        for (Node* root : roots)
            loaded(root);
    }

    static Box2dBody* bodyOf(Node* node) { return node->getComponent<Box2dBody>(); }
    static b2Body* b2BodyOf(Node* node) { return bodyOf(node)->body(); }
    // A null name becomes "(null)" so that string comparisons can expect a missing body.
    static std::string text(const char* name) { return name ? name : "(null)"; }

    // A new scene for the next case of a table.
    static void restart()
    {
        // Used between table rows so the next row can reuse node names like "parent" without
        // finding the previous row's nodes.
        clearScene();
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<NodeManager>::instance()->initScene(64);
        Singleton<NodeManager>::instance()->setSceneState(0);
    }

    static void step(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            tick();
    }
};

// ---- Which bodies ------------------------------------------------------------------------

TEST_F(Joints, ByDefaultTheParentsBodyIsJoinedToTheOwnBody)
{
    // The same checks run twice, once with autoCreate and once with the joint created by code.
    for (bool autoCreate : {true, false}) {
        SCOPED_TRACE(autoCreate ? "autoCreate" : "created by code");
        Node* parent = bodyNode("parent", nullptr, glm::vec2(0.0f), b2_staticBody);
        Node* child = bodyNode("child", parent, glm::vec2(0.0f, -1.0f));
        auto* hinge = joint<Box2dRevoluteJoint>(
            child, autoCreate ? R"(<Box2dRevoluteJoint autoCreate="true"/>)" : "<Box2dRevoluteJoint/>");
        load({parent});
        EXPECT_EQ(text(hinge->bodyA()), "parent");
        EXPECT_EQ(text(hinge->bodyB()), "child");
        EXPECT_EQ(hinge->jointDef().bodyA, b2BodyOf(parent));
        EXPECT_EQ(hinge->jointDef().bodyB, b2BodyOf(child));
        if (!autoCreate) {
            EXPECT_EQ(hinge->joint(), nullptr);
            EXPECT_EQ(world()->GetJointCount(), 0);
            // Without autoCreate no joint exists until the "recreate" property callback is
            // triggered; the callback returns true when it is handled.
            EXPECT_TRUE(child->triggerPropertyCallback("Box2dRevoluteJoint", "recreate"));
        }
        ASSERT_NE(hinge->joint(), nullptr);
        EXPECT_EQ(world()->GetJointCount(), 1);
        EXPECT_EQ(reinterpret_cast<Box2dJoint*>(hinge->joint()->GetUserData().pointer), hinge);
        // Found from either body, A as well as B.
        EXPECT_EQ(physics()->getJointComponent(bodyOf(child)), hinge);
        EXPECT_EQ(physics()->getJointComponent(bodyOf(parent)), hinge);
        EXPECT_EQ(hinge->otherBody(bodyOf(child)), bodyOf(parent));
        EXPECT_EQ(hinge->otherBody(bodyOf(parent)), bodyOf(child));
        // Clearing the scene destroys the joint along with its nodes.
        restart();
        EXPECT_EQ(world()->GetJointCount(), 0);
    }
}

TEST_F(Joints, BodiesAreResolvedByNameAtLevelLoad)
{
    // Each row puts one joint on the root j. bodyA and bodyB are the names read back; b2A and b2B
    // are the nodes whose bodies the Box2D record should hold.
    struct Case {
        const char* name;
        const char* xml; // on node "j", a root with a body
        const char* bodyA;
        const char* bodyB;
        const char* b2A; // node whose body is in the record, null for none
        const char* b2B;
    };
    // A root's child can be found only by its dotted path ("other.kid"), which is then read back
    // as the short name. A joint is made only when both bodies are known and autoCreate is set.
    const Case cases[] = {
        {"a root without bodyA gets none", R"(<Box2dRevoluteJoint autoCreate="true"/>)", "(null)", "j", nullptr,
         "j"},
        {"a child by its short name is not found", R"(<Box2dRevoluteJoint bodyA="other" bodyB="kid"/>)", "other",
         "kid", "other", nullptr},
        {"a child by its path is found, read back short",
         R"(<Box2dRevoluteJoint bodyA="other" bodyB="other.kid" autoCreate="true"/>)", "other", "kid", "other",
         "kid"},
        {"a named root", R"(<Box2dRevoluteJoint bodyA="other" autoCreate="true"/>)", "other", "j", "other", "j"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* j = bodyNode("j", nullptr, glm::vec2(0.0f));
        Node* other = bodyNode("other", nullptr, glm::vec2(3.0f, 0.0f), b2_staticBody);
        Node* kid = bodyNode("kid", other, glm::vec2(3.0f, 2.0f));
        auto* hinge = joint<Box2dRevoluteJoint>(j, c.xml);
        load({j, other});
        EXPECT_EQ(text(hinge->bodyA()), c.bodyA);
        EXPECT_EQ(text(hinge->bodyB()), c.bodyB);
        // Maps a node name from the table to that node's Box2D body, with null meaning no body
        // expected.
        auto expected = [&](const char* name) -> b2Body* {
            if (!name)
                return nullptr;
            const std::string n = name;
            return b2BodyOf(n == "j" ? j : n == "other" ? other : kid);
        };
        EXPECT_EQ(hinge->jointDef().bodyA, expected(c.b2A));
        EXPECT_EQ(hinge->jointDef().bodyB, expected(c.b2B));
        // A joint exists only when both bodies resolved and autoCreate was given.
        const bool live = c.b2A && c.b2B && std::string(c.xml).find("autoCreate") != std::string::npos;
        EXPECT_EQ(hinge->joint() != nullptr, live);
        EXPECT_EQ(world()->GetJointCount(), live ? 1 : 0);
        restart();
    }
}

TEST_F(Joints, ARootOfTheOwnNamesWinsAtLevelLoad)
{
    Node* parent = bodyNode("parent", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* arm = bodyNode("arm", parent, glm::vec2(1.0f, 0.0f));
    // A second node named arm is created, this one a root.
    Node* rootArm = bodyNode("arm", nullptr, glm::vec2(5.0f, 0.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(arm, "<Box2dRevoluteJoint/>");
    build(parent);
    // At build the joint takes its own node's body. In the load stage its short name "arm" then
    // resolves to the root of that name.
    EXPECT_EQ(hinge->jointDef().bodyB, b2BodyOf(arm)) << "stage 2 takes the own body";
    EXPECT_EQ(text(hinge->bodyB()), "arm");
    build(rootArm);
    loaded(parent);
    EXPECT_EQ(hinge->jointDef().bodyB, b2BodyOf(rootArm)) << "stage 3 resolves the short name";
}

TEST_F(Joints, SettingBodiesByNothing)
{
    Node* a = bodyNode("a", nullptr, glm::vec2(0.0f));
    Node* b = bodyNode("b", nullptr, glm::vec2(1.0f, 0.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(b, R"(<Box2dRevoluteJoint bodyA="a"/>)");
    load({a, b});
    // A name that matches neither body returns body A's name, and "a" returns the other body, "b".
    EXPECT_EQ(text(hinge->otherBody("nobody")), "a") << "neither name: body A's";
    EXPECT_EQ(text(hinge->otherBody("a")), "b");
    // Both null setters are ignored and leave the name and the record unchanged.
    hinge->setBodyA(static_cast<Box2dBody*>(nullptr));
    hinge->setBodyA(static_cast<Node*>(nullptr));
    EXPECT_EQ(text(hinge->bodyA()), "a");
    EXPECT_EQ(hinge->jointDef().bodyA, b2BodyOf(a));
    // An empty name is stored, but the Box2D record still holds the body it had before.
    hinge->setBodyA("");
    EXPECT_EQ(hinge->bodyA(), nullptr) << "the empty name is stored";
    EXPECT_EQ(hinge->jointDef().bodyA, b2BodyOf(a)) << "the record keeps its body";

    // Without any body nothing is destroyed or made.
    Node* lone = make("lone");
    // With no body on either side, recreate neither destroys nor makes a joint.
    auto* free = joint<Box2dDistanceJoint>(lone, "<Box2dDistanceJoint/>");
    load({lone});
    free->recreate();
    EXPECT_EQ(free->joint(), nullptr);
    EXPECT_EQ(world()->GetJointCount(), 0);
}

TEST_F(Joints, AnInactiveJointResolvesNothingAtLevelLoad)
{
    Node* parent = bodyNode("parent", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* child = bodyNode("child", parent, glm::vec2(0.0f, -1.0f));
    // With active="false" the load stage leaves even the parent's name unresolved and makes no
    // joint.
    auto* hinge = joint<Box2dRevoluteJoint>(child, R"(<Box2dRevoluteJoint active="false" autoCreate="true"/>)");
    load({parent});
    EXPECT_EQ(hinge->bodyA(), nullptr);
    EXPECT_EQ(hinge->joint(), nullptr);
    EXPECT_EQ(world()->GetJointCount(), 0);
}

// ---- Lifetime ----------------------------------------------------------------------------

TEST_F(Joints, DestroyingABodyLeavesNoJointBehind)
{
    Node* parent = bodyNode("parent", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* child = bodyNode("child", parent, glm::vec2(0.0f, -1.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(child, R"(<Box2dRevoluteJoint autoCreate="true"/>)");
    physics()->setGravity(glm::vec2(0.0f, -10.0f));
    load({parent});
    // After ten steps under gravity the hinge carries the child's weight, so its reaction force is
    // nonzero.
    step(10);
    EXPECT_GT(glm::length(hinge->reactionForce()), 0.0f) << "the hinge holds the child up";

    // Removing the body destroys the joint and resets the reaction force and torque to zero.
    child->removeComponent(bodyOf(child), true);
    EXPECT_EQ(hinge->joint(), nullptr);
    EXPECT_EQ(hinge->reactionForce(), glm::vec2(0.0f));
    EXPECT_EQ(hinge->reactionTorque(), 0.0f);
    EXPECT_EQ(world()->GetJointCount(), 0);
    // The record forgot the destroyed body: nothing is made from it.
    EXPECT_EQ(hinge->jointDef().bodyB, nullptr);
    // recreate does nothing because body B was cleared from the record.
    hinge->recreate();
    EXPECT_EQ(hinge->joint(), nullptr);
    EXPECT_EQ(world()->GetJointCount(), 0);

    // Re-pointed at a new body, the same record makes a new joint.
    Node* other = bodyNode("other", nullptr, glm::vec2(2.0f, 0.0f));
    // Setting both bodies again lets the same record make a new joint.
    hinge->setBodyA(parent);
    hinge->setBodyB(other);
    hinge->recreate();
    ASSERT_NE(hinge->joint(), nullptr);
    EXPECT_EQ(hinge->joint()->GetBodyB(), b2BodyOf(other));
    EXPECT_EQ(world()->GetJointCount(), 1);
}

TEST_F(Joints, DestroyJointWithRemovalFreesTheComponent)
{
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live joint" : "no joint");
        Node* parent = bodyNode("parent", nullptr, glm::vec2(0.0f), b2_staticBody);
        Node* child = bodyNode("child", parent, glm::vec2(0.0f, -1.0f));
        auto* spring = joint<Box2dDistanceJoint>(child, live ? R"(<Box2dDistanceJoint autoCreate="true"/>)"
                                                             : "<Box2dDistanceJoint/>");
        load({parent});
        EXPECT_EQ(world()->GetJointCount(), live ? 1 : 0);
        // destroyJoint(true) removes the component whether or not a Box2D joint existed.
        spring->destroyJoint(true);
        EXPECT_EQ(child->getComponent<Box2dDistanceJoint>(), nullptr);
        EXPECT_EQ(world()->GetJointCount(), 0);
        restart();
    }
}

TEST_F(Joints, ASecondCreationReplacesTheLiveJoint)
{
    Node* parent = bodyNode("parent", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* child = bodyNode("child", parent, glm::vec2(0.0f, -1.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(child, R"(<Box2dRevoluteJoint autoCreate="true"/>)");
    load({parent});
    // Each creation replaces the live joint, so after two calls only the component's own joint
    // remains.
    hinge->createJoint();
    hinge->createJoint();
    EXPECT_EQ(world()->GetJointCount(), 1);
    EXPECT_EQ(world()->GetJointList(), hinge->joint());
    // Freed with its node: no joint stays naming it.
    clearScene();
    EXPECT_EQ(world()->GetJointCount(), 0);
}

TEST_F(Joints, JointsMadeOrDestroyedInsideTheStepFollowRightAfterIt)
{
    Node* a = make("a");
    Node* b = make("b");
    // Two unit circles 0.5 apart overlap, so the first step raises a begin contact.
    b->setPosition(glm::vec2(0.5f, 0.0f));
    for (Node* node : {a, b}) {
        addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0"/>)");
        addOutline(node, UnitCircle);
        addXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true"/>)");
    }
    // The rope has no autoCreate; the probe creates it from inside the contact callback.
    auto* rope = joint<Box2dRopeJoint>(b, R"(<Box2dRopeJoint bodyA="a" maxLength="2"/>)");
    load({a, b});
    struct Probe {
        Box2dRopeJoint* rope;
        int step = 0;
        // The callback runs while the world is locked, so creation is postponed. Only the first
        // call creates the joint.
        void hear(void*)
        {
            EXPECT_TRUE(Singleton<Box2dManager>::instance()->isLocked());
            if (step++ == 0) {
                rope->createJoint();
                EXPECT_EQ(rope->joint(), nullptr) << "not inside the step";
            }
        }
    } probe{rope};
    Singleton<EventManager>::instance()->getEvent("a", "onBeginContact")->connectMethod<Probe, &Probe::hear>(&probe);
    tick();
    ASSERT_EQ(probe.step, 1);
    // The postponed creation runs right after the step, leaving no pending work.
    ASSERT_NE(rope->joint(), nullptr);
    EXPECT_EQ(world()->GetJointCount(), 1);
    EXPECT_EQ(physics()->pendingWork(), 0u);
}

TEST_F(Joints, ValuesThatAreNoNumbersAreIgnored)
{
    // Box2D aborts on such limits and motor bounds and spreads them through
    // the world otherwise: such texts are refused where they are read, the
    // record's values stand (as if the attribute were not there) and the
    // joints work.
    Node* base = bodyNode("base", nullptr, glm::vec2(0.0f), b2_staticBody);
    // The hinge's lower limit -0.5 is a valid number and is kept, while its upper limit, "nan", is
    // refused and stays at 0.
    auto* hinge = joint<Box2dRevoluteJoint>(
        bodyNode("h", base, glm::vec2(0.0f, -1.0f)),
        R"(<Box2dRevoluteJoint limitEnabled="true" lowerLimit="-0.5" upperLimit="nan" maxMotorTorque="inf"
               motorSpeed="nan" anchorB="nan 1" referenceAngle="-inf" autoCreate="true"/>)");
    auto* slider = joint<Box2dPrismaticJoint>(
        bodyNode("p", base, glm::vec2(0.0f, -1.0f)),
        R"(<Box2dPrismaticJoint limitEnabled="true" lowerLimit="nan" upperLimit="inf" maxMotorForce="-inf"
               motorSpeed="inf" anchorA="1 inf" autoCreate="true"/>)");
    auto* spring = joint<Box2dDistanceJoint>(
        bodyNode("d", base, glm::vec2(0.0f, -1.0f)),
        R"(<Box2dDistanceJoint length="nan" frequency="inf" dampingRatio="nan" anchorA="inf 0" autoCreate="true"/>)");
    // The rope's maxLength "inf" is refused, so the rope keeps its value of 1.
    auto* rope = joint<Box2dRopeJoint>(bodyNode("r", base, glm::vec2(0.0f, -1.0f)),
                                       R"(<Box2dRopeJoint maxLength="inf" anchorB="0 nan" autoCreate="true"/>)");
    load({base});
    EXPECT_EQ(world()->GetJointCount(), 4);
    EXPECT_FLOAT_EQ(hinge->upperLimit(), 0.0f);
    EXPECT_FLOAT_EQ(hinge->lowerLimit(), -0.5f);
    EXPECT_EQ(hinge->maxMotorTorque(), 0.0f);
    EXPECT_EQ(hinge->motorSpeed(), 0.0f);
    EXPECT_EQ(hinge->anchorB(), glm::vec2(0.0f));
    EXPECT_EQ(hinge->referenceAngle(), 0.0f);
    EXPECT_EQ(slider->lowerLimit(), 0.0f);
    EXPECT_EQ(slider->upperLimit(), 0.0f);
    EXPECT_EQ(slider->maxMotorForce(), 0.0f);
    EXPECT_EQ(slider->motorSpeed(), 0.0f);
    EXPECT_EQ(slider->anchorA(), glm::vec2(0.0f));
    EXPECT_EQ(spring->length(), 1.0f);
    EXPECT_EQ(spring->frequency(), 10.0f);
    EXPECT_EQ(spring->dampingRatio(), 0.0f);
    EXPECT_EQ(spring->anchorA(), glm::vec2(0.0f));
    EXPECT_EQ(rope->maxLength(), 1.0f);
    EXPECT_EQ(rope->anchorB(), glm::vec2(0.0f));
    // After 30 steps every body position is still finite.
    step(30);
    for (b2Body* b = world()->GetBodyList(); b; b = b->GetNext())
        EXPECT_TRUE(b->GetPosition().IsValid());
}

// ---- Hinges and sliders ------------------------------------------------------------------

TEST_F(Joints, RevoluteLimitsAreOrderedPrismaticOnesNot)
{
    Node* node = make("n");
    // Limits can be set without a body; the lower limit is applied first and the upper second.
    auto* hinge = joint<Box2dRevoluteJoint>(node, R"(<Box2dRevoluteJoint lowerLimit="-0.5" upperLimit="0.5"/>)");
    EXPECT_FLOAT_EQ(hinge->lowerLimit(), -0.5f);
    EXPECT_FLOAT_EQ(hinge->upperLimit(), 0.5f);
    // The lower limit comes first and 0.2 is above the upper limit 0 then.
    auto* late = joint<Box2dRevoluteJoint>(make("m"), R"(<Box2dRevoluteJoint lowerLimit="0.2" upperLimit="0.5"/>)");
    // 0.2 is refused because it lies above the upper limit still at 0; then 0.5 is taken as the
    // upper limit.
    EXPECT_FLOAT_EQ(late->lowerLimit(), 0.0f);
    EXPECT_FLOAT_EQ(late->upperLimit(), 0.5f);
    // An inverted pair is refused as a whole, so the lower limit stays at 0.
    late->setLimits(0.4f, 0.1f);
    EXPECT_FLOAT_EQ(late->lowerLimit(), 0.0f);

    Node* rail = bodyNode("rail", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* cart = bodyNode("cart", rail, glm::vec2(0.0f));
    // The prismatic record stores the inverted pair exactly as given.
    auto* slider = joint<Box2dPrismaticJoint>(
        cart, R"(<Box2dPrismaticJoint lowerLimit="0.7" upperLimit="0.5" limitEnabled="true" autoCreate="true"/>)");
    EXPECT_FLOAT_EQ(slider->lowerLimit(), 0.7f);
    EXPECT_FLOAT_EQ(slider->upperLimit(), 0.5f);
    // Box2D takes no inverted pair: the joint holds at the lower limit.
    LogCapture log;
    load({rail});
    ASSERT_NE(slider->joint(), nullptr);
    // At creation the upper limit is lowered to the lower one, 0.7, and a warning is logged.
    EXPECT_FLOAT_EQ(slider->prismaticJoint()->GetLowerLimit(), 0.7f);
    EXPECT_FLOAT_EQ(slider->prismaticJoint()->GetUpperLimit(), 0.7f);
    EXPECT_FLOAT_EQ(slider->upperLimit(), 0.5f) << "the record keeps what was asked for";
    EXPECT_TRUE(log.contains("lower limit 0.7 above upper limit 0.5")) << log.text();
}

TEST_F(Joints, AnAnchorNodeGivesThePivotInBothBodies)
{
    Node* base = bodyNode("base", nullptr, glm::vec2(-3.0f, 1.0f), b2_staticBody);
    Node* arm = bodyNode("arm", nullptr, glm::vec2(4.0f, 0.0f));
    // With scale (-2, 1), the pin at local (1, 2) gives anchorB (1·-2, 2·1) = (-2, 2).
    arm->setScale(glm::vec2(-2.0f, 1.0f));
    Node* pivot = make("pin", arm);
    pivot->setPosition(glm::vec2(1.0f, 2.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(
        arm, R"(<Box2dRevoluteJoint bodyA="base" anchorNode="pin" referenceAngle="0.3" autoCreate="true"/>)");
    load({base, arm});
    ASSERT_NE(hinge->joint(), nullptr);
    EXPECT_EQ(hinge->anchorB(), glm::vec2(-2.0f, 2.0f));
    const glm::vec2 world = hinge->globalAnchorB();
    // Anchor A is placed at the same world point as anchor B, so the two bodies meet at the pin.
    EXPECT_NEAR(hinge->globalAnchorA().x, world.x, 1e-5f);
    EXPECT_NEAR(hinge->globalAnchorA().y, world.y, 1e-5f);
    // The given referenceAngle 0.3 is replaced by 0.
    EXPECT_EQ(hinge->referenceAngle(), 0.0f);

    // The slider's axis runs from body A's origin to the pivot, its
    // reference angle is the bodies' present difference.
    Node* rail = bodyNode("rail", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* cart = bodyNode("cart", nullptr, glm::vec2(2.0f, 0.0f));
    cart->setRotation(0.5f);
    make("pin", cart)->setPosition(glm::vec2(0.0f, 1.0f));
    auto* slider = joint<Box2dPrismaticJoint>(
        cart, R"(<Box2dPrismaticJoint bodyA="rail" anchorNode="pin" autoCreate="true"/>)");
    load({rail, cart});
    ASSERT_NE(slider->joint(), nullptr);
    // The reference angle is the bodies' present difference: the cart's 0.5 minus the rail's 0.
    EXPECT_NEAR(slider->record().referenceAngle, 0.5f, 1e-5f);
    const b2Vec2 axis = slider->record().localAxisA;
    // The rail sits at the world origin, so the pin's world point is also its offset from the
    // rail's origin.
    const b2Vec2 anchor = b2BodyOf(cart)->GetWorldPoint(b2Vec2(0.0f, 1.0f));
    EXPECT_NEAR(axis.x, anchor.x, 1e-5f);
    EXPECT_NEAR(axis.y, anchor.y, 1e-5f);
    // The Box2D joint holds the axis scaled to unit length.
    EXPECT_NEAR(slider->prismaticJoint()->GetLocalAxisA().Length(), 1.0f, 1e-5f);

    // A name that is no child: the joint is made with the anchors as set.
    Node* odd = bodyNode("odd", nullptr, glm::vec2(8.0f, 0.0f));
    auto* missing = joint<Box2dRevoluteJoint>(
        odd, R"(<Box2dRevoluteJoint bodyA="base" anchorNode="nowhere" anchorB="0.5 0" autoCreate="true"/>)");
    LogCapture log;
    // The anchor node is not a child, so a warning is logged and the joint keeps the anchorB it
    // was given.
    load({odd});
    EXPECT_NE(missing->joint(), nullptr);
    EXPECT_EQ(missing->anchorB(), glm::vec2(0.5f, 0.0f));
    EXPECT_TRUE(log.contains("anchor node \"nowhere\" is no child")) << log.text();

    // Without body A's name no joint is made.
    Node* unnamed = bodyNode("unnamed", nullptr, glm::vec2(9.0f, 0.0f));
    make("pin", unnamed);
    // This joint has no bodyA name, so no joint is made even with an anchor node.
    auto* none = joint<Box2dRevoluteJoint>(unnamed, R"(<Box2dRevoluteJoint anchorNode="pin" autoCreate="true"/>)");
    load({unnamed});
    EXPECT_EQ(none->joint(), nullptr);
}

TEST_F(Joints, WorldAnchorsAreTakenIntoTheBodysFrame)
{
    Node* a = bodyNode("a", nullptr, glm::vec2(5.0f, 0.0f), b2_staticBody);
    Node* b = bodyNode("b", nullptr, glm::vec2(3.0f, 4.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(
        b, R"(<Box2dRevoluteJoint bodyA="a" useGlobalAnchorA="true" anchorA="5 0"/>)");
    auto* rope = joint<Box2dRopeJoint>(b, R"(<Box2dRopeJoint bodyA="a" useGlobalAnchorB="true"/>)");
    load({a, b});
    // Node a is at (5, 0), so the world anchor (5, 0) becomes local (0, 0) for body A.
    hinge->setAnchorA(glm::vec2(5.0f, 0.0f));
    EXPECT_EQ(hinge->anchorA(), glm::vec2(0.0f));
    // Node b is at (3, 4), so the world point (3, 5) becomes local (0, 1).
    rope->setAnchorB(glm::vec2(3.0f, 5.0f));
    EXPECT_EQ(rope->record().localAnchorB, b2Vec2(0.0f, 1.0f));
    // A hinge without body A has no world anchor A.
    auto* bare = joint<Box2dRevoluteJoint>(make("c"), "<Box2dRevoluteJoint/>");
    // With no body A there is no world anchor A, and (0, 0) is returned.
    EXPECT_EQ(bare->globalAnchorA(), glm::vec2(0.0f));
}

TEST_F(Joints, FlipMirrorsRevoluteAnchorsAndLimits)
{
    struct Case {
        bool horizontal;
        bool mirrorA;
        glm::vec2 a, b;
    };
    // Rows are (horizontal, mirrorA, expected A, expected B). A horizontal flip negates x and a
    // vertical flip negates y; anchor A is mirrored only when mirrorA is set, and anchor B always
    // is.
    const Case cases[] = {
        {true, false, {1.0f, 1.0f}, {-2.0f, 3.0f}},
        {false, true, {1.0f, -1.0f}, {2.0f, -3.0f}},
        {true, true, {-1.0f, 1.0f}, {-2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        auto* hinge = joint<Box2dRevoluteJoint>(
            make("h"), R"(<Box2dRevoluteJoint anchorA="1 1" anchorB="2 3" lowerLimit="-0.2" upperLimit="0.6"
                              motorSpeed="2" referenceAngle="0.1"/>)");
        hinge->flip(c.horizontal, c.mirrorA);
        EXPECT_EQ(hinge->anchorA(), c.a);
        EXPECT_EQ(hinge->anchorB(), c.b);
        // In every case the limits (-0.2, 0.6) are negated and swapped to (-0.6, 0.2), while motor
        // speed and reference angle stay as they were.
        EXPECT_FLOAT_EQ(hinge->lowerLimit(), -0.6f);
        EXPECT_FLOAT_EQ(hinge->upperLimit(), 0.2f);
        EXPECT_FLOAT_EQ(hinge->motorSpeed(), 2.0f);
        EXPECT_FLOAT_EQ(hinge->referenceAngle(), 0.1f);
    }
    auto* slider = joint<Box2dPrismaticJoint>(make("p"), R"(<Box2dPrismaticJoint anchorB="2 3" upperLimit="1"/>)");
    // The prismatic flip leaves this slider's anchor and limit unchanged.
    slider->flip(true, true);
    EXPECT_EQ(slider->anchorB(), glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(slider->upperLimit(), 1.0f);
}

TEST_F(Joints, AMirroredModelMirrorsItsLiveHinges)
{
    Node* torso = bodyNode("torso", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* arm = bodyNode("arm", torso, glm::vec2(1.0f, 0.0f));
    auto* hinge = joint<Box2dRevoluteJoint>(
        arm, R"(<Box2dRevoluteJoint anchorA="0.5 0" anchorB="-0.5 0" limitEnabled="true" lowerLimit="-0.1"
                    upperLimit="0.4" autoCreate="true"/>)");
    auto* controller = TestSupport::addFromXml<AnimationController>(torso, "<AnimationController/>");
    load({torso});
    ASSERT_NE(hinge->joint(), nullptr);
    controller->setFlip(true);
    // The arm's other body is its parent's, mirrored along.
    EXPECT_EQ(hinge->anchorA(), glm::vec2(-0.5f, 0.0f));
    EXPECT_EQ(hinge->anchorB(), glm::vec2(0.5f, 0.0f));
    ASSERT_NE(hinge->joint(), nullptr);
    // The live joint is still the single joint in the world, now with the mirrored limits.
    EXPECT_EQ(world()->GetJointCount(), 1);
    EXPECT_FLOAT_EQ(hinge->revoluteJoint()->GetLowerLimit(), -0.4f);
    EXPECT_FLOAT_EQ(hinge->revoluteJoint()->GetUpperLimit(), 0.1f);
}

TEST_F(Joints, APrismaticMotorDrivesTheBlockToItsLimit)
{
    Node* rail = bodyNode("rail", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* block = bodyNode("block", rail, glm::vec2(0.0f, 2.0f));
    // Motor speed 1 runs the block toward the upper limit of 2; 900 steps leave it resting there.
    auto* slider = joint<Box2dPrismaticJoint>(
        block, R"(<Box2dPrismaticJoint anchorA="0 2" limitEnabled="true" lowerLimit="0" upperLimit="2" motorEnabled="true"
                      motorSpeed="1" maxMotorForce="100" autoCreate="true"/>)");
    physics()->setGravity(glm::vec2(0.0f));
    load({rail});
    step(900);
    EXPECT_NEAR(slider->jointTranslation(), 2.0f, 0.02f);
    EXPECT_NEAR(bodyOf(block)->position().x, 2.0f, 0.02f);
    EXPECT_NEAR(bodyOf(block)->position().y, 2.0f, 0.02f);
    // Inverted limits live: the joint keeps its last ordered pair.
    slider->setLowerLimit(3.0f);
    EXPECT_FLOAT_EQ(slider->prismaticJoint()->GetLowerLimit(), 0.0f);
    slider->setUpperLimit(4.0f);
    EXPECT_FLOAT_EQ(slider->prismaticJoint()->GetLowerLimit(), 3.0f);
}

// ---- Springs and ropes -------------------------------------------------------------------

TEST_F(Joints, ADistanceJointWithoutValuesIsATenHertzSpringOfLengthOne)
{
    Node* hook = bodyNode("hook", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* weight = bodyNode("weight", hook, glm::vec2(0.0f, -1.0f));
    auto* spring = joint<Box2dDistanceJoint>(weight, R"(<Box2dDistanceJoint autoCreate="true"/>)");
    physics()->setGravity(glm::vec2(0.0f));
    load({hook});
    EXPECT_FLOAT_EQ(spring->length(), 1.0f);
    EXPECT_FLOAT_EQ(spring->frequency(), 10.0f);
    EXPECT_FLOAT_EQ(spring->dampingRatio(), 0.0f);
    float stiffness = 0.0f, damping = 0.0f;
    // The joint's stiffness must match Box2D's own conversion of 10 Hz with damping 0 for these
    // two bodies.
    b2LinearStiffness(stiffness, damping, 10.0f, 0.0f, b2BodyOf(hook), b2BodyOf(weight));
    ASSERT_NE(spring->distanceJoint(), nullptr);
    EXPECT_FLOAT_EQ(spring->distanceJoint()->GetStiffness(), stiffness);
    // Pulled out to 1.5 and damped a little, it settles back at rest length 1.
    bodyOf(weight)->setPosition(glm::vec2(0.0f, -1.5f));
    // A spring needs room past 1.5, so its maximum length is kept open.
    EXPECT_GT(spring->distanceJoint()->GetMaxLength(), 1.5f) << "a spring keeps open limits";
    spring->setDampingRatio(0.5f);
    step(600);
    EXPECT_NEAR(bodyOf(weight)->position().y, -1.0f, 0.01f);
}

// A body asleep is woken by the step through its joint when the other body
// moves; its node follows it again from that tick.
TEST_F(Joints, ABodyWokenThroughItsJointMovesItsNode)
{
    Node* arm = bodyNode("arm", nullptr, glm::vec2(0.0f));
    Node* hand = bodyNode("hand", arm, glm::vec2(2.0f, 0.0f));
    joint<Box2dRevoluteJoint>(hand, R"(<Box2dRevoluteJoint autoCreate="true"/>)");
    physics()->setGravity(glm::vec2(0.0f));
    load({arm});
    // Both bodies are put to sleep, and five steps confirm the hand is still asleep.
    for (Node* node : {arm, hand})
        b2BodyOf(node)->SetAwake(false);
    step(5);
    const glm::vec2 rest = hand->position();
    EXPECT_FALSE(b2BodyOf(hand)->IsAwake());

    // The impulse on the arm wakes the hand through the hinge, and its node follows the body from
    // then on.
    bodyOf(arm)->applyImpulseAtCenter(glm::vec2(3.0f, 0.0f), false);
    step(30);
    EXPECT_TRUE(b2BodyOf(hand)->IsAwake());
    EXPECT_GT(hand->position().x, rest.x + 0.1f);
    EXPECT_EQ(hand->position(), bodyOf(hand)->position());
    // The node's rotation is the body angle after wrapAngle.
    EXPECT_FLOAT_EQ(hand->rotation(), Box2dBody::wrapAngle(b2BodyOf(hand)->GetAngle()));
}

TEST_F(Joints, FrequencyZeroHoldsTheLengthUnderLoad)
{
    Node* hook = bodyNode("hook", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* weight = bodyNode("weight", hook, glm::vec2(0.0f, -2.0f));
    auto* bar = joint<Box2dDistanceJoint>(weight, R"(<Box2dDistanceJoint length="2" frequency="0" autoCreate="true"/>)");
    physics()->setGravity(glm::vec2(0.0f, -10.0f));
    load({hook});
    ASSERT_NE(bar->distanceJoint(), nullptr);
    // With frequency 0 both the minimum and maximum lengths are 2, so the joint acts as a rigid
    // rod.
    EXPECT_EQ(bar->distanceJoint()->GetMinLength(), 2.0f);
    EXPECT_EQ(bar->distanceJoint()->GetMaxLength(), 2.0f);
    step(300);
    EXPECT_NEAR(bodyOf(weight)->position().y, -2.0f, 0.01f);
    // A later frequency makes it a spring that stretches under the weight.
    bar->setFrequency(1.0f);
    float lowest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        tick();
        lowest = std::min(lowest, bodyOf(weight)->position().y);
    }
    EXPECT_LT(lowest, -2.3f);
}

TEST_F(Joints, ARopeHoldsItsMaximumAndANewOneActsAtTheNextStep)
{
    Node* hook = bodyNode("hook", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* weight = bodyNode("weight", hook, glm::vec2(0.0f, -1.0f));
    auto* rope = joint<Box2dRopeJoint>(
        weight, R"(<Box2dRopeJoint anchorA="0 0" anchorB="0 0" maxLength="2" autoCreate="true"/>)");
    physics()->setGravity(glm::vec2(0.0f, -10.0f));
    load({hook});
    ASSERT_NE(rope->joint(), nullptr);
    step(600);
    // The weight falls from -1 until the rope is taut at 2.
    EXPECT_NEAR(bodyOf(weight)->position().y, -2.0f, 0.02f) << "falls slack, then stops taut";
    rope->setMaxLength(3.0f);
    EXPECT_EQ(rope->distanceJoint()->GetMaxLength(), 3.0f);
    step(600);
    EXPECT_NEAR(bodyOf(weight)->position().y, -3.0f, 0.02f);

    // A new rope keeps Box2D's old rope defaults until data sets them.
    auto* fresh = static_cast<Box2dRopeJoint*>(make("r")->addComponent(Box2dRopeJoint::_info.id, nullptr));
    EXPECT_EQ(fresh->record().localAnchorA, b2Vec2(-1.0f, 0.0f));
    EXPECT_EQ(fresh->record().localAnchorB, b2Vec2(1.0f, 0.0f));
    EXPECT_EQ(fresh->maxLength(), 0.0f);

    // A snapshot of the rope makes the same rope.
    std::unique_ptr<Component::Def> copy(rope->createDef());
    fresh->fromDef(copy.get(), true);
    EXPECT_EQ(fresh->anchorA(), glm::vec2(0.0f));
    EXPECT_EQ(fresh->maxLength(), 3.0f);
    EXPECT_EQ(text(fresh->bodyA()), "hook");
}

TEST_F(Joints, TheChainWalkSumsTheLinksUpToTheRoot)
{
    Node* root = bodyNode("R", nullptr, glm::vec2(0.0f), b2_staticBody);
    Node* l1 = make("L1", root);
    // L1 and L2 have no bodies, so the walk continues up to R's body.
    make("pivot", l1)->setPosition(glm::vec2(0.0f, -1.0f));
    Node* l2 = make("L2", l1);
    l2->setPosition(glm::vec2(0.0f, -1.0f));
    make("pivot", l2)->setPosition(glm::vec2(0.0f, -2.0f));
    // L2's pivot sits at (0, -3) in the world. From (0, -4) to it is 1, and on to L1's pivot at
    // (0, -1) is 2, for a total of 3. The end is L1's pivot in R's frame.
    RopeChainEnd end = Box2dRopeJoint::getOtherEnd(l2, glm::vec2(0.0f, -4.0f));
    EXPECT_EQ(end.body, bodyOf(root));
    EXPECT_NEAR(end.localPoint.x, 0.0f, 1e-6f);
    EXPECT_NEAR(end.localPoint.y, -1.0f, 1e-6f);
    EXPECT_NEAR(end.length, 3.0f, 1e-6f);

    // A link without a pivot adds its stored position, relative or not.
    Node* bare = make("bare", l2);
    bare->setPosition(glm::vec2(3.0f, 0.0f));
    end = Box2dRopeJoint::getOtherEnd(bare, glm::vec2(0.0f, 0.0f));
    // bare has no pivot, so the walk adds 3 from (0, 0) to bare's stored (3, 0), then the distance
    // to L2's pivot, then 2.
    EXPECT_NEAR(end.length, 3.0f + glm::distance(glm::vec2(3.0f, 0.0f), glm::vec2(0.0f, -3.0f)) + 2.0f, 1e-5f);

    // From a root: its body, the point in its frame, no length.
    root->setPosition(glm::vec2(1.0f, 1.0f));
    // With R at (1, 1), the point (2, 3) is (1, 2) in R's frame, and nothing is walked, so the
    // length is 0.
    end = Box2dRopeJoint::getOtherEnd(root, glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(end.body, bodyOf(root));
    EXPECT_EQ(end.localPoint, glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(end.length, 0.0f);
    // A node with no body anywhere up its chain gives a null body.
    EXPECT_EQ(Box2dRopeJoint::getOtherEnd(make("none"), glm::vec2(0.0f)).body, nullptr);
}

} // namespace

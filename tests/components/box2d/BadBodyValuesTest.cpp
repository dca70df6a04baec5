// Values without a number, or out of their range, at every way into Box2D:
// the record, the node's pose when the body is built, and the writes of a
// running level. Box2D asserts on them (the process aborts) or, once one
// body holds one, every later step crawls; each is refused with its line.
#include "components/box2d/PhysicsFixture.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace VRN;

namespace {

using BadBodyValues = PhysicsFixture;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Returns false when no Box2D body exists, and otherwise checks every value a step carries
// forward: position, angle, linear velocity and angular velocity.
bool finitePose(const Box2dBody* body)
{
    const b2Body* b = body->body();
    return b && std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y) &&
           std::isfinite(b->GetAngle()) && std::isfinite(b->GetLinearVelocity().x) &&
           std::isfinite(b->GetLinearVelocity().y) && std::isfinite(b->GetAngularVelocity());
}

TEST_F(BadBodyValues, ARecordOrANodePoseWithoutANumberBuildsABodyAtTheFallback)
{
    struct Case {
        const char* what;
        const char* body;                 // the body's element
        // The pose is set before the body exists, so the body is built from a node whose pose has
        // no number.
        std::function<void(Node*)> pose;  // the node's pose before the tree is built
        const char* log;
        float linearDamping;
        float angularDamping;
    };
    // Each log text is matched as a substring, which is why some of them begin partway through the
    // logged line.
    const Case cases[] = {
        {"position NaN", "<Box2dBody/>", [](Node* n) { n->setPosition(glm::vec2(NaN, 1.0f)); },
         "nan) angle 0 is not finite; the body is placed at (0, 0) angle 0", 0.0f, 0.0f},
        {"position infinite", "<Box2dBody/>", [](Node* n) { n->setPosition(glm::vec2(2.0f, Inf)); },
         "inf) angle 0 is not finite; the body is placed at (0, 0) angle 0", 0.0f, 0.0f},
        {"rotation NaN", "<Box2dBody/>", [](Node* n) { n->setRotation(NaN); }, "angle nan is not finite", 0.0f,
         0.0f},
        {"scale NaN", "<Box2dBody/>", [](Node* n) { n->setScale(glm::vec2(NaN, 1.0f)); }, "is not finite; the body is placed at",
         0.0f, 0.0f},
        {"negative linear damping", R"(<Box2dBody linearDamping="-2"/>)", nullptr,
         "linearDamping -2 is below its minimum 0; 0 is used", 0.0f, 0.0f},
        // Texts of the record pass the door every value passes, which keeps
        // the record's value.
        {"NaN angular damping", R"(<Box2dBody angularDamping="nan" linearDamping="0.5"/>)", nullptr,
         "\"angularDamping\" nan is not finite; 0 is used", 0.5f, 0.0f},
        {"negative angular damping", R"(<Box2dBody angularDamping="-0.1"/>)", nullptr,
         "angularDamping -0.1 is below its minimum 0; 0 is used", 0.0f, 0.0f},
        {"NaN velocity", R"(<Box2dBody velocity="nan 3"/>)", nullptr,
         "\"velocity\" (nan, 3) is not finite; (0, 0) is used", 0.0f, 0.0f},
        {"infinite angular velocity", R"(<Box2dBody angularVelocity="inf"/>)", nullptr,
         "\"angularVelocity\" inf is not finite; 0 is used", 0.0f, 0.0f},
        {"infinite gravity scale", R"(<Box2dBody gravityScale="-inf"/>)", nullptr,
         "\"gravityScale\" -inf is not finite; 1 is used", 0.0f, 0.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A distinct node name for each case keeps the cases apart.
        Node* node = make(("bad" + std::to_string(n++)).c_str());
        if (c.pose)
            c.pose(node);
        // Capture starts after the pose is set, so it collects only the lines from reading the
        // record and from init.
        LogCapture log;
        auto* body = TestSupport::addFromXml<Box2dBody>(node, c.body);
        ASSERT_NE(body, nullptr);
        // The Box2D body exists only after the tree-built init, which is why body() is checked
        // only after this call.
        body->init(nullptr, INIT_TREE_BUILT);
        ASSERT_NE(body->body(), nullptr);
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_TRUE(finitePose(body));
        // In the NaN angularDamping case the linear damping stays 0.5, which shows that only the
        // bad value is replaced.
        EXPECT_EQ(body->body()->GetLinearDamping(), c.linearDamping);
        EXPECT_EQ(body->body()->GetAngularDamping(), c.angularDamping);
        EXPECT_TRUE(std::isfinite(body->body()->GetGravityScale()));
        // One world step must keep the pose finite and carry it back to the node.
        tick();
        EXPECT_TRUE(finitePose(body));
        // The node follows the body back to a pose with numbers.
        EXPECT_TRUE(std::isfinite(node->position().x) && std::isfinite(node->position().y));
    }
}

// Box2D takes no negative density: the fixture's setter made it 0 without a
// word; the door says so.
TEST_F(BadBodyValues, ANegativeDensityIsZeroAndSaid)
{
    LogCapture log;
    auto* fixture = TestSupport::addFromXml<Box2dFixture>(make("heavy"), R"(<Box2dFixture density="-1"/>)");
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->density(), 0.0f);
    EXPECT_TRUE(log.contains("Box2dFixture on node heavy: \"density\" -1 is below its minimum 0; 0 is used"))
        << log.text();
}

TEST_F(BadBodyValues, WritesWithoutANumberAreRefusedAndTheBodyKeepsItsState)
{
    struct Case {
        const char* what;
        std::function<void(Box2dBody*)> write;
        const char* log;
    };
    const Case cases[] = {
        {"force", [](Box2dBody* b) { b->applyForceAtCenter(glm::vec2(NaN, 0.0f), false); },
         "a force (nan, 0) at (0, 0) that is not finite is refused"},
        {"force at a point", [](Box2dBody* b) { b->applyForce(glm::vec2(1.0f, 0.0f), glm::vec2(Inf, 0.0f), false); },
         "a force (1, 0) at (inf, 0) that is not finite is refused"},
        {"scaled force", [](Box2dBody* b) { b->applyForceAtLocalPosition(glm::vec2(Inf, 0.0f), glm::vec2(0.0f), true); },
         "a force ("},
        {"impulse", [](Box2dBody* b) { b->applyImpulseAtCenter(glm::vec2(0.0f, -Inf), false); },
         "an impulse (0, -inf) at (0, 0) that is not finite is refused"},
        {"impulse at a point", [](Box2dBody* b) { b->applyImpulseAtLocalPosition(glm::vec2(1.0f), glm::vec2(NaN), false); },
         "an impulse (1, 1) at (nan, nan) that is not finite is refused"},
        {"torque", [](Box2dBody* b) { b->applyTorque(NaN, false); }, "a torque (nan, 0)"},
        {"angular impulse", [](Box2dBody* b) { b->applyAngularImpulse(Inf, false); }, "an angular impulse (inf, 0)"},
        {"position", [](Box2dBody* b) { b->setPosition(glm::vec2(NaN, 0.0f)); },
         "a pose that is not finite (nan, 0) angle 0 is refused; the body keeps its pose"},
        {"angle", [](Box2dBody* b) { b->setAngle(-Inf); }, "a pose that is not finite (0, 0) angle -inf is refused"},
        {"velocity", [](Box2dBody* b) { b->setVelocity(glm::vec2(0.0f, NaN)); },
         "a velocity (0, nan) that is not finite is refused"},
        {"angular velocity", [](Box2dBody* b) { b->setAnglularVelocity(NaN); },
         "an angular velocity nan that is not finite is refused"},
        {"linear damping", [](Box2dBody* b) { b->setSavedLinearDamping(NaN); }, "linearDamping nan is not finite; it stays 0.25"},
        // Past the component, as a joint or a careless caller could: caught
        // at the body after the step.
        {"velocity set on Box2D's body", [](Box2dBody* b) { b->body()->SetLinearVelocity(b2Vec2(NaN, 0.0f)); },
         "the body's pose or velocity is not finite; it goes back to (1, "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = make(("moving" + std::to_string(n++)).c_str());
        // Starting at (1, 2), the body should stay near x = 1 and fall only a little under gravity
        // once the bad write is refused.
        node->setPosition(glm::vec2(1.0f, 2.0f));
        Box2dBody* body = addBody(node);
        // A damping other than 0 is set first, so the case with a NaN damping can show that 0.25
        // stays.
        body->setSavedLinearDamping(0.25f);
        addBox(node, glm::vec2(0.5f));
        // The first step comes before the capture, so the log holds only the lines from the write
        // and the steps after it.
        tick();
        LogCapture log;
        c.write(body);
        // Three steps check that the refusal holds across steps; the write made straight on
        // Box2D's body is caught only after a step.
        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_TRUE(finitePose(body));
        EXPECT_EQ(body->body()->GetLinearDamping(), 0.25f);
        EXPECT_NEAR(body->position().x, 1.0f, 0.01f);
        // Gravity still moves it as before: the world steps on.
        EXPECT_LT(body->position().y, 2.0f);
        // A few steps of gravity move y down, but only slightly, so the value must end up between
        // 1.9 and 2.
        EXPECT_GT(body->position().y, 1.9f);
        // The body is removed before the next case builds its own.
        node->removeComponent(body, true);
    }
}

// A refusal names the component whose value it was, while that component
// asks through the body; the scope ends with it and nests.
TEST_F(BadBodyValues, ARefusedWriteNamesTheComponentThatAskedForIt)
{
    struct Case {
        const char* what;
        std::function<void(Box2dBody*)> write;
        const char* log;
    };
    const Case cases[] = {
        {"force", [](Box2dBody* b) { b->applyForceAtCenter(glm::vec2(NaN, NaN), true); },
         "a force (nan, nan) at (0, 0) that is not finite is refused; Path on node asker0 asked for it"},
        {"impulse", [](Box2dBody* b) { b->applyImpulseAtCenter(glm::vec2(Inf, 0.0f), false); },
         "an impulse (inf, 0) at (0, 0) that is not finite is refused; Path on node asker1 asked for it"},
        {"velocity", [](Box2dBody* b) { b->setVelocity(glm::vec2(0.0f, NaN)); },
         "a velocity (0, nan) that is not finite is refused; Path on node asker2 asked for it"},
        {"angular velocity", [](Box2dBody* b) { b->setAnglularVelocity(NaN); },
         "an angular velocity nan that is not finite is refused; Path on node asker3 asked for it"},
        {"pose", [](Box2dBody* b) { b->setAngle(Inf); },
         "a pose that is not finite (0, 0) angle inf is refused; the body keeps its pose; Path on node asker4 asked "
         "for it"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string suffix = std::to_string(n++);
        Node* node = make(("pushed" + suffix).c_str());
        Box2dBody* body = addBody(node);
        addBox(node, glm::vec2(0.5f));
        auto* asker = TestSupport::addFromXml<Path>(make(("asker" + suffix).c_str()), "<Path/>");
        ASSERT_NE(asker, nullptr);
        LogCapture log;
        {
            // The outer scope names the Path as the asker; the inner scope names the body itself
            // and ends before the write, so the refusal has to name the Path again.
            const Box2dBody::Asking outer(body, asker);
            {
                // The body's own writes name nobody else.
                const Box2dBody::Asking inner(body, body);
            }
            c.write(body);
        }
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        node->removeComponent(body, true);
    }
    // Outside any scope the line is as before.
    Node* node = make("unasked");
    Box2dBody* body = addBody(node);
    addBox(node, glm::vec2(0.5f));
    LogCapture log;
    body->applyForceAtCenter(glm::vec2(NaN, 0.0f), false);
    // The line has to end right after "refused"; the trailing newline shows that no asker is added
    // outside a scope.
    EXPECT_TRUE(log.contains("a force (nan, 0) at (0, 0) that is not finite is refused\n")) << log.text();
    EXPECT_FALSE(log.contains("asked for it")) << log.text();
}

TEST_F(BadBodyValues, AnOutlineBeyondTheFloatRangeKeepsItsNodeAndBodyFinite)
{
    Node* node = make("huge");
    LogCapture log;
    // The x extent from -3e38 to 3e38 spans 6e38, more than the largest float, which is about
    // 3.4e38.
    auto* path = TestSupport::addFromXml<Path>(node, R"(<Path points="-3e38 0, 3e38 0, 3e38 1e38, -3e38 1e38"/>)");
    ASSERT_NE(path, nullptr);
    path->resize();
    EXPECT_TRUE(log.contains("the outline spans more than the float range")) << log.text();
    EXPECT_TRUE(std::isfinite(node->position().x) && std::isfinite(node->position().y));
    Box2dBody* body = addBody(node);
    addFixture(node, "<Box2dFixture/>");
    EXPECT_TRUE(finitePose(body));
    // Such an outline gives the fixture no shape, so the body ends up with no fixtures but keeps a
    // finite pose through the step.
    EXPECT_EQ(body->body()->GetFixtureList(), nullptr);
    tick();
    EXPECT_TRUE(finitePose(body));
}

} // namespace

// Young particles take the followed body's velocity, turned and scaled, and
// face along it; at rest they fall; older ones and unseen systems are left.
#include "AffectorFixture.h"

#include "components/particlesystems/LinearVelocityAffector.h"
#include "support/LogCapture.h"

namespace VRN::RenderTests {
namespace {

using FollowVelocity = AffectorFixture;

TEST_F(FollowVelocity, YoungParticlesTakeTheTurnedAndScaledBodyVelocityAndFaceAlongIt)
{
    // body is the followed body's velocity, and attributes are the affector's extra settings. want
    // and wantAngle are what the youngest particle must hold after one frame.
    struct Case {
        const char* what;
        glm::vec2 body;
        std::string attributes;
        glm::vec2 want;
        float wantAngle;
    };
    // wantAngle is the velocity's direction in degrees: atan2(4, 3) = 53.13 for (3, 4), −90 for
    // the fall (0, −1), and 143.13 for the turned (−4, 3). A body slower than the default speed
    // threshold counts as at rest. Turning the fall by 90 gives (1, 0). With threshold 0, a still
    // body gives (0, 0) and angle 0.
    const Case cases[] = {
        {"at rest they fall", {0, 0}, "", {0, -1}, -90.0f},
        {"below the threshold counts as rest", {0.05f, 0}, "", {0, -1}, -90.0f},
        {"moving", {3, 4}, "", {3, 4}, 53.130102f},
        {"turned by 90", {3, 4}, R"(rotateVelocityBy="90")", {-4, 3}, 143.130102f},
        {"at rest turned by 90", {0, 0}, R"(rotateVelocityBy="90")", {1, 0}, 0.0f},
        {"threshold 0 at rest stops them", {0, 0}, R"(speedThreshold="0")", {0, 0}, 0.0f},
        {"forceFactor 2", {3, 4}, R"(forceFactor="2")", {6, 8}, 53.130102f},
        {"a turn of 1e-8 turns nothing", {3, 4}, R"(rotateVelocityBy="1e-8")", {3, 4}, 53.130102f},
    };
    // One body serves every case; setVelocity changes its speed before each frame.
    Box2dBody* body = bodyNode("kite");
    for (const Case& c : cases) {
        ParticleSystem* system
            = systemWith(3, "", "<LinearVelocityAffector followNodeName=\"kite\" " + c.attributes + "/>");
        levelLoaded(system);
        Particle* p = system->particles();
        // Only ages below the age threshold count as young, so 0.05 is steered and 0.1 and 0.5 are
        // not.
        p[0].age = 0.05f;
        p[1].age = 0.1f; // equal to the threshold: left alone
        p[2].age = 0.5f;
        for (uint32_t i = 1; i < 3; ++i) {
            // The velocity 7, 7 and angle 12 are markers: any write by the affector would change
            // them.
            p[i].velocity = glm::vec2(7.0f, 7.0f);
            p[i].angle = 12.0f;
        }
        body->setVelocity(c.body);
        frame();
        EXPECT_NEAR(p[0].velocity.x, c.want.x, 1e-5f) << c.what;
        EXPECT_NEAR(p[0].velocity.y, c.want.y, 1e-5f) << c.what;
        EXPECT_NEAR(p[0].angle, c.wantAngle, 1e-3f) << c.what;
        for (uint32_t i = 1; i < 3; ++i) {
            EXPECT_EQ(p[i].velocity, glm::vec2(7.0f, 7.0f)) << c.what << " particle " << i;
            EXPECT_EQ(p[i].angle, 12.0f) << c.what << " particle " << i;
        }
    }
}

TEST_F(FollowVelocity, NoThresholdAnUnseenSystemOrAMissingBodyChangeNothing)
{
    bodyNode("kite", {3.0f, 4.0f});
    // A node with no components, whose given name points the affector at a node that exists but
    // has no Box2dBody.
    Node* bare = loadNode("", "5 5");
    struct Case {
        const char* what;
        std::string attributes;
        bool hidden;
        const char* logged;
    };
    // An age threshold of 0 makes even age-0 particles count as old. The hidden system is out of
    // view. The last two cases name a missing node and a bodiless one, and each must log its line.
    const Case cases[] = {
        {"threshold 0", R"(followNodeName="kite" influenceAgeThreshold="0")", false, nullptr},
        {"out of view", R"(followNodeName="kite")", true, nullptr},
        {"no node of that name", R"(followNodeName="nowhere")", false, "names no node (\"nowhere\")"},
        {"a node without a body", std::string("followNodeName=\"") + bare->givenName() + "\"", false,
         "has no Box2dBody"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ParticleSystem* system = systemWith(2, "", "<LinearVelocityAffector " + c.attributes + "/>");
        levelLoaded(system);
        if (c.hidden)
            outOfView(system);
        Particle* p = system->particles();
        for (uint32_t i = 0; i < 2; ++i) {
            p[i].age = 0.0f;
            p[i].velocity = glm::vec2(7.0f, 7.0f);
            p[i].angle = 12.0f;
        }
        // Three frames are run, so a message logged on every frame rather than once would appear
        // more than once.
        for (int i = 0; i < 3; ++i)
            frame();
        for (uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(p[i].velocity, glm::vec2(7.0f, 7.0f)) << c.what;
            EXPECT_EQ(p[i].angle, 12.0f) << c.what;
        }
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.what << "\n" << log.text();
            // find and rfind agree only when the text holds the message exactly once.
            EXPECT_EQ(log.text().find(c.logged), log.text().rfind(c.logged)) << "logged once: " << log.text();
        } else {
            // Cases that expect no message must leave the capture empty, not merely free of one
            // message.
            EXPECT_EQ(log.text(), "") << c.what;
        }
    }
}

} // namespace
} // namespace VRN::RenderTests

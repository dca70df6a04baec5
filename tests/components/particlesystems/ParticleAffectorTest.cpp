// The affector base's binding, the movement step, the skip-ahead task and the
// velocity stretch, and the order in which the affector types run.
#include "ParticleFixture.h"

#include "components/particlesystems/MovementAffector.h"
#include "components/particlesystems/ParticleAffector.h"
#include "components/particlesystems/SkipAheadMovementAffector.h"
#include "components/particlesystems/VelocityStretchAffector.h"
#include "core/tasks/TaskManager.h"
#include "support/ComponentXml.h"

#include <cmath>

namespace VRN::RenderTests {
namespace {

// Fake time for the TaskManager: tests move it by setting s_now and then calling
// tasks()->update().
float s_now = 0.0f;
float readClock() { return s_now; }

class ParticleAffectors : public ParticleFixture {
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        // Each test starts at time 0 with the fake clock installed, so delays count from 0.
        s_now = 0.0f;
        tasks()->setTimeSource(&readClock);
    }

    void TearDown() override
    {
        // Tasks are killed before the time source is cleared, so no task scheduled in one test is
        // left for the next.
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        ParticleFixture::TearDown();
    }

    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

    // A system holding n live particles that no longer emits.
    ParticleSystem* systemWith(uint32_t n, const std::string& attributes, const std::string& affectors)
    {
        ParticleSystem* system
            = loadSystem("emissionRate=\"100\" lifetime=\"2\" " + attributes, affectors);
        // Ticks run until n particles exist or 300 ticks pass, at 100 per second with a 2 s life.
        // Disabling then freezes the count, and the EXPECT catches a count that missed n.
        for (int i = 0; i < 300 && system->particleCount() < n; ++i)
            ticks(system, 1);
        system->setEnabled(false);
        EXPECT_EQ(system->particleCount(), n);
        return system;
    }
};

TEST_F(ParticleAffectors, SwitchedOffTheLiveParticlesKeepAgeingAndDieAtTheirLifetime)
{
    ParticleSystem* system = systemWith(3, "", "");
    const float age = system->particles()[0].age;
    // Thirty ticks must age each particle by 30 × Tick while none is emitted or removed.
    ticks(system, 30);
    EXPECT_EQ(system->particleCount(), 3u) << "nothing new, nothing gone";
    EXPECT_NEAR(system->particles()[0].age, age + 30 * Tick, 1e-4f);
    EXPECT_FALSE(system->enabled());
    ticks(system, 2 * 300);
    EXPECT_EQ(system->particleCount(), 0u);
}

TEST_F(ParticleAffectors, AnAffectorBindsItsNodesSystemAtTreeBuildOnlyAndWithoutOneDoesNothing)
{
    ParticleSystem* system = systemWith(3, "", "<MovementAffector/><VelocityStretchAffector/>");
    EXPECT_EQ(first<MovementAffector>(system->owner)->particleSystem(), system);
    EXPECT_EQ(first<VelocityStretchAffector>(system->owner)->particleSystem(), system);

    // This node carries the affectors but has no ParticleSystem when its tree is built.
    Node* lone = loadNode("<MovementAffector/><VelocityStretchAffector/><SkipAheadMovementAffector delay=\"0\"/>");
    // A system added after the tree was built is not seen.
    auto* late = TestSupport::addFromXml<ParticleSystem>(lone, R"(<ParticleSystem needsCamera="false"/>)");
    ASSERT_NE(late, nullptr);
    late->update(UPDATE_16);
    ticks(late, 1);
    ASSERT_EQ(late->particleCount(), 1u);
    const Particle before = late->particles()[0];
    // The skip-ahead affector is started and the clock moved past its delay of 0. Then the 32 and
    // 64 stages run, so all three affectors get a chance to touch the late particle. Its scale,
    // position and angle must still match the copy taken before.
    first<SkipAheadMovementAffector>(lone)->init(nullptr, INIT_LEVEL_STARTED);
    s_now = 1.0f;
    tasks()->update();
    for (uint32_t stage : {UPDATE_32, UPDATE_64})
        Singleton<ComponentManager>::instance()->updateComponents(stage);
    EXPECT_EQ(first<MovementAffector>(lone)->particleSystem(), nullptr);
    EXPECT_EQ(late->particles()[0].scale, before.scale);
    EXPECT_EQ(late->particles()[0].position, before.position);
    EXPECT_EQ(late->particles()[0].angle, before.angle);
}

TEST_F(ParticleAffectors, TheMovementStepIntegratesVelocityWithRetentionForceAndMassThenPosition)
{
    struct Case {
        const char* what;
        glm::vec2 force;
        float mass, retention, angle, angularVelocity;
        glm::vec2 velocity;
        float h;
        glm::vec2 wantVelocity;
        float wantAngle;
    };
    // The wants fit velocity × retention + force / mass × h, and angle × retention +
    // angularVelocity × h. For example, (4, 4) × 0.5 + (2, 0) / 0.5 × 0.25 = (3, 2). With h 0 only
    // the damping remains: (2, 2) → (1, 1) and 40 → 20. Position then moves by the new velocity ×
    // h.
    const Case cases[] = {
        {"retention halves the angle", {0, 0}, 1, 0.5f, 40, 0, {0, 0}, 0.1f, {0, 0}, 20},
        {"free flight keeps the velocity", {0, 0}, 1, 1, 0, 0, {3, -1}, 0.5f, {3, -1}, 0},
        {"force over mass", {0, 4}, 2, 1, 0, 10, {1, 0}, 0.5f, {1, 1}, 5},
        {"retention and force", {2, 0}, 0.5f, 0.5f, 10, 0, {4, 4}, 0.25f, {3, 2}, 5},
        {"a paused frame only damps", {5, 5}, 1, 0.5f, 40, 30, {2, 2}, 0.0f, {1, 1}, 20},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = systemWith(1, "", "");
        // The force is the system's "force" property, set per case through the node. setProperty
        // must report success.
        ASSERT_TRUE(system->owner->setProperty("ParticleSystem", "force", c.force));
        Particle& p = system->particles()[0];
        p.position = glm::vec2(1.0f, 2.0f);
        p.mass = c.mass;
        p.retention = c.retention;
        p.angle = c.angle;
        p.angularVelocity = c.angularVelocity;
        p.velocity = c.velocity;
        // step is called directly with the case's h, outside any frame.
        MovementAffector::step(*system, c.h);
        EXPECT_NEAR(p.velocity.x, c.wantVelocity.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.velocity.y, c.wantVelocity.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.angle, c.wantAngle, 1e-5f) << c.what;
        EXPECT_NEAR(p.position.x, 1.0f + c.wantVelocity.x * c.h, 1e-5f) << c.what;
        EXPECT_NEAR(p.position.y, 2.0f + c.wantVelocity.y * c.h, 1e-5f) << c.what;
    }
}

// Without a running engine the frame time is 0, as while paused.
TEST_F(ParticleAffectors, WhilePausedTheMovementAffectorMovesNothing)
{
    // Speed 3 and force 0 −10 give the particles motion that any non-zero frame length would show.
    ParticleSystem* system = systemWith(5, "speed=\"3\" force=\"0 -10\"", "<MovementAffector/>");
    std::vector<glm::vec2> before;
    for (uint32_t i = 0; i < 5; ++i)
        before.push_back(system->particles()[i].position);
    for (int frame = 0; frame < 3; ++frame)
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_64);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(system->particles()[i].position, before[i]);
}

TEST_F(ParticleAffectors, SkipAheadStepsOnceDelayAfterTheStartAndIsCancelledWithItsComponent)
{
    ParticleSystem* system
        = systemWith(4, "speed=\"2\" angle=\"0\"", R"(<SkipAheadMovementAffector delay="1.5" duration="3"/>)");
    auto* skip = first<SkipAheadMovementAffector>(system->owner);
    std::vector<glm::vec2> start;
    for (uint32_t i = 0; i < 4; ++i)
        start.push_back(system->particles()[i].position);
    // Starting at fake time 0 makes the 1.5 s delay end at 1.5.
    skip->init(nullptr, INIT_LEVEL_STARTED);
    EXPECT_TRUE(skip->isScheduled());
    // At 1.4 the delay has not passed. At 1.6 every particle has moved by speed 2 × duration 3 = 6
    // along x, since angle 0 points along x.
    s_now = 1.4f;
    tasks()->update();
    EXPECT_EQ(system->particles()[0].position, start[0]);
    s_now = 1.6f;
    tasks()->update();
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(system->particles()[i].position.x, start[i].x + 6.0f, 1e-4f);
    // At 10 no second step is taken, and the task is no longer scheduled.
    s_now = 10.0f;
    tasks()->update();
    EXPECT_NEAR(system->particles()[0].position.x, start[0].x + 6.0f, 1e-4f);
    EXPECT_FALSE(skip->isScheduled());

    // Removed before its step: the task goes with it.
    ParticleSystem* other = systemWith(1, "", R"(<SkipAheadMovementAffector delay="1"/>)");
    auto* pending = first<SkipAheadMovementAffector>(other->owner);
    pending->init(nullptr, INIT_LEVEL_STARTED);
    // The live count is read before the removal, so a drop of one shows that the pending task went
    // with its component.
    const uint32_t live = tasks()->liveCount();
    other->owner->removeComponent(pending, true);
    EXPECT_EQ(tasks()->liveCount(), live - 1);
    // The clock moves past the 1 s delay, so any task still held would come due here.
    s_now = 20.0f;
    tasks()->update();
}

TEST_F(ParticleAffectors, TheStretchScalesByTheSquaredSpeedAndTurnsAlongTheMotion)
{
    struct Case {
        glm::vec2 velocity;
        float wantScaleY;
        float wantAngle;
    };
    // factor 0.5, the system's vertical scale 2
    const Case cases[] = {
        {{0, 0}, 2.0f, -90.0f},
        {{2, 0}, 4.0f, -90.0f},
        {{0, 2}, 4.0f, 0.0f},
        {{-1, 0}, 2.5f, 90.0f},
        {{0, -3}, 6.5f, -180.0f},
    };
    // The wants fit scale.y = system scale 2 + 0.5 × |v|², so (0, −3) gives 2 + 4.5 = 6.5, while
    // scale.x stays 7. The angle is atan2(y, x) − 90: −90 for (2, 0) and for a still (0, 0), and
    // 90 for (−1, 0).
    ParticleSystem* system = systemWith(1, "scale=\"1 2\"", R"(<VelocityStretchAffector factor="0.5"/>)");
    auto* stretch = first<VelocityStretchAffector>(system->owner);
    for (const Case& c : cases) {
        Particle& p = system->particles()[0];
        p.velocity = c.velocity;
        p.scale = glm::vec2(7.0f, 7.0f);
        // Only the stretch is updated, so no movement changes the velocity between cases.
        stretch->update(UPDATE_64);
        EXPECT_FLOAT_EQ(p.scale.x, 7.0f);
        EXPECT_NEAR(p.scale.y, c.wantScaleY, 1e-5f) << c.velocity.x << ", " << c.velocity.y;
        EXPECT_NEAR(p.angle, c.wantAngle, 1e-4f) << c.velocity.x << ", " << c.velocity.y;
    }
}

// The family registers in its table's order: the movement before the
// stretch, so the stretch reads the velocity the movement just wrote.
TEST_F(ParticleAffectors, TheAffectorTypesRunInTheTablesOrder)
{
    // The ids ascend in the order the types must run within an update stage.
    EXPECT_LT(ParticleSystem::_info.id, ParticleAffector::_info.id);
    EXPECT_LT(ParticleAffector::_info.id, SkipAheadMovementAffector::_info.id);
    EXPECT_LT(SkipAheadMovementAffector::_info.id, MovementAffector::_info.id);
    EXPECT_LT(MovementAffector::_info.id, VelocityStretchAffector::_info.id);

    // Listed stretch first on the node; the type order still holds.
    ParticleSystem* system
        = systemWith(1, "scale=\"1 0\"", R"(<VelocityStretchAffector factor="1"/><MovementAffector/>)");
    Particle& p = system->particles()[0];
    p.velocity = glm::vec2(4.0f, 0.0f);
    p.retention = 0.5f;
    // With frame time 0 the movement only damps, 4 × 0.5 = 2. The stretch then gives 0 + 1 × 2² =
    // 4; reading the old velocity would have given 16.
    Singleton<ComponentManager>::instance()->updateComponents(UPDATE_64);
    EXPECT_FLOAT_EQ(p.velocity.x, 2.0f);
    EXPECT_FLOAT_EQ(p.scale.y, 4.0f);
}

TEST_F(ParticleAffectors, NoLiveParticlesChangeNothing)
{
    // enabled false means no particle is ever emitted.
    ParticleSystem* system = loadSystem("enabled=\"false\"",
                                        "<MovementAffector/><VelocityStretchAffector/><SkipAheadMovementAffector/>");
    ASSERT_EQ(system->particleCount(), 0u);
    // Both the update stage and a direct step with h 1 must cope with an empty particle array.
    Singleton<ComponentManager>::instance()->updateComponents(UPDATE_64);
    MovementAffector::step(*system, 1.0f);
    EXPECT_EQ(system->particleCount(), 0u);
}

} // namespace
} // namespace VRN::RenderTests

// The emitter: the quota and its faults, the cadence of emission, ageing and
// removal with the keep-order list, the start event and activation, and the
// emitter shapes.
#include "ParticleFixture.h"

#include "components/geometry/Path.h"
#include "core/EventManager.h"
#include "core/properties/PropertyBase.h"
#include "support/ComponentXml.h"

#include <cmath>
#include <set>
#include <vector>

namespace VRN::RenderTests {
namespace {

// No extra setup: each test loads its own systems through the particle fixture.
class ParticleSystems : public ParticleFixture {};

// ---- Quota -----------------------------------------------------------------------

TEST_F(ParticleSystems, QuotaFollowsRateAndLongestLifetimeWithTheCapAt300)
{
    struct Case {
        const char* attributes;
        float rate;
        uint32_t quota;
    };
    // The quota is the rate times the longest lifetime, plus 1. The default is 30 times 1 plus 1,
    // so 31. A rate of 1000 with lifetime 1.5 is cut to 200, so that 200 times 1.5 stays at the
    // cap of 300, giving 301. Rate 10 with lifetime 2.5 gives 26. A rate or lifetime of 0 gives 1.
    const Case cases[] = {
        {"", 30.0f, 31u},
        {"emissionRate=\"1000\" lifetime=\"1\" lifetimeRange=\"0.5\"", 200.0f, 301u},
        {"emissionRate=\"10\" lifetime=\"2\" lifetimeRange=\"0.5\"", 10.0f, 26u},
        {"emissionRate=\"0\"", 0.0f, 1u},
        {"lifetime=\"0\"", 30.0f, 1u},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = loadSystem(c.attributes);
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->emissionRate(), c.rate) << c.attributes;
        EXPECT_EQ(system->quota(), c.quota) << c.attributes;
        // The store may be larger than the quota but never smaller.
        EXPECT_GE(system->storeSize(), system->quota()) << c.attributes;
        PropertyBase* quota = system->getProperty("quota");
        ASSERT_NE(quota, nullptr);
        std::string text;
        // The quota property reports the same number as text.
        ASSERT_TRUE(quota->getString(system, text));
        EXPECT_EQ(text, std::to_string(c.quota)) << c.attributes;
    }
}

TEST_F(ParticleSystems, LoweringTheRateKeepsTheParticlesAndRaisingItPastTheQuotaResetsAndRearmsTheBurst)
{
    ParticleSystem* system = loadSystem("emissionRate=\"100\" lifetime=\"1\" burst=\"true\"");
    // 100 times 1 plus 1 gives 101.
    ASSERT_EQ(system->quota(), 101u);
    ticks(system, 1);
    // A burst emits half the quota, rounded down: 101 / 2 gives 50.
    EXPECT_EQ(system->particleCount(), 50u); // the burst
    ticks(system, 30);
    const uint32_t alive = system->particleCount();
    ASSERT_GT(alive, 50u);

    system->setEmissionRate(50.0f);
    EXPECT_EQ(system->quota(), 51u);
    // The new quota of 51 is below the live count, but the live particles are kept.
    EXPECT_EQ(system->particleCount(), alive);

    system->setEmissionRate(200.0f);
    EXPECT_EQ(system->quota(), 201u);
    // Raising the rate past the old quota, to a quota of 201, clears all particles.
    EXPECT_EQ(system->particleCount(), 0u);
    ticks(system, 1);
    // The re-armed burst emits half of 201, which is 100.
    EXPECT_EQ(system->particleCount(), 100u); // the burst again, of the new quota
}

// A quota lowered below the live count pauses emission until the count has
// fallen below it; nothing is written past the store.
TEST_F(ParticleSystems, AQuotaLoweredBelowTheLiveCountPausesEmissionUntilTheCountFallsBelowIt)
{
    // Rate 200 with the longest lifetime 1.5 gives quota 301. At 300 ticks per second, 300 ticks
    // is one second of emission.
    ParticleSystem* system = loadSystem("emissionRate=\"200\" lifetime=\"1\" lifetimeRange=\"0.5\"");
    ticks(system, 300);
    const uint32_t alive = system->particleCount();
    ASSERT_GT(alive, 150u);
    // 10 times 1.5 plus 1 gives 16.
    system->setEmissionRate(10.0f); // quota 16
    ASSERT_EQ(system->quota(), 16u);
    uint32_t previous = alive;
    bool fellBelow = false;
    // Until the count drops below the quota, it may only fall. After that, it must never exceed
    // the quota. At every tick, it must stay within the store.
    for (int i = 0; i < 600; ++i) {
        ticks(system, 1);
        ASSERT_LE(system->particleCount(), system->storeSize());
        if (!fellBelow) {
            ASSERT_LE(system->particleCount(), previous) << "emitted above the lowered quota at tick " << i;
            fellBelow = system->particleCount() < system->quota();
        } else {
            ASSERT_LE(system->particleCount(), system->quota());
        }
        previous = system->particleCount();
    }
    EXPECT_TRUE(fellBelow);
    // Once the count is below the quota, emission resumes.
    EXPECT_GT(system->particleCount(), 0u);
}

// On a first load the lifetimes are still 0 when the rate is applied: quota
// 1 on an empty store. The record must exist before anything is written.
TEST_F(ParticleSystems, ALifetimeOfZeroGivesQuotaOneWithItsRecordBeforeTheFirstWrite)
{
    Node* node = nodes()->create("lone", "level");
    // The system is added outside a level load, so its lifetimes are still 0 when the rate is
    // applied.
    auto* system = TestSupport::addFromXml<ParticleSystem>(node, R"(<ParticleSystem needsCamera="false" lifetime="0"/>)");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->quota(), 1u);
    EXPECT_GE(system->storeSize(), 1u);
    system->update(UPDATE_16);
    ticks(system, 1); // emits into the one record before stage 2 ever ran
    EXPECT_EQ(system->particleCount(), 1u);
    // With lifetime 0, the particle is removed on the next tick.
    ticks(system, 1);
    EXPECT_EQ(system->particleCount(), 0u);
}

// The rate is applied before the lifetimes are copied: a first load sizes
// the quota for lifetime 0, and the tree build sizes it properly.
TEST_F(ParticleSystems, AFirstLoadGivesQuotaOneAndTheTreeBuildSizesIt)
{
    Node* node = nodes()->create("first", "level");
    auto* system = TestSupport::addFromXml<ParticleSystem>(node, R"(<ParticleSystem emissionRate="50" lifetime="2"/>)");
    ASSERT_NE(system, nullptr);
    // The quota is sized for lifetime 0 on this first load.
    EXPECT_EQ(system->quota(), 1u);
    EXPECT_FLOAT_EQ(system->emissionRate(), 50.0f);
    // The tree-built stage recomputes the quota: 50 times 2 plus 1 gives 101.
    system->init(nullptr, INIT_TREE_BUILT);
    EXPECT_EQ(system->quota(), 101u);
    EXPECT_GE(system->storeSize(), 101u);
}

// A system taken off its node leaves the start event: the next system in
// its pool slot must not be started by it.
TEST_F(ParticleSystems, ARemovedSystemNoLongerHearsItsStartEvent)
{
    Node* node = nodes()->create("fountain", "level");
    auto* first = TestSupport::addFromXml<ParticleSystem>(node, R"(<ParticleSystem startEventName="go"/>)");
    ASSERT_NE(first, nullptr);
    const PoolHandle slot = first->handle;
    node->removeComponent(first, true);
    auto* next = TestSupport::addFromXml<ParticleSystem>(node, R"(<ParticleSystem enabled="false"/>)");
    ASSERT_NE(next, nullptr);
    // Equal addresses show that the new system took the removed system's pool slot.
    EXPECT_EQ(static_cast<void*>(next), static_cast<void*>(first)) << "not the same slot: " << slot;
    Singleton<EventManager>::instance()->emitEvent("go", nullptr);
    // The event has no effect on the new system, so the removed system's listener is gone.
    EXPECT_FALSE(next->enabled());
}

// ---- Cadence ---------------------------------------------------------------------

TEST_F(ParticleSystems, TheFirstEmittingTickEmitsOneThenAboutOneEveryTenTicksAtRate30)
{
    // At 300 ticks per second and rate 30, one particle is due every 10 ticks; lifetime 10 means
    // none die during the count.
    ParticleSystem* system = loadSystem("lifetime=\"10\" emissionRate=\"30\"");
    ticks(system, 1);
    EXPECT_EQ(system->particleCount(), 1u);
    std::vector<int> births;
    for (int t = 1; t <= 100; ++t) {
        const uint32_t before = system->particleCount();
        ticks(system, 1);
        ASSERT_LE(system->particleCount() - before, 1u);
        if (system->particleCount() > before)
            births.push_back(t);
    }
    // 100 ticks at one birth per 10 ticks gives 10 births, spaced 10 apart give or take one.
    ASSERT_EQ(births.size(), 10u);
    for (std::size_t i = 1; i < births.size(); ++i)
        EXPECT_NEAR(births[i] - births[i - 1], 10, 1);
}

TEST_F(ParticleSystems, ABurstWithQuota31EmitsFifteenAtOnceThenGoesOnAtItsRate)
{
    ParticleSystem* system = loadSystem("burst=\"true\"");
    // Default rate 30 gives quota 31, and the burst is 31 / 2 rounded down, which is 15.
    ASSERT_EQ(system->quota(), 31u);
    ticks(system, 1);
    EXPECT_EQ(system->particleCount(), 15u);
    // The accumulator was left alone: the next tick emits at the rate.
    ticks(system, 1);
    EXPECT_EQ(system->particleCount(), 16u);
    ticks(system, 30);
    // 30 ticks at one birth per 10 ticks adds about 3 more, 19 in all.
    EXPECT_NEAR(static_cast<double>(system->particleCount()), 19.0, 1.0);
}

TEST_F(ParticleSystems, OutOfViewNothingIsEmittedAndTheDurationClockStandsWhileParticlesStillAge)
{
    addCamera();
    // A 1 by 1 box at the origin starts under the camera.
    Node* node = loadNode(R"(<ParticleSystem size="1 1" duration="2" lifetime="0.5" emissionRate="100"/>)");
    auto* system = first<ParticleSystem>(node);
    system->update(UPDATE_16);
    ASSERT_TRUE(system->inView());
    ticks(system, 30);
    ASSERT_GT(system->particleCount(), 0u);
    EXPECT_TRUE(system->isEmitting());

    node->setPosition(glm::vec2(100000.0f, 0.0f));
    nodes()->update();
    system->update(UPDATE_16);
    ASSERT_FALSE(system->inView());
    const float elapsed = system->elapsed();
    // Lifetime 0.5 is 150 ticks, so after 200 ticks every particle has aged out and none replaced
    // it.
    ticks(system, 200);
    EXPECT_EQ(system->particleCount(), 0u);
    // Elapsed time stands still while out of view, so the duration of 2 does not run out and
    // emission is still on.
    EXPECT_FLOAT_EQ(system->elapsed(), elapsed);
    EXPECT_TRUE(system->isEmitting());
}

// The camera test takes the node's box; an emitter of size 0 alone on its
// node has no box, and its position is tested in its place.
TEST_F(ParticleSystems, TheCameraTestFindsTheEmitterWhereItStands)
{
    Camera2D* camera = addCamera();
    // The camera is 100 by 50, so a point 1000 away along x is far outside it.
    camera->setSize(glm::vec2(100.0f, 50.0f));
    const struct {
        const char* name;
        glm::vec2 camera;
        const char* position;
        const char* size;
        bool inView;
    } cases[] = {
        {"size 0 under the camera", {1000.0f, 0.0f}, "1000 0", "0 0", true},
        {"size 0 far from the camera", {0.0f, 0.0f}, "1000 0", "0 0", false},
        {"size 1 under the camera", {1000.0f, 0.0f}, "1000 0", "1 1", true},
        {"size 1 far from the camera", {0.0f, 0.0f}, "1000 0", "1 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera->setPosition(c.camera);
        Node* node = loadNode(std::string("<ParticleSystem size=\"") + c.size + "\"/>", c.position);
        auto* system = first<ParticleSystem>(node);
        ASSERT_NE(system, nullptr);
        system->update(UPDATE_16);
        EXPECT_EQ(system->inView(), c.inView);
    }
}

TEST_F(ParticleSystems, ADurationOfHalfASecondEndsEmission)
{
    ParticleSystem* system = loadSystem("duration=\"0.5\" lifetime=\"5\" emissionRate=\"30\"");
    // Duration 0.5 is 150 ticks: after 149 the system is still emitting, and after 151 it has
    // stopped.
    ticks(system, 149);
    EXPECT_TRUE(system->isEmitting());
    ticks(system, 2);
    EXPECT_FALSE(system->isEmitting());
    const uint32_t emitted = system->particleCount();
    // About 30 times 0.5, so 15 particles.
    EXPECT_NEAR(static_cast<double>(emitted), 15.0, 1.0);
    ticks(system, 300);
    // Lifetime 5 means none of these die in the next 300 ticks, and none are added.
    EXPECT_EQ(system->particleCount(), emitted);
}

TEST_F(ParticleSystems, TheStartEventRestartsTheSystemEachTimeItIsSent)
{
    ParticleSystem* system = loadSystem("startEventName=\"sparks\" burst=\"true\"");
    // A system with a start event name begins disabled.
    EXPECT_FALSE(system->enabled());
    ticks(system, 30);
    EXPECT_EQ(system->particleCount(), 0u);
    Singleton<EventManager>::instance()->emitEvent("sparks", nullptr);
    EXPECT_TRUE(system->enabled());
    ticks(system, 1);
    // The event starts the system, and its first tick emits the burst of 15.
    EXPECT_EQ(system->particleCount(), 15u);
    ticks(system, 20);
    ASSERT_GT(system->particleCount(), 15u);
    Singleton<EventManager>::instance()->emitEvent("sparks", nullptr);
    // Sending the event again clears the particles before restarting.
    EXPECT_EQ(system->particleCount(), 0u);
    ticks(system, 1);
    EXPECT_EQ(system->particleCount(), 15u);
}

TEST_F(ParticleSystems, ActiveIsEnableKeepsAgeingWhileOffAndAnInactiveSystemFreezes)
{
    ParticleSystem* switched = loadSystem("activeIsEnable=\"true\" lifetime=\"0.2\"");
    ParticleSystem* frozen = loadSystem("lifetime=\"0.2\"");
    for (ParticleSystem* system : {switched, frozen}) {
        for (int i = 0; i < 30; ++i)
            Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
        ASSERT_GT(system->particleCount(), 0u);
        system->setActive(false);
    }
    EXPECT_TRUE(switched->active());
    // With activeIsEnable, deactivating only disables the system; it stays active.
    EXPECT_FALSE(switched->enabled());
    EXPECT_FALSE(frozen->active());
    const uint32_t frozenCount = frozen->particleCount();
    const float frozenAge = frozen->particles()[0].age;
    for (int i = 0; i < 90; ++i)
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
    // The switched system's particles keep ageing: lifetime 0.2 is 60 ticks, so 90 ticks clear
    // them.
    EXPECT_EQ(switched->particleCount(), 0u);
    EXPECT_EQ(frozen->particleCount(), frozenCount);
    // The inactive system is not updated at all, so its count and ages stay as they were.
    EXPECT_FLOAT_EQ(frozen->particles()[0].age, frozenAge);

    switched->setActive(true);
    EXPECT_TRUE(switched->enabled());
    Singleton<ComponentManager>::instance()->updateComponents(UPDATE_8);
    // Reactivating re-enables the system, and its first tick emits one particle.
    EXPECT_EQ(switched->particleCount(), 1u);
}

// ---- Ageing and removal ------------------------------------------------------------

TEST_F(ParticleSystems, RemovalKeepsTheLiveRecordsDenseAndTheKeepOrderListOldestFirst)
{
    ParticleSystem* system
        = loadSystem("keepOrder=\"true\" emissionRate=\"150\" lifetime=\"0.6\" lifetimeRange=\"0.5\"");
    float serial = 0.0f;
    for (int t = 0; t < 900; ++t) {
        ticks(system, 1);
        const uint32_t count = system->particleCount();
        ASSERT_LE(count, system->storeSize());
        Particle* particles = system->particles();
        // Newborns carry frame 0: number them in list order (young end last).
        std::vector<uint32_t> order;
        std::set<uint32_t> seen;
        // Walking from first() through next must stay among the live slots and visit each slot
        // once.
        for (uint32_t at = system->first(); at != ParticleSystem::None; at = particles[at].next) {
            ASSERT_LT(at, count) << "tick " << t;
            ASSERT_TRUE(seen.insert(at).second) << "visited twice at tick " << t;
            ASSERT_LE(order.size(), count);
            order.push_back(at);
        }
        ASSERT_EQ(order.size(), count) << "tick " << t;
        if (count == 0) {
            EXPECT_EQ(system->last(), ParticleSystem::None);
            continue;
        }
        EXPECT_EQ(system->last(), order.back());
        // A frame of 0 marks a newborn. Numbering newborns in list order makes the frames rise
        // along the list only if the oldest particle comes first.
        for (uint32_t at : order)
            if (particles[at].frame == 0.0f)
                particles[at].frame = ++serial;
        for (std::size_t i = 1; i < order.size(); ++i)
            ASSERT_LT(particles[order[i - 1]].frame, particles[order[i]].frame) << "tick " << t;
        for (std::size_t i = 1; i < order.size(); ++i)
            ASSERT_EQ(particles[order[i]].prev, order[i - 1]);
    }
    // 900 ticks is 3 seconds, so about 450 births at rate 150.
    EXPECT_GT(serial, 400.0f);
}

TEST_F(ParticleSystems, AParticleMovedIntoAFreedSlotIsNotAgedInThatTick)
{
    ParticleSystem* system = loadSystem("emissionRate=\"100\" lifetime=\"2\"");
    for (int i = 0; i < 50 && system->particleCount() < 3; ++i)
        ticks(system, 1);
    ASSERT_EQ(system->particleCount(), 3u);
    system->setEnabled(false);
    Particle* particles = system->particles();
    // Slot 0 expires on the next tick, and the last particle is moved into it.
    particles[0].lifetime = 0.0f;
    particles[2].position = glm::vec2(7.0f, 7.0f);
    const float ageOfLast = particles[2].age;
    const float ageOfMiddle = particles[1].age;
    ticks(system, 1);
    ASSERT_EQ(system->particleCount(), 2u);
    EXPECT_EQ(particles[0].position, glm::vec2(7.0f, 7.0f));
    // The moved particle keeps its age, while the particle that stayed in place ages by one tick.
    EXPECT_FLOAT_EQ(particles[0].age, ageOfLast);
    EXPECT_FLOAT_EQ(particles[1].age, ageOfMiddle + Tick);
}

TEST_F(ParticleSystems, ANegativeLifetimeDrawLivesOneTick)
{
    ParticleSystem* system = loadSystem("lifetime=\"-1\" emissionRate=\"30\"");
    // A lifetime of -1 gives quota 1.
    ASSERT_EQ(system->quota(), 1u);
    ticks(system, 1);
    ASSERT_EQ(system->particleCount(), 1u);
    // The lifetime drawn for the particle is stored as 0.
    EXPECT_EQ(system->particles()[0].lifetime, 0.0f);
    ticks(system, 1);
    EXPECT_EQ(system->particleCount(), 0u);
}

// ---- Shapes ----------------------------------------------------------------------

// Random numbers a call takes from the generator, found by where the
// sequence goes on afterwards.
int drawsOf(ParticleSystem* system)
{
    std::srand(11);
    system->getInitialPosition();
    // next is the value the generator gives right after the call. Reseeding and counting the draws
    // that come before that value gives the number of draws the call took, or -1 if it is not
    // found within six.
    const int next = std::rand();
    std::srand(11);
    for (int n = 0; n < 6; ++n) {
        if (std::rand() == next)
            return n;
    }
    return -1;
}

TEST_F(ParticleSystems, EveryShapePlacesItsSpawnsInsideItsAreaWithItsNumberOfDraws)
{
    struct Case {
        const char* shape;
        int draws;
        bool (*inside)(glm::vec2);
    };
    // Size 4 by 2 gives half-extents 2 and 1: a line along x for shape 0, an ellipse for Circle
    // and CircleSquare, a box for Square, a ring of radius 2 for CircleRim, and the path's segment
    // from (0, 1) to (3, 1) for Path.
    const Case cases[] = {
        {"", 1, [](glm::vec2 p) { return std::fabs(p.x) <= 2.0f && p.y == 0.0f; }},
        {"Point", 0, [](glm::vec2 p) { return p == glm::vec2(0.0f); }},
        {"Circle", 3, [](glm::vec2 p) { return p.x * p.x / 4.0f + p.y * p.y <= 1.0001f; }},
        {"CircleSquare", 2, [](glm::vec2 p) { return p.x * p.x / 4.0f + p.y * p.y <= 1.0001f; }},
        {"Square", 2, [](glm::vec2 p) { return std::fabs(p.x) <= 2.0f && std::fabs(p.y) <= 1.0f; }},
        {"CircleRim", 1, [](glm::vec2 p) { return std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 2.0f) < 1e-4f; }},
        {"Path", 2, [](glm::vec2 p) { return p.y == 1.0f && p.x >= 0.0f && p.x <= 3.0f; }},
    };
    for (const Case& c : cases) {
        const std::string shape = *c.shape ? std::string("shape=\"") + c.shape + "\" " : "shape=\"\" ";
        ParticleSystem* system = loadSystem(shape + "size=\"4 2\" useNodeWorldPosition=\"false\" emissionRate=\"300\"",
                                            R"(<Path autoCenter="false" points="0 1, 3 1"/>)");
        ASSERT_NE(system, nullptr);
        // Shape 0 is set through the property once the system is loaded.
        if (!*c.shape) {
            ASSERT_TRUE(system->owner->setProperty("ParticleSystem", "shape", int32_t{0}));
        }
        EXPECT_EQ(drawsOf(system), c.draws) << c.shape;
        // 200 ticks at rate 300 emit about 200 particles.
        ticks(system, 200);
        ASSERT_GT(system->particleCount(), 100u);
        for (uint32_t i = 0; i < system->particleCount(); ++i)
            ASSERT_TRUE(c.inside(system->particles()[i].position))
                << c.shape << " at " << system->particles()[i].position.x << ", " << system->particles()[i].position.y;
    }
}

TEST_F(ParticleSystems, APathOfOnePointPlacesEveryParticleOnIt)
{
    ParticleSystem* system = loadSystem(R"(shape="Path" useNodeWorldPosition="false")",
                                        R"(<Path autoCenter="false" points="2 3"/>)");
    ASSERT_NE(system->path(), nullptr);
    ASSERT_EQ(system->path()->pointCount(), 1u);
    // A path with one point has nowhere else to place a particle.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(system->getInitialPosition(), glm::vec2(2.0f, 3.0f));
}

TEST_F(ParticleSystems, ACentrifugalCircleSendsParticlesStraightOutAndACentrifugalPointUsesAngleAndSpread)
{
    ParticleSystem* circle = loadSystem(
        R"(shape="CircleRim" size="4 4" centrifugal="true" useNodeWorldPosition="false" emissionRate="300" speed="2")");
    ticks(circle, 100);
    ASSERT_GT(circle->particleCount(), 20u);
    for (uint32_t i = 0; i < circle->particleCount(); ++i) {
        const Particle& p = circle->particles()[i];
        const glm::vec2 d = p.position / std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y);
        EXPECT_NEAR(p.velocity.x, 2.0f * d.x, 1e-4f);
        EXPECT_NEAR(p.velocity.y, 2.0f * d.y, 1e-4f);
        EXPECT_NEAR(p.angle, -std::atan2(d.y, d.x) * 57.29578f, 0.05f);
    }
    // Straight up gets -90.
    ASSERT_TRUE(circle->owner->setProperty("ParticleSystem", "shape", int32_t{ParticleSystem::Circle}));
    // A width of 0 places the spawns on the y axis, so every particle above the centre heads
    // straight up, at an angle of -90.
    circle->setSize(glm::vec2(0.0f, 4.0f));
    circle->reset();
    ticks(circle, 50);
    for (uint32_t i = 0; i < circle->particleCount(); ++i) {
        if (circle->particles()[i].position.y > 0.0f) {
            EXPECT_NEAR(circle->particles()[i].angle, -90.0f, 0.05f);
        }
    }

    ParticleSystem* point
        = loadSystem(R"(shape="Point" centrifugal="true" angle="30" angleRange="10" emissionRate="300")");
    ticks(point, 100);
    ASSERT_GT(point->particleCount(), 20u);
    for (uint32_t i = 0; i < point->particleCount(); ++i) {
        const Particle& p = point->particles()[i];
        EXPECT_GE(p.angle, 20.0f);
        EXPECT_LE(p.angle, 40.0f);
        EXPECT_NEAR(std::atan2(p.velocity.y, p.velocity.x) * 57.29578f, p.angle, 0.01f);
    }
}

} // namespace
} // namespace VRN::RenderTests

// The wind-field affectors over a small grid: the mover's steering, its
// life cut and fade against the cell's stream force and its pass that stops
// outside the grid; the scaler's fade, push, scale and removal; the pusher's
// launch, removal and fade; the grid bound once, or none.
#include "AffectorFixture.h"

#include "components/box2d/ForceGrid.h"
#include "components/particlesystems/ForceGridMover.h"
#include "components/particlesystems/ForceGridPusher.h"
#include "components/particlesystems/ForceGridScaler.h"
#include "support/LogCapture.h"

#include <cfloat>

namespace VRN::RenderTests {
namespace {

class ForceGridAffectors : public AffectorFixture {
protected:
    // A 10 x 10 grid of unit cells whose points lie at whole coordinates 0
    // to 9, every cell's stream force the largest float, as a built grid has.
    ForceGrid* windGrid()
    {
        Node* node = load(R"(<node name="forceGrid" layer="main"><ForceGrid cellSize="1"/></node>)");
        nodes()->update();
        ForceGrid* grid = first<ForceGrid>(node);
        EXPECT_NE(grid, nullptr);
        // The offset of 0 with cell size 1 is what puts grid point (c, r) at world (c, r).
        // setForceAt and the particle positions below rely on that.
        grid->setWorldOffset(glm::vec2(0.0f));
        grid->setGridSize(10, 10);
        for (uint32_t row = 0; row < 10; ++row)
            for (uint32_t column = 0; column < 10; ++column)
                point(grid, grid->pointPosition(column, row))->originalStreamForce = FLT_MAX;
        return grid;
    }

    // Looks up the grid point at a world position. A failed lookup fails the current test through
    // the EXPECT.
    static ForceGrid::GridPoint* point(ForceGrid* grid, glm::vec2 at)
    {
        ForceGrid::GridPoint* found = nullptr;
        EXPECT_TRUE(grid->getGridPoint(at, &found));
        return found;
    }

    // A system of n particles, all at (1, 1), lifetime 10, age 5, alpha 1,
    // mass 2, still, with its level loaded.
    ParticleSystem* windSystem(uint32_t n, const std::string& affectors, const std::string& attributes = "")
    {
        // The affector XML comes second and the system attributes third, the reverse of
        // systemWith's order.
        ParticleSystem* system = systemWith(n, attributes, affectors);
        // The level-load step runs here, before the particles are set. The last test shows that a
        // grid made after this step stays unseen.
        levelLoaded(system);
        for (uint32_t i = 0; i < n; ++i) {
            Particle& p = system->particles()[i];
            p.position = glm::vec2(1.0f, 1.0f);
            p.lifetime = 10.0f;
            p.age = 5.0f;
            p.color.a = 1.0f;
            p.mass = 2.0f;
            p.velocity = glm::vec2(0.0f);
            p.scale = glm::vec2(1.0f);
        }
        return system;
    }
};

TEST_F(ForceGridAffectors, TheMoverSteersTowardTheWindTurnsAlongItAndStopsAtTheFirstParticleOutside)
{
    ForceGrid* grid = windGrid();
    // The static wind at (1, 1) points along x and the dynamic wind at (2, 2) along y, so each
    // case shows which kind was read.
    grid->setForceAt({1, 1}, {1, 0}, staticForce);
    grid->setForceAt({2, 2}, {0, 2}, dynamicForce);
    struct Case {
        const char* what;
        std::string attributes;
        glm::vec2 at, velocity, wantVelocity;
        float wantAngle;
    };
    // The wants fit a blend toward force × forceFactor / mass. A full blend gives (1, 0) × 4 / 2 =
    // (2, 0). The default blend lands 0.8 of the way from (1, 1) to (2, 0), at (1.8, 0.2). The
    // angle is atan2(y, x) + 90: 90 for (2, 0), 180 for (0, 3), and 96.34 for (1.8, 0.2).
    const Case cases[] = {
        {"a full blend", R"(velocityInterpolationFactor="1" forceFactor="4")", {1, 1}, {5, 5}, {2, 0}, 90.0f},
        {"no blend keeps the velocity, turns", R"(velocityInterpolationFactor="0")", {1, 1}, {0, 3}, {0, 3}, 180.0f},
        {"the default blend", "", {1, 1}, {1, 1}, {0.2f + 1.6f, 0.2f}, 90.0f + 6.340192f},
        {"a dynamic force read combined", R"(velocityInterpolationFactor="1" forceFactor="1")", {2, 2}, {0, 0},
         {0, 1}, 180.0f},
        {"static only reads no dynamic force", R"(velocityInterpolationFactor="1" forceType="staticForce")",
         {2, 2}, {3, 0}, {0, 0}, 90.0f},
    };
    for (const Case& c : cases) {
        // killThreshold 0 keeps the life cut out of these cases, so only velocity and angle
        // change.
        ParticleSystem* system = windSystem(3, "<ForceGridMover killThreshold=\"0\" " + c.attributes + "/>");
        Particle* p = system->particles();
        p[0].position = c.at;
        p[0].velocity = c.velocity;
        // (40, 1) lies outside the 10 × 10 grid. p[2] shares p[0]'s cell yet must stay untouched,
        // which shows that the pass ends at the first outside particle rather than skipping it.
        p[1].position = {40, 1}; // outside
        p[2].position = c.at;
        p[1].velocity = p[2].velocity = {7, 7};
        p[1].angle = p[2].angle = 12.0f;
        frame();
        EXPECT_NEAR(p[0].velocity.x, c.wantVelocity.x, 1e-5f) << c.what;
        EXPECT_NEAR(p[0].velocity.y, c.wantVelocity.y, 1e-5f) << c.what;
        EXPECT_NEAR(p[0].angle, c.wantAngle, 1e-3f) << c.what;
        for (uint32_t i = 1; i < 3; ++i) {
            EXPECT_EQ(p[i].velocity, glm::vec2(7, 7)) << c.what << ": after the one outside";
            EXPECT_EQ(p[i].angle, 12.0f) << c.what;
        }
    }

    // Out of view nothing moves.
    ParticleSystem* hidden = windSystem(1, R"(<ForceGridMover velocityInterpolationFactor="1"/>)");
    // Out of view, even a full blend writes no velocity and cuts no life.
    outOfView(hidden);
    frame();
    EXPECT_EQ(hidden->particles()[0].velocity, glm::vec2(0.0f));
    EXPECT_EQ(hidden->particles()[0].age, 5.0f);
}

// Kept as the grid is built: against the largest float every wind is weak.
TEST_F(ForceGridAffectors, TheMoverCutsLifeAndFadesWhereTheWindIsWeakAgainstTheStreamForce)
{
    ForceGrid* grid = windGrid();
    grid->setForceAt({1, 1}, {1, 0}, staticForce);
    struct Case {
        const char* what;
        std::string attributes;
        float stream, age, wantAge, wantAlpha;
    };
    // Strength is the wind's length over the cell's stream force: 1 / 2 = 0.5, 1 / 0.5 = 2, and
    // near 0 against FLT_MAX. Below killThreshold, a particle with more than a second left drops
    // to lifetime − 1 = 9; at 9.5 it is kept. The alpha fits (strength − threshold) / (1 −
    // threshold), held in 0 to 1: (0.5 − 0.1) / 0.9 = 4/9 and (2 − 3) / (1 − 3) = 0.5. At
    // threshold 1, where that divides by zero, the alpha stays 1.
    const Case cases[] = {
        {"as built: a second of life left", R"(killThreshold="0.1")", FLT_MAX, 2.0f, 9.0f, 1.0f},
        {"as built: less than a second is kept", R"(killThreshold="0.1")", FLT_MAX, 9.5f, 9.5f, 1.0f},
        {"as built with the alpha: faded out", R"(killThreshold="0.1" influenceAlpha="true")", FLT_MAX, 2.0f, 9.0f,
         0.0f},
        {"as built, threshold 1: alpha kept", R"(killThreshold="1" influenceAlpha="true")", FLT_MAX, 2.0f, 9.0f,
         1.0f},
        {"threshold 0 never cuts", R"(killThreshold="0")", FLT_MAX, 2.0f, 2.0f, 1.0f},
        {"strength 0.5 over 0.1: faded by 4/9", R"(killThreshold="0.1" influenceAlpha="true")", 2.0f, 2.0f, 2.0f,
         0.4f / 0.9f},
        {"strength 0.5 under 0.6: cut and faded out", R"(killThreshold="0.6" influenceAlpha="true")", 2.0f, 2.0f,
         9.0f, 0.0f},
        {"strength 2 over a threshold of 3: half", R"(killThreshold="3" influenceAlpha="true")", 0.5f, 2.0f, 9.0f,
         0.5f},
        {"strength above 1: full", R"(killThreshold="0.1" influenceAlpha="true")", 0.5f, 2.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // The stream force is written on the shared grid before each system is made, replacing the
        // previous case's value at (1, 1).
        point(grid, {1, 1})->originalStreamForce = c.stream;
        ParticleSystem* system = windSystem(1, "<ForceGridMover " + c.attributes + "/>");
        Particle& p = system->particles()[0];
        p.age = c.age;
        frame();
        EXPECT_FLOAT_EQ(p.age, c.wantAge) << c.what;
        EXPECT_NEAR(p.color.a, c.wantAlpha, 1e-5f) << c.what;
    }
}

TEST_F(ForceGridAffectors, TheScalerFadesPushesAndScalesInWindAndRemovesInStillAir)
{
    ForceGrid* grid = windGrid();
    // Four cells hold winds of length 2, 0.4 and 0.41 as static force, and 0.8 as dynamic force
    // only.
    grid->setForceAt({1, 1}, {0, 2}, staticForce);
    grid->setForceAt({2, 2}, {0.4f, 0}, staticForce);
    grid->setForceAt({3, 3}, {0, 0.41f}, staticForce);
    grid->setForceAt({4, 4}, {0, 0.8f}, dynamicForce);
    struct Case {
        const char* what;
        glm::vec2 at;
        float age;
        bool removed;
        float wantAlpha, wantScale;
        glm::vec2 wantVelocity;
        std::string attributes;
    };
    // Removal sets age to the lifetime and alpha to 0, and leaves scale and velocity as they were.
    // Wind 0.4 removes and 0.41 keeps. For kept particles the wants fit scale = wind × scaleFactor
    // 3 (2 → 6, 0.41 → 1.23) and a push of wind × 0.1 / mass 2 (2 → 0.1, 0.41 → 0.0205).
    const Case cases[] = {
        {"a third of the life in wind 2", {1, 1}, 10.0f / 3.0f, false, 0.1f, 6.0f, {0, 0.1f}, ""},
        {"late in life the alpha eases down", {1, 1}, 7.5f, false, 0.95f + 0.25f * 0.015f, 6.0f, {0, 0.1f}, ""},
        {"wind 0.4 removes", {2, 2}, 1.0f, true, 0.0f, 1.0f, {0, 0}, ""},
        {"wind 0.41 keeps", {3, 3}, 1.0f, false, 0.1f * 0.41f * 0.3f, 0.41f * 3.0f, {0, 0.0205f}, ""},
        {"outside removes", {30, 30}, 1.0f, true, 0.0f, 1.0f, {0, 0}, ""},
        {"static only: the dynamic wind reads 0", {4, 4}, 1.0f, true, 0.0f, 1.0f, {0, 0},
         R"(forceType="staticForce")"},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = windSystem(1, "<ForceGridScaler scaleFactor=\"3\" " + c.attributes + "/>");
        Particle& p = system->particles()[0];
        p.position = c.at;
        p.age = c.age;
        frame();
        // age equal to lifetime is how a removed particle is told apart from a kept one.
        EXPECT_EQ(p.age == p.lifetime, c.removed) << c.what;
        EXPECT_NEAR(p.color.a, c.wantAlpha, 1e-5f) << c.what;
        EXPECT_NEAR(p.scale.x, c.wantScale, 1e-5f) << c.what;
        EXPECT_NEAR(p.scale.y, c.wantScale, 1e-5f) << c.what;
        EXPECT_NEAR(p.velocity.x, c.wantVelocity.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.velocity.y, c.wantVelocity.y, 1e-5f) << c.what;
    }

    ParticleSystem* hidden = windSystem(1, "<ForceGridScaler/>");
    hidden->particles()[0].position = {30, 30};
    // Out of view, even a particle outside the grid keeps age 5 and alpha 1: it is neither removed
    // nor faded.
    outOfView(hidden);
    frame();
    EXPECT_EQ(hidden->particles()[0].age, 5.0f);
    EXPECT_EQ(hidden->particles()[0].color.a, 1.0f);
}

TEST_F(ForceGridAffectors, ThePusherLaunchesOrRemovesTheYoungWhileSeenAndFadesEveryParticle)
{
    ForceGrid* grid = windGrid();
    // Static winds just under and exactly at 0.2, and a dynamic wind of 1.
    grid->setForceAt({1, 1}, {0, 0.19f}, staticForce);
    grid->setForceAt({2, 2}, {0.2f, 0}, staticForce);
    grid->setForceAt({3, 3}, {0, 1}, dynamicForce);
    struct Case {
        const char* what;
        glm::vec2 at;
        float age;
        bool removed;
        glm::vec2 wantVelocity;
        float wantAlpha;
        std::string attributes;
    };
    // The system's alpha 0.7, lifetime 10, mass 2, forceFactor 4.
    const Case cases[] = {
        {"wind 0.19 removes the young", {1, 1}, 0.05f, true, {0, 0}, 0.0f, ""},
        {"wind 0.2 launches the young", {2, 2}, 0.05f, false, {0.4f, 0}, 0.007f, ""},
        {"outside removes the young", {30, 30}, 0.05f, true, {0, 0}, 0.0f, ""},
        {"at a quarter of the life", {1, 1}, 2.5f, false, {0, 0}, 0.35f, ""},
        {"at half life", {30, 30}, 5.0f, false, {0, 0}, 0.7f, ""},
        {"at 0.1 s no longer launched", {2, 2}, 0.1f, false, {0, 0}, 0.014f, ""},
        {"static only: the dynamic wind reads 0", {3, 3}, 0.05f, true, {0, 0}, 0.0f, R"(forceType="staticForce")"},
        {"dynamic only", {3, 3}, 0.05f, false, {0, 2}, 0.007f, R"(forceType="dynamicForce")"},
    };
    for (const Case& c : cases) {
        ParticleSystem* system = windSystem(1, "<ForceGridPusher " + c.attributes + "/>", R"(color="1 1 1 0.7")");
        Particle& p = system->particles()[0];
        p.position = c.at;
        p.age = c.age;
        frame();
        EXPECT_EQ(p.age == p.lifetime, c.removed) << c.what;
        EXPECT_NEAR(p.velocity.x, c.wantVelocity.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.velocity.y, c.wantVelocity.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.color.a, c.wantAlpha, 1e-5f) << c.what;
    }

    // Unseen: no launch, no removal, the fade still runs.
    ParticleSystem* hidden = windSystem(2, "<ForceGridPusher/>", R"(color="1 1 1 0.7")");
    outOfView(hidden);
    Particle* p = hidden->particles();
    p[0].position = {30, 30};
    p[1].position = {2, 2};
    // 2.5 / 50 = 0.05, young enough that a seen system would launch or remove these particles.
    p[0].age = p[1].age = 2.5f / 50.0f;
    frame();
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_LT(p[i].age, p[i].lifetime) << i;
        EXPECT_EQ(p[i].velocity, glm::vec2(0.0f)) << i;
        EXPECT_NEAR(p[i].color.a, 0.007f, 1e-5f) << i;
    }
}

TEST_F(ForceGridAffectors, ALocalParticleIsLookedUpAsAWorldPosition)
{
    ForceGrid* grid = windGrid();
    grid->setForceAt({2, 2}, {1, 0}, staticForce);
    // The node stands at 50 50 and useNodeWorldPosition is false, so particle positions are stored
    // relative to the node.
    Node* node = loadNode(R"(<ParticleSystem needsCamera="false" useNodeWorldPosition="false" emissionRate="100")"
                          R"( lifetime="10"/><ForceGridPusher/>)",
                          "50 50");
    auto* system = first<ParticleSystem>(node);
    // One update and one tick emit a single particle. Disabling the system then stops any more
    // from being emitted.
    system->update(UPDATE_16);
    ticks(system, 1);
    system->setEnabled(false);
    ASSERT_EQ(system->particleCount(), 1u);
    levelLoaded(system);
    Particle& p = system->particles()[0];
    // The stored (2, 2) is read directly as a grid position. The cell at world (2, 2) gives (1, 0)
    // × 4 / mass 1 = (4, 0), and the particle is kept. At world (52, 52) it would lie outside the
    // grid, and a particle one tick old would be removed.
    p.position = {2, 2};
    p.mass = 1.0f;
    frame();
    EXPECT_LT(p.age, p.lifetime);
    EXPECT_EQ(p.velocity, glm::vec2(4, 0));
}

TEST_F(ForceGridAffectors, TheFirstGridIsBoundOnceAndWithoutOneNothingChangesLoggedOnce)
{
    {
        LogCapture log;
        // Without any grid, all three types must leave the young particle's age, alpha and
        // velocity unchanged over three frames. Treating the missing grid as outside would have
        // removed it.
        ParticleSystem* system = windSystem(1, "<ForceGridPusher/><ForceGridScaler/><ForceGridMover/>");
        Particle& p = system->particles()[0];
        p.age = 0.05f;
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(p.age, 0.05f);
        EXPECT_EQ(p.color.a, 1.0f);
        EXPECT_EQ(p.velocity, glm::vec2(0.0f));
        // Each type must name itself exactly once in the log across the three frames.
        for (const char* type : {"ForceGridPusher on node", "ForceGridScaler on node", "ForceGridMover on node"}) {
            const std::string line = std::string(type);
            EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
            EXPECT_EQ(log.text().find(line), log.text().rfind(line)) << log.text();
        }
        EXPECT_TRUE(log.contains("the level has no ForceGrid; the affector does nothing")) << log.text();
        EXPECT_EQ(first<ForceGridPusher>(system->owner)->grid(), nullptr);
    }

    // Made after the level loaded: not seen.
    ParticleSystem* early = windSystem(1, "<ForceGridScaler/>");
    ForceGrid* grid = windGrid();
    auto* scaler = first<ForceGridScaler>(early->owner);
    // The scaler of the system loaded before the grid stays unbound once the grid appears.
    EXPECT_EQ(scaler->grid(), nullptr);
    ParticleSystem* later = windSystem(1, "<ForceGridScaler/>");
    EXPECT_EQ(first<ForceGridScaler>(later->owner)->grid(), grid);
    // A grid that goes leaves nothing behind to read.
    grid->owner->removeComponent(grid, true);
    // Removing the grid clears the later scaler's bound pointer, and the next frame leaves its
    // particle's age at 5.
    EXPECT_EQ(first<ForceGridScaler>(later->owner)->grid(), nullptr);
    frame();
    EXPECT_EQ(later->particles()[0].age, 5.0f);
}

} // namespace
} // namespace VRN::RenderTests

// Five birds announced at once around a view centre walled by
// "environment" balls so that the first free direction of the respawn's
// fan is the 50th: one iteration is a simulation tick's stage 4, where each
// bird searches its spot (50 ray casts) and is moved there.
#include "SkylumeTypes.h"

#include "VarnelGame.h"
#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/Path.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/TypeList.h"
#include "core/tasks/TaskManager.h"
#include "session/SessionManager.h"
#include "life/Respawn.h"
#include "support/AllocationCounter.h"
#include "support/BenchScene.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <glm/trigonometric.hpp>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::addXml;

// The game object only supplies the Skylume type registration to bootRegistries; its init does
// nothing.
struct TypesOnly final : VarnelGame {
    void registerTypes(TypeList& list) override { VarnelGames::skylumeTypes(list); }
    void init() override {}
};

// Body, then a four-point diamond path of radius 1, then the fixture, added in that order.
void ball(Node* node, const char* bodyXml, const char* fixtureXml)
{
    addXml<Box2dBody>(node, bodyXml);
    addXml<Path>(node, "<Path points=\"1 0, 0 1, -1 0, 0 -1\"/>");
    addXml<Box2dFixture>(node, fixtureXml);
}

// Runs the tree-built and then the level-loaded init phase; every node here gets both before it is
// used.
void loaded(Node* node)
{
    node->callInit(nullptr, INIT_TREE_BUILT);
    node->callInit(nullptr, INIT_LEVEL_LOADED);
}

std::vector<VarnelGames::Respawn*> scene(BenchSupport::FrameClock& clock)
{
    static TypesOnly game;
    BenchSupport::bootRegistries(&game);
    Singleton<ConfigurationManager>::instance()->init();
    TiXmlDocument config;
    config.Parse("<config><collisionCategories><environment value=\"1\"/><player value=\"2\"/>"
                 "</collisionCategories></config>");
    // The collision categories environment and player are parsed before the Box2D manager loads
    // its configuration.
    Singleton<ConfigurationManager>::instance()->parseScene(config.RootElement()->FirstChildElement(), "level");
    Singleton<Box2dManager>::instance()->init();
    Singleton<Box2dManager>::instance()->loadConfiguration();
    Singleton<TaskManager>::instance()->init(64);
    Singleton<ComponentManager>::instance()->recreatePools();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    // Room for 4096 nodes; the scene makes 1 centre, 49 walls and 5 birds, 55 in all.
    nodes->initScene(4096);
    nodes->setSceneState(0);
    Singleton<VarnelGames::SessionManager>::instance()->isMultiplayer = true;

    // The centre moves along +x: the fan starts straight behind it.
    const glm::vec2 centre(0.0f, 0.0f);
    Node* target = nodes->create("cameraCenter", "level");
    addXml<Box2dBody>(target, "<Box2dBody bodyType=\"kinematic\"/>");
    loaded(target);
    // The velocity is set only after the init phases have run on the target.
    target->getComponent<Box2dBody>()->setVelocity({10.0f, 0.0f});
    // Wall i sits 30 from the centre at 25 * i degrees measured from -x, wall 0 at (-30, 0), so
    // fan directions 0 to 48 are blocked and direction 49 is the first free one.
    for (int i = 0; i < 49; ++i) {
        const float phi = glm::radians(25.0f * float(i));
        Node* node = nodes->create(("wall" + std::to_string(i)).c_str(), "level");
        node->setPosition(centre - glm::vec2(std::cos(phi), std::sin(phi)) * 30.0f);
        ball(node, "<Box2dBody bodyType=\"static\"/>", "<Box2dFixture shapeType=\"circle\" "
                                                      "collisionCategory=\"environment\"/>");
        loaded(node);
    }
    std::vector<VarnelGames::Respawn*> birds;
    for (int i = 0; i < 5; ++i) {
        Node* node = nodes->create(("player" + std::to_string(i + 1)).c_str(), "level");
        // The birds start at x = -60, -50, -40, -30, -20 with y = 40, all outside the walls' ring
        // of radius 30.
        node->setPosition({-60.0f + 10.0f * float(i), 40.0f});
        ball(node, "<Box2dBody bodyType=\"dynamic\" gravityScale=\"0\"/>",
             "<Box2dFixture shapeType=\"circle\" density=\"1\" collisionCategory=\"player\"/>");
        addXml<VarnelGames::PlayableCharacter>(node, ("<PlayableCharacter characterID=\"" + std::to_string(i)
                                                      + "\"/>").c_str());
        // Each bird's Respawn is kept to check its phase before the run and its body's position
        // after it.
        birds.push_back(addXml<VarnelGames::Respawn>(node, "<Respawn indicatingDuration=\"100\"/>"));
        loaded(node);
        // The suicide-death event is emitted for every bird; after the clock advance below all
        // five must be in the Indicating phase.
        Singleton<EventManager>::instance()->emitEvent(node->pathName(), VarnelGames::BirdEvents::suicideDeath, nullptr);
    }
    // Past the short delay: all five are announced, and stay so.
    clock.now += 0.3f;
    // The task update runs with the clock already 0.3 past its start.
    Singleton<TaskManager>::instance()->update();
    return birds;
}

void BM_RespawnSearchTick(benchmark::State& state)
{
    // The scene, once per process: the benchmark runs this more than once.
    static BenchSupport::FrameClock clock{100.0f};
    // Installed on every run and removed at the end, so between runs no clock stays installed.
    GameClock::install(&clock);
    // Built on the first run only, against the clock starting at 100; later runs reuse the same
    // birds.
    static const std::vector<VarnelGames::Respawn*> birds = scene(clock);
    // Any bird outside Indicating gets the run skipped, as the ticks would then not be doing the
    // search.
    for (VarnelGames::Respawn* bird : birds)
        if (bird->phase() != VarnelGames::Respawn::State::Indicating)
            state.SkipWithError("a bird is not being announced");
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // One untimed tick before the allocation counter starts, so the counted ticks exclude the
    // first one.
    components->updateComponents(UPDATE_4);
    BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state)
        components->updateComponents(UPDATE_4);
    state.counters["allocs/tick"] = allocations.report(state.iterations());
    // Straight behind the centre's motion (-x), turned 49 times by 25 degrees.
    const float phi = glm::radians(25.0f * 49.0f);
    // 1225 degrees, 20 from the centre: all five birds are expected at this one spot, each within
    // 0.01 on both axes.
    const glm::vec2 expected = -glm::vec2(std::cos(phi), std::sin(phi)) * 20.0f;
    for (VarnelGames::Respawn* bird : birds) {
        const glm::vec2 at = bird->owner->getComponent<Box2dBody>()->position();
        if (std::fabs(at.x - expected.x) > 0.01f || std::fabs(at.y - expected.y) > 0.01f)
            state.SkipWithError("a bird is not on the 50th direction");
    }
    GameClock::install(nullptr);
}
BENCHMARK(BM_RespawnSearchTick)->Unit(benchmark::kMicrosecond);

} // namespace

// Fire running through a meadow: 2000 tufts in a row, 3 apart, each a small
// body with a fire trigger reaching its neighbours, a Burnable (1.5 s), a
// torch following its fire (as in a match), the burn look, and removal when
// burnt out. The first tuft is lit; one iteration is one 60 Hz frame (five
// ticks at 300 Hz with the triggers' stay events, then the frame stage with
// every torch's display, the due tasks and the node removals) while the
// front crosses the meadow. Counters: CPU time per frame (the benchmark's
// time), the worst frame, heap allocations per frame in frames without a
// removal, and the tufts still standing at the end.
#include "SkylumeTypes.h"
#include "VarnelGame.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/TaskManager.h"
#include "fire/BurnEffect.h"
#include "fire/Burnable.h"
#include "fire/Torch.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/geometry/Path.h"
#include "components/logic/Trigger.h"
#include "components/particlesystems/ParticleSystem.h"
#include "session/SessionManager.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace VRN;

constexpr int Tufts = 2000;
constexpr int Frames = 1500;

float gameTime = 0.0f;
float readGameTime() { return gameTime; }

Node* fromXml(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
}

const char* const Burst = "<ParticleSystem enabled=\"false\" needsCamera=\"false\"/>";

Node* tuft(int i)
{
    return fromXml("<node name=\"tuft" + std::to_string(i) + "\" position=\"" + std::to_string(3 * i) + " 0\">"
                   "<Box2dBody bodyType=\"dynamic\" gravityScale=\"0\"/>"
                   "<Path points=\"0.3 0, 0 0.3, -0.3 0, 0 -0.3\"/>"
                   "<node name=\"fireOutline\"><Path points=\"3.5 0, 0 3.5, -3.5 0, 0 -3.5\"/></node>"
                   "<Box2dFixture shapeType=\"circle\" density=\"1\" collisionCategory=\"object\" "
                   "collisionMask=\"object\"/>"
                   "<Box2dFixture name=\"fireFixture\" shapeType=\"circle\" pathName=\"fireOutline\" sensor=\"true\" "
                   "collisionCategory=\"object\" collisionMask=\"object\"/>"
                   "<Burnable burningDuration=\"1.5\"/>"
                   "<Trigger name=\"fireTrigger\" useSpecificFixture=\"fireFixture\" sendStayEvent=\"true\"/>"
                   "<Torch/>"
                   "<BurnEffect/>"
                   "<node name=\"fireEffect\">" + std::string(Burst) + "</node>"
                   "<node name=\"smokeEffect\">" + std::string(Burst) + "</node>"
                   "</node>");
}

void BM_MeadowFire(benchmark::State& state)
{
    struct TypesOnly final : VarnelGame {
        void registerTypes(TypeList& list) override { VarnelGames::skylumeTypes(list); }
        void init() override {}
    } game;
    BenchSupport::bootRegistries(&game);
    TaskManager* tasks = Singleton<TaskManager>::instance();
    tasks->init(Tufts + 64);
    gameTime = 0.0f;
    tasks->setTimeSource(&readGameTime);
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<EventManager>::instance()->clear();
    components->recreatePools();
    // Room for every component made, so that none moves and none is missing.
    for (unsigned id : {Box2dBody::_info.id, VarnelGames::Burnable::_info.id, Trigger::_info.id,
                        VarnelGames::Torch::_info.id, VarnelGames::BurnEffect::_info.id})
        components->recreatePool(id, Tufts + 16);
    for (unsigned id : {Box2dFixture::_info.id, Path::_info.id, ParticleSystem::_info.id})
        components->recreatePool(id, 2 * Tufts + 16);
    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->initScene(Tufts * 6 + 16);
    nodes->setSceneState(1);
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    {
        // Grass collides with grass; the burning look's group is its own.
        TiXmlDocument document;
        document.Parse("<config><collisionCategories><object value=\"3\"/></collisionCategories>"
                       "<collisionGroups><dead value=\"-6\"/></collisionGroups></config>");
        Singleton<ConfigurationManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "level");
    }
    physics->init();
    physics->loadConfiguration();
    physics->setGravity(glm::vec2(0.0f, 0.0f));
    // In a match a torch follows the fire of its own node.
    Singleton<VarnelGames::SessionManager>::instance()->isMultiplayer = true;
    std::vector<PoolHandle> handles;
    handles.reserve(Tufts);
    for (int i = 0; i < Tufts; ++i)
        if (Node* node = tuft(i))
            handles.push_back(node->handle);
    if (handles.size() != std::size_t(Tufts)) {
        state.SkipWithError("the meadow could not be made");
        return;
    }
    std::vector<char> lit(Tufts, 0);
    auto tick = [&] {
        gameTime += 1.0f / 300.0f;
        tasks->update();
        components->updateComponents(UPDATE_2);
        physics->update(1.0f / 300.0f);
        components->updateComponents(UPDATE_4);
        components->updateComponents(UPDATE_8);
    };
    for (int i = 0; i < 3; ++i)
        tick();
    nodes->getNode(handles[0])->getComponent<VarnelGames::Burnable>()->burn(nullptr);

    double worst = 0.0;
    int frame = 0, worstFrame = 0;
    uint64_t quietAllocations = 0;
    uint64_t quietFrames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const uint64_t before = BenchSupport::allocationCount();
        for (int t = 0; t < 5; ++t)
            tick();
        components->updateComponents(UPDATE_512);
        // Burnt out: the tuft goes (as grass does by its own component).
        bool removing = false;
        for (int i = 0; i < Tufts; ++i) {
            Node* node = nodes->getNode(handles[i]);
            if (!node)
                continue;
            const bool burning = node->getComponent<VarnelGames::Burnable>()->isBurning();
            if (burning)
                lit[i] = 1;
            else if (lit[i]) {
                nodes->delayedDestroy(node, false);
                removing = true;
            }
        }
        nodes->update();
        if (!removing) {
            quietAllocations += BenchSupport::allocationCount() - before;
            ++quietFrames;
        }
        const double spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (spent > worst) {
            worst = spent;
            worstFrame = frame;
        }
        ++frame;
    }
    int standing = 0;
    for (PoolHandle h : handles)
        standing += nodes->getNode(h) ? 1 : 0;
    state.counters["worst_frame_us"] = worst;
    state.counters["worst_frame"] = worstFrame;
    state.counters["allocs_per_quiet_frame"] = quietFrames ? double(quietAllocations) / double(quietFrames) : 0.0;
    state.counters["tufts_standing"] = standing;
    tasks->killAll();
    tasks->setTimeSource(nullptr);
}
BENCHMARK(BM_MeadowFire)->Unit(benchmark::kMicrosecond)->Iterations(Frames);

} // namespace

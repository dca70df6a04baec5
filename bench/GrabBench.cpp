// The grabber's search: four grabbers switched on, each with 50 crates of
// two solid fixtures inside its trigger, none of them in reach (each tick
// measures every crate), run at the tick rate for stage 2 only. Counters:
// CPU time per tick (the benchmark's time) and heap allocations per tick,
// which must be 0: the list of nodes inside is reused. The crates lie on a
// ring beyond the starting reach and the reach grows too slowly to meet them.
#include "SkylumeTypes.h"
#include "VarnelGame.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/TaskManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/geometry/Path.h"
#include "components/logic/Trigger.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::AllocationsPerIteration;

constexpr int Grabbers = 4;
constexpr int CratesEach = 50;

Node* fromXml(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
}

// A grabber whose reach (radius 20) holds its crates; switched on with a
// radius too small to take any of them.
void scene()
{
    for (int g = 0; g < Grabbers; ++g) {
        const float x = 100.0f * static_cast<float>(g);
        const std::string name = "grabber" + std::to_string(g);
        fromXml("<node name=\"" + name + "\" position=\"" + std::to_string(x) + " 0\">"
                "<Box2dBody bodyType=\"kinematic\"/>"
                "<Path points=\"20 0, 0 20, -20 0, 0 -20\"/>"
                "<Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" sensor=\"true\"/>"
                "<Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>"
                "<Box2dRevoluteJoint name=\"grabberJoint\"/>"
                "<Grabber expansionTime=\"100000\"/>"
                "</node>");
        for (int c = 0; c < CratesEach; ++c) {
            // On a ring 14 units out: in the trigger, beyond the starting reach of 10.
            const float angle = 6.2831853f * static_cast<float>(c) / static_cast<float>(CratesEach);
            const float cx = x + 14.0f * std::cos(angle);
            const float cy = 14.0f * std::sin(angle);
            fromXml("<node name=\"crate" + std::to_string(g) + "_" + std::to_string(c) + "\" position=\""
                    + std::to_string(cx) + " " + std::to_string(cy) + "\">"
                    "<Box2dBody bodyType=\"dynamic\"/>"
                    "<Path points=\"-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5\"/>"
                    "<node name=\"lid\"><Path points=\"-0.6 0.4, 0.6 0.4, 0.6 0.8, -0.6 0.8\"/></node>"
                    "<Box2dFixture shapeType=\"polygon\"/>"
                    "<Box2dFixture shapeType=\"polygon\" pathName=\"lid\"/>"
                    "<Grabable/>"
                    "</node>");
        }
        Singleton<EventManager>::instance()->emitEvent((name + ".enterGrab").c_str(), nullptr);
    }
}

void BM_GrabberSearch(benchmark::State& state)
{
    struct TypesOnly final : VarnelGame {
        void registerTypes(TypeList& list) override { VarnelGames::skylumeTypes(list); }
        void init() override {}
    } game;
    BenchSupport::bootRegistries(&game);
    Singleton<TaskManager>::instance()->init(64);
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // The benchmark runs more than once: a fresh world for fresh components.
    Singleton<Box2dManager>::instance()->shutdown();
    Singleton<EventManager>::instance()->clear();
    components->recreatePools();
    // Room for every component made, so that none moves.
    for (unsigned id : {Box2dBody::_info.id, Box2dFixture::_info.id, Path::_info.id, VarnelGames::Grabable::_info.id,
                        VarnelGames::Grabber::_info.id, Trigger::_info.id, Box2dRevoluteJoint::_info.id})
        components->recreatePool(id, 2 * Grabbers * (CratesEach * 2 + 4));
    Singleton<NodeManager>::instance()->initScene(Grabbers * (CratesEach * 2 + 4) + 16);
    Singleton<NodeManager>::instance()->setSceneState(1); // a running level: nodes made now are initialised whole
    Singleton<Box2dManager>::instance()->init();
    Singleton<Box2dManager>::instance()->setGravity(glm::vec2(0.0f, 0.0f));
    scene();
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    // The triggers meet their crates.
    for (int i = 0; i < 3; ++i) {
        components->updateComponents(UPDATE_2);
        physics->update(1.0f / 300.0f);
    }
    int taken = 0, searching = 0;
    std::size_t inside = 0;
    std::vector<Node*> nodes;
    for (int g = 0; g < Grabbers; ++g) {
        Node* node = Singleton<NodeManager>::instance()->getNode(("grabber" + std::to_string(g)).c_str());
        auto* grabber = node->getComponent<VarnelGames::Grabber>();
        taken += grabber->hasTarget() ? 1 : 0;
        searching += grabber->active() ? 1 : 0;
        node->getComponent<Trigger>()->nodesInside(nodes);
        inside += nodes.size();
    }
    if (taken != 0 || searching != Grabbers || inside != std::size_t(Grabbers * CratesEach))
        state.SkipWithError("the scene is not four searching grabbers with 50 crates each inside");
    AllocationsPerIteration allocations;
    for (auto _ : state)
        components->updateComponents(UPDATE_2);
    state.counters["allocs_per_tick"] = allocations.report(state.iterations());
    state.counters["crates_measured"] = Grabbers * CratesEach * 2;
}
BENCHMARK(BM_GrabberSearch)->Unit(benchmark::kMicrosecond);

} // namespace

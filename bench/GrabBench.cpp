// The grabber's search: four grabbers switched on, each with 50 crates of
// two solid fixtures inside its trigger, none of them in reach (each tick
// measures every crate), run at the tick rate for stage 2 only. Counters:
// CPU time per tick (the benchmark's time) and heap allocations per tick,
// which must be 0: the list of nodes inside is reused.
#include "SkylumeTypes.h"
#include "VarnelGame.h"
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/TaskManager.h"
#include "grab/Grabber.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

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
                "<node name=\"reach\"><Path points=\"20 0, 0 20, -20 0, 0 -20\"/></node>"
                "<Box2dFixture name=\"grabberRadius\" shapeType=\"circle\" pathName=\"reach\" sensor=\"true\"/>"
                "<Trigger name=\"grabberTrigger\" useSpecificFixture=\"grabberRadius\"/>"
                "<Box2dRevoluteJoint name=\"grabberJoint\"/>"
                "<Grabber expansionTime=\"100000\"/>"
                "</node>");
        for (int c = 0; c < CratesEach; ++c) {
            const float cx = x - 12.0f + static_cast<float>(c % 10) * 2.6f;
            const float cy = 4.0f + static_cast<float>(c / 10) * 2.6f;
            fromXml("<node name=\"crate" + std::to_string(g) + "_" + std::to_string(c) + "\" position=\""
                    + std::to_string(cx) + " " + std::to_string(cy) + "\">"
                    "<Box2dBody bodyType=\"static\"/>"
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
    } game;
    BenchSupport::bootRegistries(&game);
    Singleton<TaskManager>::instance()->init(64);
    ComponentManager* components = Singleton<ComponentManager>::instance();
    components->recreatePools();
    Singleton<NodeManager>::instance()->initScene(Grabbers * (CratesEach * 2 + 4) + 16);
    Singleton<Box2dManager>::instance()->init();
    scene();
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    // The triggers meet their crates.
    for (int i = 0; i < 3; ++i) {
        components->updateComponents(UPDATE_2);
        physics->update(1.0f / 300.0f);
    }
    int taken = 0;
    for (int g = 0; g < Grabbers; ++g)
        if (auto* grabber = Singleton<NodeManager>::instance()
                                ->getNode(("grabber" + std::to_string(g)).c_str())
                                ->getComponent<VarnelGames::Grabber>())
            taken += grabber->hasTarget() ? 1 : 0;
    if (taken != 0)
        state.SkipWithError("a crate came in reach");
    AllocationsPerIteration allocations;
    for (auto _ : state)
        components->updateComponents(UPDATE_2);
    state.counters["allocs_per_tick"] = allocations.report(state.iterations());
    state.counters["crates_measured"] = Grabbers * CratesEach * 2;
}
BENCHMARK(BM_GrabberSearch)->Unit(benchmark::kMicrosecond);

} // namespace

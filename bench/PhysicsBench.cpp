// The engine's physics tick against bare Box2D. A level of 1000 dynamic
// circles (radius 0.5, density 1) dropped in rows into an open box 100 units
// wide (a static ground and two walls) is made from data: a template with a
// body, a four-point path and a circle fixture, loaded by the scene loader.
// The engine ticks it as its frame does (stages 1, 2 and 4, one step of
// 1/300 s with 10 velocity and 10 position iterations, stage 8) for ten
// simulated seconds; a bare b2World holding the same shapes at the same start
// poses, read back from the loaded level, is stepped alike.
//
// Counters: engine_us and bare_us per tick (the thread's CPU time), and
// their ratio.
#include "components/box2d/Box2dManager.h"
#include "componentsystem/ComponentManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/TaskManager.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/system/System.h"
#include "support/BenchSupport.h"
#include "support/TempDataTree.h"

#include <benchmark/benchmark.h>
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VRN;

constexpr int Balls = 1000;
constexpr int PerRow = 40;
constexpr int Ticks = 3000; // ten simulated seconds
constexpr float Step = 1.0f / 300.0f;
constexpr int Block = 50; // ticks timed in one go

// The data tree in a temporary folder, removed again at exit.
class BenchData : public BenchSupport::TempDataTree {
public:
    BenchData()
        : TempDataTree("varnel-physics-")
    {
        if (root.empty())
            return;
        write("global/levels/resources.xml", "<resources/>");
        write("global/levels/templates.xml", "<templates/>");
        write("global/levels/config.xml", R"(<config><gravity value="0 -10"/>
            <collisionCategories><environment value="1"/><object value="3"/></collisionCategories></config>)");
        write("global/levels/objects.xml", "<objects/>");
        for (const char* kind : {"resources", "config", "objects"})
            write(std::string("Bench/project.") + kind + ".xml", std::string("<") + kind + "/>");
        write("Bench/project.templates.xml", R"(<templates>
            <node templateName="ball">
                <Box2dBody bodyType="dynamic"/>
                <Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>
                <Box2dFixture shapeType="circle" density="1" friction="0.5"
                              collisionCategory="object" collisionMask="environment object"/>
            </node>
            <node templateName="block">
                <Box2dBody bodyType="static"/>
                <Box2dFixture density="0" friction="0.5" collisionCategory="environment"/>
            </node></templates>)");
        write("Bench/levels/balls.resources.xml", "<resources/>");
        write("Bench/levels/balls.config.xml", "<config/>");
        std::string objects = R"(<objects>
            <node name="ground" ref="block"><Path points="-50 -1, 50 -1, 50 0, -50 0"/></node>
            <node name="wallLeft" ref="block"><Path points="-51 -1, -50 -1, -50 60, -51 60"/></node>
            <node name="wallRight" ref="block"><Path points="50 -1, 51 -1, 51 60, 50 60"/></node>
)";
        for (int i = 0; i < Balls; ++i) {
            const int row = i / PerRow;
            const int column = i % PerRow;
            const float x = -48.0f + 2.4f * static_cast<float>(column) + (row % 2 ? 1.2f : 0.0f);
            const float y = 2.0f + 1.5f * static_cast<float>(row);
            objects += "<node name=\"b" + std::to_string(i) + "\" ref=\"ball\" position=\"" + std::to_string(x) + " "
                       + std::to_string(y) + "\"/>\n";
        }
        objects += "</objects>\n";
        write("Bench/levels/balls.objects.xml", objects);
    }
};

void boot()
{
    if (!BenchSupport::bootRegistries())
        return;
    Singleton<TextureManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(1000);
    Singleton<Box2dManager>::instance()->init();
    logger.setSink([](const char*, size_t) {});
}

// The engine's world copied body by body, fixture by fixture.
std::unique_ptr<b2World> bareCopy(b2World* source)
{
    auto copy = std::make_unique<b2World>(source->GetGravity());
    // Created in the source's order (its list runs newest first), so both
    // worlds hold their bodies, contacts and islands in the same order and
    // step the same simulation.
    std::vector<b2Body*> bodies;
    for (b2Body* body = source->GetBodyList(); body; body = body->GetNext())
        bodies.push_back(body);
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        b2Body* body = *it;
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.gravityScale = body->GetGravityScale();
        def.fixedRotation = body->IsFixedRotation();
        def.bullet = body->IsBullet();
        b2Body* twin = copy->CreateBody(&def);
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fixture;
            fixture.shape = f->GetShape();
            fixture.density = f->GetDensity();
            fixture.friction = f->GetFriction();
            fixture.restitution = f->GetRestitution();
            fixture.isSensor = f->IsSensor();
            fixture.filter = f->GetFilterData();
            twin->CreateFixture(&fixture);
        }
    }
    return copy;
}

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void PhysicsTickVsBareBox2d(benchmark::State& state)
{
    boot();
    BenchData data;
    if (data.root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    GLRecorder gl;
    SceneManager* scene = Singleton<SceneManager>::instance();
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    scene->setDataFolders((data.root + "global/").c_str(), (data.root + "Bench/").c_str());
    LevelState level({"bench"});
    level.name = FixedSymbolize("Bench.balls");

    double engineTotal = 0.0;
    double bareTotal = 0.0;
    int bodies = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.onEnter();
        components->levelStarts();
        bodies = physics->world()->GetBodyCount();
        std::unique_ptr<b2World> bare = bareCopy(physics->world());
        state.ResumeTiming();

        // In blocks of ticks taken in turn, each side first in every other
        // block, on the thread's CPU clock: a shared, noisy machine slows
        // both sides alike instead of whichever ran when it was busy.
        const auto runEngine = [&](int ticks) {
            const double start = threadSeconds();
            for (int i = 0; i < ticks; ++i) {
                components->updateComponents(UPDATE_1);
                components->updateComponents(UPDATE_2);
                components->updateComponents(UPDATE_4);
                physics->update(Step);
                components->updateComponents(UPDATE_8);
            }
            engineTotal += threadSeconds() - start;
        };
        const auto runBare = [&](int ticks) {
            const double start = threadSeconds();
            for (int i = 0; i < ticks; ++i)
                bare->Step(Step, 10, 10);
            bareTotal += threadSeconds() - start;
        };
        for (int done = 0; done < Ticks; done += Block) {
            const int ticks = std::min(Block, Ticks - done);
            if (++round % 2) {
                runEngine(ticks);
                runBare(ticks);
            } else {
                runBare(ticks);
                runEngine(ticks);
            }
        }

        state.PauseTiming();
        bare.reset();
        level.onExit();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations()) * Ticks;
    state.counters["bodies"] = bodies;
    state.counters["engine_us"] = engineTotal / runs * 1e6;
    state.counters["bare_us"] = bareTotal / runs * 1e6;
    state.counters["ratio"] = bareTotal > 0.0 ? engineTotal / bareTotal : 0.0;
    scene->setDataFolders(nullptr, nullptr);
}
BENCHMARK(PhysicsTickVsBareBox2d)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

// The animation stack at scale: characters whose state machines and
// animation controllers drive a transformation and a sprite animator each,
// at 60 frames a second with the frame's five ticks; and bodies turned by
// physics animations, per tick.
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "support/AllocationCounter.h"
#include "support/BenchSupport.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <memory>
#include <string>

namespace {

using namespace VRN;

// A game clock that the benchmark moves forward by hand. It never pauses, and setPaused does
// nothing. frameTime stays at one sixtieth of a second whatever time holds.
class BenchClock final : public GameClock {
public:
    float currentTime() const override { return static_cast<float>(time); }
    double frameTime() const override { return 1.0 / 60.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    // Advanced only by Scene::frame and the physics tick, by 1/300 per tick, so five ticks make
    // one 1/60 s frame. currentTime narrows it to float.
    double time = 1.0;
};

// Shortcuts to the process-wide managers this file uses repeatedly.
ComponentManager* components() { return Singleton<ComponentManager>::instance(); }
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
AnimationManager* animations() { return Singleton<AnimationManager>::instance(); }

// Parses the XML, builds a definition from its root element and loads it under the symbolized
// name. The definition is owned by the unique_ptr and deleted when the function returns.
Animation* loadAnimation(const char* name, const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    std::unique_ptr<Animation::Def> def(animations()->createDefFromXml(document.RootElement()));
    return animations()->load(FixedSymbolize(name), def.get());
}

// Two states, each a looping bob and a looping run of sprite frames.
void loadBundle()
{
    // The parent comes from an empty animation element. Its four children are built by hand below
    // and attached to it, not loaded through the manager.
    Animation* parent = loadAnimation("benchBundle", "<animation/>");
    const char* members[] = {
        R"(<animation state="a" type="Transformation" loopAt="0"><keyframe index="0" position="0 0"/>
           <keyframe index="20" position="0 1"/><keyframe index="40" position="0 0"/></animation>)",
        R"(<animation state="a" type="Sprite" loopAt="0"><keyframe index="0" frame="0" useKeyColor="true"/>
           <keyframe index="10" frame="1" useKeyColor="true" blendColor="1 0 0 1"/>
           <keyframe index="20" frame="0" useKeyColor="true"/></animation>)",
        R"(<animation state="b" type="Transformation" loopAt="0"><keyframe index="0" rotation="0"/>
           <keyframe index="15" rotation="1"/><keyframe index="30" rotation="0"/></animation>)",
        R"(<animation state="b" type="Sprite" loopAt="0"><keyframe index="0" frame="1"/>
           <keyframe index="5" frame="0"/><keyframe index="10" frame="1"/></animation>)",
    };
    // Each member gets its own definition and Animation. fromDef fills the child before childName
    // is given it, and the child is linked to the parent both ways: bundleParent up and children
    // down.
    for (const char* xml : members) {
        TiXmlDocument document;
        document.Parse(xml);
        std::unique_ptr<Animation::Def> def(animations()->createDefFromXml(document.RootElement()));
        auto* child = new Animation();
        child->fromDef(def.get());
        child->bundleParent = parent;
        child->name = FixedSymbolize(AnimationManager::childName("benchBundle", *child).c_str());
        parent->children.push_back(child);
    }
}

// Boots the registries and pools, loads the bundle and builds the given number of characters from
// one parsed template. The destructor tears down what the constructor made.
struct Scene {
    explicit Scene(int characters)
    {
        BenchSupport::bootRegistries();
        // Made first: the engine object installs its own clock when made.
        Singleton<Varnel>::instance();
        // This runs after the engine object exists, so the engine's own clock is replaced by this
        // benchmark's.
        GameClock::install(&clock);
        components()->recreatePools();
        // Each character carries two NodeAnimators. 2000 characters need 4000 animators, which
        // fits in 4096.
        components()->recreatePool(static_cast<uint32_t>(NodeAnimator::_info.id), 4096);
        nodes()->initScene(4096);
        nodes()->setSceneState(0);
        Singleton<TextureManager>::instance()->init();
        // The bundle is loaded before any character is created. The controllers' bundleName
        // "benchBundle" then already names a loaded animation when they are initialised.
        loadBundle();
        TiXmlDocument document;
        document.Parse(R"(<node layer="main">
            <SpriteRenderer size="1 1"/>
            <NodeAnimator targetType="Transformation"/>
            <NodeAnimator targetType="Sprite"/>
            <AnimationStateMachine useDynamicStates="true" allStates="a, b" defaultState="a"/>
            <AnimationController bundleName="benchBundle"/>
        </node>)");
        // Every character comes from the same parsed template. Each one goes through the three
        // init phases in order, and its state machine is kept for the state-change benchmark.
        for (int i = 0; i < characters; ++i) {
            Node* node = nodes()->createFromXml(document.RootElement(), "level");
            node->callInit(nullptr, INIT_TREE_BUILT);
            node->callInit(nullptr, INIT_LEVEL_LOADED);
            node->callInit(nullptr, INIT_LEVEL_STARTED);
            machines.push_back(node->getComponent<AnimationStateMachine>());
        }
        // The benchmark compares currentStateName() with these pointers using ==. For that to work
        // they must be the symbolized forms, not plain literals.
        a = FixedSymbolize("a");
        b = FixedSymbolize("b");
    }
    // Nodes are deleted before the pools are recreated and the animations unloaded. The clock is
    // uninstalled before this object's clock is destroyed.
    ~Scene()
    {
        nodes()->deleteAll();
        nodes()->initScene(0);
        components()->recreatePools();
        animations()->unloadAll();
        Singleton<TextureManager>::instance()->shutdown();
        Singleton<EventManager>::instance()->clear();
        GameClock::install(nullptr);
        // Symbols are cleared last. After this, a and b no longer point at live symbols.
        ClearSymbols();
    }

    // One frame of 1/60 s: five ticks of stages 2 and 4, then stage 128.
    void frame()
    {
        // Five ticks of 1/300 s add up to the 1/60 s of one frame.
        for (int t = 0; t < 5; ++t) {
            clock.time += 1.0 / 300.0;
            components()->updateComponents(UPDATE_2);
            components()->updateComponents(UPDATE_4);
        }
        components()->updateComponents(UPDATE_128);
    }

    BenchClock clock;
    std::vector<AnimationStateMachine*> machines;
    const char* a = nullptr;
    const char* b = nullptr;
};

// 2000 characters, each with a transformation and a sprite animator playing.
void BM_AnimatedCharacters(benchmark::State& state)
{
    // The scene is built outside the timed loop.
    Scene scene(static_cast<int>(state.range(0)));
    // Sixty untimed frames, one simulated second, are run before allocations start being counted.
    for (int i = 0; i < 60; ++i)
        scene.frame();
    // Counting starts here, so setup and warm-up allocations are left out. report divides by the
    // iteration count.
    const BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state)
        scene.frame();
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
}
BENCHMARK(BM_AnimatedCharacters)->Arg(2000)->Unit(benchmark::kMillisecond);

// The same with every character changing state once a second (a sixtieth
// of them each frame), which restarts both its animations.
void BM_AnimatedCharactersChangingState(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)));
    // next is a cursor that cycles through all machines, carrying over from frame to frame.
    std::size_t next = 0;
    // This is the ceiling of size/60. For 2000 it gives (2000 + 59) / 60 = 34, and 34 × 60 = 2040
    // ≥ 2000. So every machine is switched at least once every 60 frames.
    const std::size_t perFrame = (scene.machines.size() + 59) / 60;
    auto changeSome = [&] {
        for (std::size_t i = 0; i < perFrame; ++i) {
            AnimationStateMachine* machine = scene.machines[next];
            // Toggles the state: a goes to b, and anything else goes to a.
            machine->changeState(machine->currentStateName() == scene.a ? scene.b : scene.a);
            next = (next + 1) % scene.machines.size();
        }
    };
    // 120 warm-up frames, two simulated seconds, switch every machine at least twice before
    // timing.
    for (int i = 0; i < 120; ++i) {
        changeSome();
        scene.frame();
    }
    const BenchSupport::AllocationsPerIteration allocations;
    // The state changes run inside the timed loop, so their cost is counted in the frame.
    for (auto _ : state) {
        changeSome();
        scene.frame();
    }
    state.counters["allocsPerFrame"] = allocations.report(state.iterations());
}
BENCHMARK(BM_AnimatedCharactersChangingState)->Arg(2000)->Unit(benchmark::kMillisecond);

// 200 bodies, each swung by a looping physics animation (a torque toward
// the target; there are no joint components to drive), per tick: the
// animators' stage 2 and the world step.
void BM_PhysicsAnimationTick(benchmark::State& state)
{
    // This benchmark builds its own scene without Scene and tears it down at the end.
    BenchSupport::bootRegistries();
    BenchClock clock;
    Singleton<Varnel>::instance();
    GameClock::install(&clock);
    components()->recreatePools();
    nodes()->initScene(1024);
    nodes()->setSceneState(0);
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    // Shutting down first makes init start from a fresh physics world.
    physics->shutdown();
    physics->init();
    Animation* swing = loadAnimation("swing", R"(<animation type="Physics" loopAt="0">
        <keyframe index="0" target="0.9"/><keyframe index="45" target="-0.9"/><keyframe index="90" target="0.9"/>
        </animation>)");
    TiXmlDocument document;
    // With gravityScale 0, the bodies move only by what the physics animator applies.
    document.Parse(R"(<node><Box2dBody bodyType="dynamic" gravityScale="0"/><NodeAnimator targetType="Physics"/></node>)");
    // The disc has radius 0.5, so diameter 1. Bodies are 3 apart on a 20-wide grid, which leaves a
    // gap of 2 between neighbours.
    b2CircleShape disc;
    disc.m_radius = 0.5f;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* node = nodes()->createFromXml(document.RootElement(), "level");
        // Column i % 20 and row i / 20, 3 units apart. For example, i = 45 is placed at (15 × 3, 2
        // × 3) = (45, 6).
        node->setPosition(glm::vec2(static_cast<float>(i % 20) * 3.0f, static_cast<float>(i / 20) * 3.0f));
        node->callInit(nullptr, INIT_TREE_BUILT);
        // The fixture is added after TREE_BUILT init, when body() exists. A density of 1 on the
        // disc gives the body its mass.
        node->getComponent<Box2dBody>()->body()->CreateFixture(&disc, 1.0f);
        node->getComponent<NodeAnimator>()->playAnimation(swing);
    }
    // One physics tick: advance the clock, run stage 2 for the animators, step the world by the
    // same 1/300 s, then run stage 8.
    auto tick = [&] {
        clock.time += 1.0 / 300.0;
        components()->updateComponents(UPDATE_2);
        physics->update(1.0f / 300.0f);
        components()->updateComponents(UPDATE_8);
    };
    // 300 untimed ticks, one simulated second, settle the swing before counting starts.
    for (int i = 0; i < 300; ++i)
        tick();
    const BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state)
        tick();
    state.counters["allocsPerTick"] = allocations.report(state.iterations());
    // Teardown happens after the counters are written and follows the Scene destructor's order,
    // with the physics shutdown added.
    nodes()->deleteAll();
    nodes()->initScene(0);
    components()->recreatePools();
    physics->shutdown();
    animations()->unloadAll();
    Singleton<EventManager>::instance()->clear();
    GameClock::install(nullptr);
    ClearSymbols();
}
BENCHMARK(BM_PhysicsAnimationTick)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

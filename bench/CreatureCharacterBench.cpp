// The flying creatures' characters at scale, beside the 200 homing and
// chasing creatures of CreatureBench.cpp: 100 daws fleeing and teasing a
// scripted foe (with path search and the sweep for a reachable flee point
// near the grid's edge), a keep-away flock of 20 flying its formation and
// passing the shard, and 80 swallows on random flight over a meadow they
// turn back from. One iteration is a 60 fps frame: five simulation ticks
// (stages 1, 2 and 4, the physics step, stage 8) and the task manager; the
// pilots' intent moves the bodies directly. Reported: path requests and heap
// allocations per frame. The other benchmark's creatures, when built in the
// same process, are switched off while this one runs.
#include "bird/PlayableCharacter.h"
#include "bird/Pilot.h"
#include "components/logic/TriggerEvents.h"
#include "creatures/bird/RandomFlight.h"
#include "creatures/HoeschnController.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/CollisionGrid.h"
#include "components/geometry/Path.h"
#include "components/logic/AStar.h"
#include "components/logic/Pathfinder.h"
#include "components/logic/Trigger.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/Flee.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/TargetGrabber.h"
#include "frame/DefaultGame.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/AllocationCounter.h"
#include "support/BenchScene.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace VRN;
using BenchSupport::addXml;
using namespace VarnelGames;

struct CharacterScene {
    BenchSupport::FrameClock clock;
    std::unordered_set<Node*> mine;
    std::vector<Pilot*> pilots;
    std::vector<Box2dBody*> bodies;
    std::vector<Pathfinder*> finders;
    std::vector<glm::vec2> goals;
    std::vector<CreatureBrain*> dawBrains;
    std::vector<Flee*> flees;
    std::vector<Node*> flock;
    Node* foe = nullptr;
    Node* player = nullptr;
    Node* shard = nullptr;
    HoeschnController* controller = nullptr;
    const char* tease = nullptr;
    const char* routine = nullptr;
    // What of the other benchmark's scene is switched off while this runs.
    std::vector<Component*> quiet;
    std::vector<b2Body*> stilled;
};

Node* characterNode(CharacterScene& s, const char* name, glm::vec2 at)
{
    Node* node = Singleton<NodeManager>::instance()->create(name, "level");
    node->setPosition(at);
    s.mine.insert(node);
    return node;
}

// A flying body of category "creature" with its pilot; its intent moves it.
void flyingBody(CharacterScene& s, Node* c, const char* mask, bool finder)
{
    s.pilots.push_back(addXml<Pilot>(c, "<Pilot/>"));
    Box2dBody* body = addXml<Box2dBody>(c, "<Box2dBody bodyType=\"dynamic\" fixedRotation=\"true\"/>");
    body->init(nullptr, INIT_TREE_BUILT);
    s.bodies.push_back(body);
    addXml<Path>(c, BenchSupport::boxPath(0.5f, 0.5f));
    addXml<Box2dFixture>(c, std::string("<Box2dFixture shapeType=\"polygon\" density=\"1\" collisionCategory=\"creature\" "
                                        "collisionMask=\"") + mask + "\"/>")
        ->init(nullptr, INIT_TREE_BUILT);
    if (finder) {
        s.finders.push_back(addXml<Pathfinder>(c, "<Pathfinder/>"));
        s.goals.push_back(glm::vec2(0.0f));
    }
}

CharacterScene& characterScene()
{
    static CharacterScene* made = nullptr;
    if (made)
        return *made;
    made = new CharacterScene();
    CharacterScene& s = *made;
    static DefaultGame game;
    NodeManager* nodes = Singleton<NodeManager>::instance();
    ConfigurationManager* config = Singleton<ConfigurationManager>::instance();
    std::mt19937 random{75};
    std::uniform_real_distribution<float> place(-360.0f, 360.0f);
    std::uniform_real_distribution<float> half(5.0f, 20.0f);
    if (BenchSupport::bootRegistries(&game)) {
        // Alone in the process: the world, its rock and the grid, as the
        // other creature benchmark builds them.
        config->init();
        config->setValue(config->createEntry("environment", "collisionCategories", nullptr, false, false), "1");
        config->setValue(config->createEntry("creature", "collisionCategories", nullptr, false, false), "3");
        Singleton<Box2dManager>::instance()->init();
        Singleton<TaskManager>::instance()->init(1000);
        Singleton<ComponentManager>::instance()->recreatePools();
        nodes->initScene(4096);
        nodes->setSceneState(0);
        auto* camera = new Camera2D("camera1");
        camera->init();
        camera->setWorldFrame(glm::vec4(-400.0f, -400.0f, 800.0f, 800.0f));
        Singleton<RenderManager>::instance()->registerCamera(camera);
        Singleton<RenderManager>::instance()->useDirectorsCam(false);
        config->setValue(config->createEntry("meadow", "collisionCategories", nullptr, false, false), "5");
        Singleton<Box2dManager>::instance()->loadConfiguration();
        for (int i = 0; i < 60; ++i) {
            Node* rock = characterNode(s, ("characterRock" + std::to_string(i)).c_str(),
                                       glm::vec2(place(random), place(random)));
            addXml<Box2dBody>(rock, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
            addXml<Path>(rock, BenchSupport::boxPath(half(random), half(random)));
            addXml<Box2dFixture>(rock, "<Box2dFixture shapeType=\"polygon\" collisionCategory=\"environment\"/>")
                ->init(nullptr, INIT_TREE_BUILT);
        }
        Node* gridNode = characterNode(s, "collisionGrid", glm::vec2(0.0f));
        addXml<CollisionGrid>(gridNode, "<CollisionGrid cellSize=\"2\"/>");
        addXml<AStar>(gridNode, "<AStar/>");
        gridNode->callInit(nullptr, INIT_TREE_BUILT);
        gridNode->callInit(nullptr, INIT_LEVEL_LOADED);
    } else {
        // Beside the other scene: its world, rock and grid serve, with one
        // category more for the meadow.
        config->setValue(config->createEntry("meadow", "collisionCategories", nullptr, false, false), "5");
        Singleton<Box2dManager>::instance()->loadConfiguration();
    }
    Singleton<Box2dManager>::instance()->world()->SetGravity(b2Vec2(0.0f, 0.0f));
    Singleton<TaskManager>::instance()->setTimeSource(&BenchSupport::gameClockTime);
    GameClock::install(&s.clock);
    s.tease = Symbolize("tease");
    s.routine = Symbolize("routine");

    std::vector<Node*> all;
    // The foe the daws flee from, moved by the frame.
    s.foe = characterNode(s, "characterFoe", glm::vec2(0.0f));
    addXml<Box2dBody>(s.foe, "<Box2dBody bodyType=\"kinematic\"/>")->init(nullptr, INIT_TREE_BUILT);
    all.push_back(s.foe);

    // 100 daws in five colonies, three of them by the grid's edge, where
    // the straight flee point often lies beyond it.
    const glm::vec2 colonies[] = {{340.0f, 0.0f}, {-340.0f, 0.0f}, {0.0f, 340.0f}, {150.0f, -150.0f}, {-150.0f, 150.0f}};
    std::uniform_real_distribution<float> near(-25.0f, 25.0f);
    for (const glm::vec2& colony : colonies)
        for (int i = 0; i < 20; ++i) {
            Node* c = characterNode(s, nullptr, colony + glm::vec2(near(random), near(random)));
            flyingBody(s, c, "environment", true);
            s.dawBrains.push_back(addXml<CreatureBrain>(c, "<CreatureBrain/>"));
            addXml<FlyToPosition>(c, "<FlyToPosition/>");
            s.flees.push_back(addXml<Flee>(c, "<Flee foeName=\"characterFoe\"/>"));
            all.push_back(c);
        }

    // The keep-away flock over its gully, the shard and the player.
    Node* gully = characterNode(s, "characterGully", glm::vec2(0.0f, -250.0f));
    addXml<Housing>(gully, "<Housing/>");
    s.controller = addXml<HoeschnController>(gully, "<HoeschnController/>");
    all.push_back(gully);
    for (int i = 0; i < 20; ++i) {
        const float a = 6.2831853f * float(i) / 20.0f;
        Node* c = characterNode(s, nullptr, glm::vec2(0.0f, -250.0f) + 30.0f * glm::vec2(std::cos(a), std::sin(a)));
        flyingBody(s, c, "environment", false);
        addXml<CreatureBrain>(c, "<CreatureBrain/>");
        addXml<Dweller>(c, "<Dweller housingName=\"characterGully\"/>");
        addXml<FlyToPosition>(c, "<FlyToPosition/>");
        addXml<CatchTarget>(c, "<CatchTarget targetReachedDistance=\"3\"/>");
        // The target grabber chases only for a creature that can grab.
        addXml<Grabber>(c, "<Grabber/>");
        addXml<TargetGrabber>(c, "<TargetGrabber/>");
        s.flock.push_back(c);
        all.push_back(c);
    }
    s.shard = characterNode(s, "characterShard", glm::vec2(0.0f, -250.0f));
    addXml<Box2dBody>(s.shard, "<Box2dBody bodyType=\"dynamic\" linearDamping=\"1\"/>")->init(nullptr, INIT_TREE_BUILT);
    addXml<Path>(s.shard, BenchSupport::boxPath(0.5f, 0.5f));
    addXml<Box2dFixture>(s.shard, "<Box2dFixture shapeType=\"polygon\" density=\"1\" collisionCategory=\"creature\" "
                                  "collisionMask=\"environment\"/>")
        ->init(nullptr, INIT_TREE_BUILT);
    addXml<Grabable>(s.shard, "<Grabable attachEvent=\"onAttach\" detachEvent=\"onDetach\"/>");
    all.push_back(s.shard);
    s.player = characterNode(s, "characterPlayer", glm::vec2(0.0f, -200.0f));
    auto* character = addXml<PlayableCharacter>(s.player, "<PlayableCharacter/>");
    character->setActive(false);
    Singleton<SessionManager>::instance()->playableCharacters[0] = character;

    // 80 swallows over a meadow whose sensor they turn back from.
    Node* meadow = characterNode(s, "characterMeadow", glm::vec2(-200.0f, -250.0f));
    addXml<Box2dBody>(meadow, "<Box2dBody bodyType=\"static\"/>")->init(nullptr, INIT_TREE_BUILT);
    addXml<Path>(meadow, BenchSupport::boxPath(60.0f, 40.0f));
    addXml<Box2dFixture>(meadow, "<Box2dFixture shapeType=\"polygon\" sensor=\"true\" collisionCategory=\"meadow\" "
                                 "collisionMask=\"creature\"/>")
        ->init(nullptr, INIT_TREE_BUILT);
    addXml<Trigger>(meadow, "<Trigger/>");
    all.push_back(meadow);
    std::uniform_real_distribution<float> across(-50.0f, 50.0f);
    std::uniform_real_distribution<float> up(-30.0f, 30.0f);
    for (int i = 0; i < 80; ++i) {
        Node* c = characterNode(s, nullptr, meadow->position() + glm::vec2(across(random), up(random)));
        flyingBody(s, c, "environment meadow", false);
        addXml<FlyToPosition>(c, "<FlyToPosition/>");
        addXml<RandomFlight>(c, "<RandomFlight keepInsideTrigger=\"characterMeadow\"/>");
        all.push_back(c);
    }

    for (Node* c : all)
        c->callInit(nullptr, INIT_TREE_BUILT);
    for (Node* c : all)
        c->callInit(nullptr, INIT_LEVEL_LOADED);
    for (Node* c : all)
        c->callInit(nullptr, INIT_LEVEL_STARTED);
    // The shard is in the gully: the game starts with the nearest bird
    // hunting it.
    Singleton<EventManager>::instance()->emitEvent("characterGully", TriggerEvents::enter,
                                                   s.shard->getComponent<Box2dFixture>());
    for (CreatureBrain* brain : s.dawBrains)
        brain->setCurrentStateName("flee");
    return s;
}

// The other scene's moving parts off (or on again); its rock stays.
void quietOthers(CharacterScene& s, bool quiet)
{
    if (!quiet) {
        for (Component* c : s.quiet)
            c->setActive(true);
        for (b2Body* b : s.stilled)
            b->SetEnabled(true);
        s.quiet.clear();
        s.stilled.clear();
        return;
    }
    ComponentManager* components = Singleton<ComponentManager>::instance();
    std::vector<Component*> found;
    for (uint32_t type : {Pilot::_info.id, CreatureBrain::_info.id, FlyToPosition::_info.id, CatchTarget::_info.id,
                          Dweller::_info.id, Pathfinder::_info.id, Box2dBody::_info.id}) {
        found.clear();
        components->getComponents(found, type);
        for (Component* c : found) {
            if (!c->owner || s.mine.count(c->owner))
                continue;
            if (type == Box2dBody::_info.id) {
                b2Body* b = static_cast<Box2dBody*>(c)->body();
                if (b && b->GetType() != b2_staticBody && b->IsEnabled()) {
                    b->SetEnabled(false);
                    s.stilled.push_back(b);
                }
            } else if (c->active()) {
                c->setActive(false);
                s.quiet.push_back(c);
            }
        }
    }
}

// One 60 fps frame. The foe sweeps past the colonies; a daw that teases
// while the foe is close flees again (the part its grabber's hold plays in
// a level); the player hounds the shard's holder, and whoever the shard
// comes near catches it.
unsigned characterFrame(CharacterScene& s)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    for (int t = 0; t < 5; ++t) {
        ++s.clock.ticks;
        s.clock.now += 1.0f / 300.0f;
        const float angle = s.clock.now * 0.4f;
        const glm::vec2 foe(300.0f * std::cos(angle), 300.0f * std::sin(angle));
        s.foe->getComponent<Box2dBody>()->body()->SetTransform(b2Vec2(foe.x, foe.y), 0.0f);
        s.foe->setPosition(foe);
        components->updateComponents(UPDATE_1);
        components->updateComponents(UPDATE_2);
        for (std::size_t i = 0; i < s.pilots.size(); ++i) {
            const glm::vec2 v = s.pilots[i]->isActivelyFlying() ? s.pilots[i]->direction() * 25.0f : glm::vec2(0.0f);
            s.bodies[i]->body()->SetLinearVelocity(b2Vec2(v.x, v.y));
        }
        components->updateComponents(UPDATE_4);
        physics->update(1.0f / 300.0f);
        components->updateComponents(UPDATE_8);
    }
    Singleton<TaskManager>::instance()->update();

    for (std::size_t i = 0; i < s.dawBrains.size(); ++i) {
        const char* state = s.dawBrains[i]->currentStateName();
        if ((state == s.tease || state == s.routine) && s.flees[i]->isFleeing())
            s.dawBrains[i]->setCurrentStateName("flee");
    }
    auto* grabable = s.shard->getComponent<Grabable>();
    Node* holder = grabable->holder();
    if (holder) {
        const glm::vec2 toHolder = holder->position() - s.player->position();
        const float d = glm::length(toHolder);
        s.player->setPosition(d > 4.0f ? s.player->position() + toHolder * (2.0f / d) : holder->position() + glm::vec2(3.0f, 0.0f));
        if (!holder->getComponent<Pilot>()->isGrabbing())
            grabable->onDetach(); // the holder let go: thrown
    } else {
        for (Node* bird : s.flock)
            if (glm::length(bird->position() - s.shard->position()) < 3.0f) {
                bird->getComponent<Pilot>()->setIsGrabbing(true);
                grabable->onGrab(bird);
                break;
            }
    }
    return BenchSupport::countNewGoals(s.finders, s.goals);
}

void BM_FleeFlockAndSwallowsFrame(benchmark::State& state)
{
    CharacterScene& s = characterScene();
    GameClock::install(&s.clock);
    Singleton<TaskManager>::instance()->setTimeSource(&BenchSupport::gameClockTime);
    quietOthers(s, true);
    for (int i = 0; i < 120; ++i) // settle: the first flights, paths and passes
        characterFrame(s);
    uint64_t requests = 0;
    const float passesBefore = s.controller->lastPassTime();
    unsigned passes = 0;
    float lastPass = passesBefore;
    const BenchSupport::AllocationsPerIteration allocations;
    for (auto _ : state) {
        requests += characterFrame(s);
        if (s.controller->lastPassTime() != lastPass) {
            lastPass = s.controller->lastPassTime();
            ++passes;
        }
    }
    state.counters["allocationsPerFrame"] = allocations.report(state.iterations());
    state.counters["pathRequestsPerFrame"] = double(requests) / double(state.iterations());
    state.counters["passesPerSecond"] = double(passes) * 60.0 / double(state.iterations());
    state.counters["creatures"] = double(s.dawBrains.size() + s.flock.size()) + 80.0;
    quietOthers(s, false);
}
BENCHMARK(BM_FleeFlockAndSwallowsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

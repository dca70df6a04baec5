// Events of one scoped name come from more than one emitter on a creature's
// node: a state of the bird's (or mammal's) machine, a state of the brain or
// one plugged into it, and components that raise the bird's events again
// with themselves as payload (the falcon's dive on "enterNosedive"). Every
// listener that reads the payload as a state takes it only when it is a
// state of the machine the listener belongs to. Run by the engine's frame on
// the fake clock, in the levels that hold these creatures.
#include "support/ComponentXml.h"
#include "bird/BirdEvents.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"
#include "support/LevelHarness.h"

#include "components/logic/Spawner.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/StateMachine.h"
#include "creatures/CreatureBrain.h"
#include "session/SessionManager.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::LevelHarness;
using namespace VRN;
using namespace VarnelGames;

// A payload no listener may read: with AddressSanitizer any access to it is
// reported, so only a listener that compares it and reads nothing passes.
class Unreadable {
public:
    Unreadable() { ASAN_POISON_MEMORY_REGION(m_bytes, sizeof m_bytes); }
    ~Unreadable() { ASAN_UNPOISON_MEMORY_REGION(m_bytes, sizeof m_bytes); }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;
    void* payload() { return m_bytes; }

private:
    alignas(16) unsigned char m_bytes[128] = {};
};

// What every animator of the creature plays and since when: a restart shows.
using Playing = std::vector<std::pair<const Animation*, float>>;

Playing playingOf(Node* creature)
{
    std::vector<Component*> animators;
    creature->getComponentsOfChildren(&animators, static_cast<unsigned>(NodeAnimator::_info.id), true, true);
    Playing playing;
    for (Component* c : animators) {
        auto* animator = static_cast<NodeAnimator*>(c);
        playing.emplace_back(animator->currentAnimation(), animator->startTime());
    }
    return playing;
}

// The templates of the game's environments with a brain and an animation
// controller on the same node.
const char* const kBrainAndController[] = {"nestBird", "eagle", "falcon", "kingfisher", "crow",
                                           "daw",      "magpie", "hawk", "lux"};

class BrainAndController : public ::testing::TestWithParam<const char*> {
protected:
    LevelHarness run{LevelHarness::Backend::Recording};
};

// Spawned into the gorge (its grid serves the path finders) as a level's
// spawner makes it, the creature's brain is sent through every state it
// has, as a level writes "currentState". A brain change that leaves the
// creature's own machine where it was starts no animation; after the tour
// the controller still plays its own machine's change.
TEST_P(BrainAndController, EveryBrainStateLeavesTheAnimationsToTheCreaturesOwnMachine)
{
    std::srand(26);
    ASSERT_TRUE(run.loadLevel(26u));
    Node* nest = Singleton<NodeManager>::instance()->create("nest", nullptr);
    ASSERT_NE(nest, nullptr);
    nest->setPosition(glm::vec2(-60.0f, 20.0f));
    auto* spawner =
        TestSupport::addFromXml<Spawner>(nest, (std::string(R"(<Spawner templateName=")") + GetParam() + "\"/>").c_str());
    ASSERT_NE(spawner, nullptr);
    std::vector<Node*> spawned;
    spawner->spawn(1, &spawned);
    ASSERT_EQ(spawned.size(), 1u);
    Node* creature = spawned.front();
    auto* brain = creature->getComponent<CreatureBrain>();
    auto* controller = creature->getComponent<AnimationController>();
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(controller, nullptr);
    AnimationStateMachine* machine = controller->stateMachine();
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(brain->stateMachine(), nullptr);
    run.play(0.5);

    // alarm, accomplished, the states plugged into the brain, then routine.
    std::vector<const char*> tour{"alarm", "accomplished"};
    std::set<std::string> fixed{"routine", "alarm", "accomplished"};
    for (const auto& [name, state] : brain->stateMachine()->states())
        if (!fixed.count(name))
            tour.push_back(name);
    tour.push_back("routine");
    for (const char* name : tour) {
        run.frame();
        const Playing before = playingOf(creature);
        VRN::State* current = machine->currentState();
        VRN::State* left = machine->stateMachine()->previousState;
        brain->setCurrentStateName(name);
        if (machine->currentState() == current && machine->stateMachine()->previousState == left) {
            EXPECT_EQ(playingOf(creature), before) << "entering the brain's \"" << name << "\" started animations";
        }
        run.play(0.5);
    }

    // A state of its own machine with animations and no redirection: entered,
    // one of its animations plays.
    const char* target = nullptr;
    const AnimationController::PairList* list = nullptr;
    for (const char* name : machine->allStates()) {
        auto* state = dynamic_cast<AnimationState*>(machine->stateMachine()->getState(name));
        const AnimationController::PairList* pairs = controller->stateAnimations(name);
        if (state && state != machine->currentState() && state->redirections.empty() && pairs && !pairs->empty() &&
            pairs->front().animator) {
            target = name;
            list = pairs;
            break;
        }
    }
    ASSERT_NE(target, nullptr) << "a state with animations to enter";
    machine->changeState(target);
    bool plays = false;
    for (const AnimationController::NodeAnimationPair& pair : *list)
        plays = plays || (pair.animator && pair.animator->currentAnimation() == pair.animation);
    EXPECT_TRUE(plays) << "entering \"" << target << "\" plays its animations";
}

INSTANTIATE_TEST_SUITE_P(Creatures, BrainAndController, ::testing::ValuesIn(kBrainAndController),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The table above names every such template of the shipped environments.
TEST(BrainAndControllerTable, NamesEveryTemplateWithBothABrainAndAController)
{
    const char* dataDir = std::getenv("VARNEL_DATA_DIR");
    ASSERT_NE(dataDir, nullptr);
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dataDir) / "Skylume" / "environments")) {
        const std::string file = entry.path().string();
        if (file.size() < 14 || file.compare(file.size() - 14, 14, ".templates.xml") != 0)
            continue;
        TiXmlDocument document(file.c_str());
        ASSERT_TRUE(document.LoadFile()) << file;
        for (const TiXmlElement* node = document.RootElement()->FirstChildElement("node"); node;
             node = node->NextSiblingElement("node")) {
            const char* name = node->Attribute("templateName");
            if (name && node->FirstChildElement("CreatureBrain") && node->FirstChildElement("AnimationController"))
                found.insert(name);
        }
    }
    EXPECT_EQ(found, std::set<std::string>(std::begin(kBrainAndController), std::end(kBrainAndController)));
}

// Each listener that reads a state from its payload, reached under its event
// by a payload that is no state at all.
struct Listener {
    uint32_t level;
    const char* node;
    const char* event;
    const char* listeners; // who reads the payload
};

const Listener kListeners[] = {
    {26u, "hoopoe", BirdEvents::enterFly, "BirdFlyingMovement"},
    {26u, "hoopoe", BirdEvents::exitActiveFlight, "BirdFlyingMovement, BirdAnimator"},
    {26u, "hoopoe", BirdEvents::enterGrab, "BirdFlyingMovement"},
    {26u, "hoopoe", BirdEvents::exitGrab, "BirdFlyingMovement"},
    {26u, "hoopoe", BirdEvents::enterSkydive, "BirdFoldMovement"},
    {26u, "hoopoe", BirdEvents::exitSkydive, "BirdFoldMovement"},
    {26u, "hoopoe", BirdEvents::exitBuildupDash, "BirdDashMovement"},
    {26u, "hoopoe", BirdEvents::enterIdleAir, "AnimationController"},
    {10u, "lux", CreatureEvents::exitBiting, "Lux"},
    {5u, "perch1", EnvironmentEvents::enterRoutine, "Buoyancy"},
};

class StateListener : public ::testing::TestWithParam<Listener> {
protected:
    LevelHarness run{LevelHarness::Backend::Recording};
};

TEST_P(StateListener, ReadsNothingOfAPayloadThatIsNoStateOfItsMachine)
{
    const Listener& row = GetParam();
    std::srand(7);
    ASSERT_TRUE(run.loadLevel(row.level));
    SessionManager* session = Singleton<SessionManager>::instance();
    session->participants[0] = 0;
    session->stats[0].playerId = 0;
    run.play(0.5);
    Node* node = LevelHarness::node(row.node);
    ASSERT_NE(node, nullptr);
    Unreadable component;
    Singleton<EventManager>::instance()->emitEvent(node->pathName(), row.event, component.payload());
    run.play(0.2);
    EXPECT_EQ(LevelHarness::node(row.node), node) << row.listeners;
}

INSTANTIATE_TEST_SUITE_P(Events, StateListener, ::testing::ValuesIn(kListeners),
                         [](const ::testing::TestParamInfo<Listener>& info) {
                             return std::string(info.param.node) + "_" + info.param.event;
                         });

} // namespace

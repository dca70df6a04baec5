// An animation bundle file: its members read as the animation manager reads
// them, bound by an animation controller to the animators of a small node
// tree and played through every state, with pauses, remote control and
// uneven frame times.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/AnimationController.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "graphics/TextureManager.h"
#include "graphics/animation/AnimationManager.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// A clock the entry moves by hand through `time`, so every frame length, the 0.4 s jumps included,
// comes from the loops below; frameTime stays 0 and the clock never pauses.
class FuzzClock final : public GameClock {
public:
    float currentTime() const override { return static_cast<float>(time); }
    double frameTime() const override { return 0.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    double time = 0.0;
};

// A node of the "level" group, linked both ways to its parent (the parent's child list and the
// node's parent pointer); a null parent leaves a root node.
Node* child(Node* parent, const char* name)
{
    Node* node = Singleton<NodeManager>::instance()->create(name, "level");
    if (node && parent) {
        parent->addChild(node->handle);
        node->setParent(parent);
    }
    return node;
}

// The component type is the XML root element's name; it is read from that element only when the
// node could add one.
void addComponent(Node* node, const char* xml)
{
    TiXmlDocument document;
    document.Parse(xml);
    if (Component* component = node->addComponent(document.RootElement()->Value(), nullptr))
        component->loadFromXml(document.RootElement());
}

} // namespace

// A failed parse or a missing root returns before any engine state is touched, so those paths need
// no teardown.
int VRN::FuzzEntries::fuzzAnimation(const uint8_t* data, size_t size)
{
    TiXmlDocument document;
    if (!XmlUtils::parse(&document, reinterpret_cast<const char*>(data), size, "fuzz bundle"))
        return 0;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return 0;

    // The clock is a local, so it must be uninstalled before returning; the teardown at the end
    // does that after the nodes that read it are gone.
    FuzzClock clock;
    GameClock::install(&clock);
    Singleton<ComponentManager>::instance()->recreatePools();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->initScene(64);
    nodes->setSceneState(0);
    Singleton<TextureManager>::instance()->init();
    AnimationManager* animations = Singleton<AnimationManager>::instance();

    // The bundle as the manager builds it from its file; at most 64 members.
    const char* bundleName = FixedSymbolize("fuzzBundle");
    std::unique_ptr<Animation::Def> parentDef(animations->createDefFromXml(root));
    parentDef->bundle = nullptr;
    Animation* bundle = animations->load(bundleName, parentDef.get());
    std::string states;
    int members = 0;
    // Each member is built as its own Animation owned by the bundle and named after it; a member
    // with a state adds it and a comma to `states`, e.g. "walk,jump,".
    for (const TiXmlElement* e = root->FirstChildElement(); e && members < 64; e = e->NextSiblingElement(), ++members) {
        std::unique_ptr<Animation::Def> def(animations->createDefFromXml(e));
        auto* animation = new Animation();
        animation->fromDef(def.get());
        animation->persistent = true;
        animation->bundleParent = bundle;
        animation->name = FixedSymbolize(AnimationManager::childName("fuzzBundle", *animation).c_str());
        bundle->children.push_back(animation);
        if (animation->state) {
            states += animation->state;
            states += ',';
        }
    }

    // A character: a machine of the members' states and a controller on the
    // root, animators of every type on the root and on two children.
    Node* character = child(nullptr, "character");
    addComponent(character, "<SpriteRenderer/>");
    addComponent(character, "<NodeAnimator/>");
    addComponent(character, R"(<NodeAnimator targetType="Sprite"/>)");
    Node* wing = child(character, "wing");
    child(wing, "pivot");
    addComponent(wing, "<SpriteRenderer/>");
    addComponent(wing, R"(<NodeAnimator targetType="Transformation"/>)");
    addComponent(wing, R"(<NodeAnimator targetType="Physics"/>)");
    addComponent(child(wing, "tip"), "<NodeAnimator/>");
    auto* machine = static_cast<AnimationStateMachine*>(
        character->addComponent(static_cast<unsigned>(AnimationStateMachine::_info.id), nullptr));
    if (machine) {
        character->setProperty("AnimationStateMachine", "useDynamicStates", true);
        std::vector<const char*> names;
        std::size_t start = 0;
        // The list is split at its commas: for "walk,jump," this reads "walk" (0 to 4), then
        // "jump" (5 to 9), and stops at 10, the end; at most 32 names reach the machine.
        while (start < states.size() && names.size() < 32) {
            const std::size_t comma = states.find(',', start);
            names.push_back(Symbolize(states.substr(start, comma - start).c_str()));
            start = comma + 1;
        }
        machine->setAllStates(names);
    }
    addComponent(character, R"(<AnimationController bundleName="fuzzBundle" flip="true"/>)");
    // The three init phases in the order a level load runs them, so the controller can bind the
    // bundle to the tree's animators.
    character->callInit(nullptr, INIT_TREE_BUILT);
    character->callInit(nullptr, INIT_LEVEL_LOADED);
    character->callInit(nullptr, INIT_LEVEL_STARTED);

    // Every state in turn, a few uneven frames each; a pause, a remote
    // controller and a name played directly on the way.
    ComponentManager* components = Singleton<ComponentManager>::instance();
    std::vector<const char*> order = machine ? machine->allStates() : std::vector<const char*>{};
    // At most 8 states of 12 frames each keep one run's length bounded whatever the bundle holds.
    order.resize(std::min<std::size_t>(order.size(), 8));
    auto* controller = character->getComponent<AnimationController>();
    int step = 0;
    for (const char* state : order) {
        machine->changeState(state);
        for (int frame = 0; frame < 12; ++frame, ++step) {
            // Steps 0, 5, 10 and so on jump 0.4 s, the rest advance one 60 Hz frame; the pause set
            // after step 3 covers the updates of steps 4 and 5, so the 0.4 s jump of step 5 lands
            // while paused.
            clock.time += (step % 5 == 0) ? 0.4 : 1.0 / 60.0;
            // Each frame runs the three update passes in this order.
            components->updateComponents(UPDATE_2);
            components->updateComponents(UPDATE_4);
            components->updateComponents(UPDATE_128);
            if (step == 3 && controller)
                controller->setPause(true);
            if (step == 5 && controller)
                controller->setPause(false);
        }
        if (NodeAnimator* animator = wing->getComponent<NodeAnimator>()) {
            // While remote controlled, the pose it returns (when there is one) is driven to 1 for
            // one update, and then control is handed back.
            if (Animation::Keyframe* pose = animator->setRemoteControlled(true, step % 2 == 0))
                pose->setTarget(1.0f);
            animator->update(UPDATE_2);
            animator->setRemoteControlled(false, false);
        }
    }
    // Each member is also played directly on the root's first NodeAnimator, 0.3 s apart, with one
    // update each.
    for (Animation* member : bundle->children)
        if (NodeAnimator* animator = character->getComponent<NodeAnimator>()) {
            animator->playAnimation(member);
            clock.time += 0.3;
            animator->update(UPDATE_128);
        }
    if (controller)
        controller->setFlip(false);

    // The teardown empties every singleton this run filled (scene, pools, animations, textures,
    // events, clock, symbols, recorded GL calls), so the next input in the same process starts
    // from nothing.
    nodes->deleteAll();
    nodes->initScene(0);
    Singleton<ComponentManager>::instance()->recreatePools();
    animations->unloadAll();
    Singleton<TextureManager>::instance()->shutdown();
    Singleton<EventManager>::instance()->clear();
    GameClock::install(nullptr);
    ClearSymbols();
    FuzzSupport::forgetGLCalls();
    return 0;
}

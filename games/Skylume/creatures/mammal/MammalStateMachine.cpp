#include "creatures/mammal/MammalStateMachine.h"

#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/PropertyTransition.h"
#include "core/stateMachine/StateMachine.h"

#include <array>
#include <initializer_list>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(MammalStateMachine, AnimationStateMachine, UPDATE_4)

void MammalStateMachine::describe(ComponentRows<MammalStateMachine>&) {}

// Named: a unity batch joins this file with the bird's machine.
namespace mammalstates {

enum StateId : unsigned {
    liedown, standup, lie, idle, walk, run, buildupJump, buildupRam, jump, fall, sit, sitdown, situp, StateCount,
};

struct StateRow {
    const char* name;
    const char* enter;
    const char* exit; // null: the state announces its entry only
};

constexpr std::array<StateRow, StateCount> kStates{{
    {"liedown", "enterLiedown", "exitLiedown"},
    {"standup", "enterStandup", "exitStandup"},
    {"lie", "enterLie", "exitLie"},
    {"idle", "enterIdle", nullptr},
    {"walk", "enterWalk", nullptr},
    {"run", "enterRun", nullptr},
    {"buildupJump", "enterBuildupJump", nullptr},
    {"buildupRam", "enterBuildupRam", nullptr},
    {"jump", "enterJump", nullptr},
    {"fall", "enterFall", nullptr},
    {"sit", "enterSit", "exitSit"},
    {"sitdown", "enterSitdown", "exitSitdown"},
    {"situp", "enterSitup", "exitSitup"},
}};

enum Part : unsigned { Pilot, Movement, Body, BodyAnimator, PartCount };

constexpr const char* kClassNames[PartCount] = {"MammalPilot", "MammalMovement", "Box2dBody", "NodeAnimator"};

struct Condition {
    Part part;
    const char* property;
    bool expected;
};

// One transition object may serve several states, tested in the order the
// states receive it; together the rows give each state its order.
struct TransitionRow {
    std::initializer_list<StateId> from;
    std::initializer_list<Condition> conditions;
    StateId to;
};

const Condition animationDone{BodyAnimator, "animationFinished", true};

const TransitionRow kTransitions[] = {
    {{sit}, {{Pilot, "isSitting", false}}, situp},
    {{idle}, {{Pilot, "isSitting", true}}, sitdown},
    {{lie}, {{Pilot, "isLying", false}}, standup},
    {{idle}, {{Pilot, "isLying", true}}, liedown},
    {{walk}, {{Pilot, "isWalking", false}}, idle},
    {{fall}, {{Movement, "touchesGround", true}}, idle},
    {{standup}, {animationDone}, idle},
    {{buildupJump}, {{Pilot, "isDucking", false}}, idle},
    {{situp}, {animationDone}, idle},
    {{buildupRam}, {{Pilot, "isRamming", false}}, idle},
    {{liedown}, {animationDone}, lie},
    {{sitdown}, {animationDone}, sit},
    {{idle}, {{Pilot, "isWalking", true}}, walk},
    {{run}, {{Movement, "hasRunSpeed", false}}, walk},
    {{walk, buildupRam}, {{Movement, "hasRunSpeed", true}}, run},
    {{idle, walk, run}, {{Pilot, "isDucking", true}}, buildupJump},
    {{idle, walk, run}, {{Pilot, "isRamming", true}}, buildupRam},
    {{buildupJump}, {animationDone, {Pilot, "isJumping", true}, {Movement, "touchesGround", true}}, jump},
    {{jump}, {{Body, "isFalling", true}}, fall},
    {{idle, walk, run, buildupJump}, {{Movement, "touchesGround", false}}, fall},
};

Component* findByClass(const Node* node, const char* className)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    const uint32_t typeId = components->typeSafe(Symbol::find(className));
    return typeId == ComponentInfo::NONE ? nullptr
                                         : components->getComponentThatImplements(typeId, node->components());
}

} // namespace mammalstates

void MammalStateMachine::init(void* data, InitStage stage)
{
    AnimationStateMachine::init(data, stage);
    if (stage == INIT_TREE_BUILT && owner && stateMachine())
        build();
    else if (stage == INIT_LEVEL_STARTED && stateMachine() && stateMachine()->getState("fall"))
        stateMachine()->setDefaultState("fall");
}

void MammalStateMachine::fromDef(const Component::Def* def, bool callInit)
{
    AnimationStateMachine::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void MammalStateMachine::update(UpdateStage stage)
{
    AnimationStateMachine::update(stage);
}

void MammalStateMachine::build()
{
    namespace ms = mammalstates;
    StateMachine* machine = stateMachine();
    // Built once the tree stands; a second stage 2 builds afresh.
    machine->clearStates();
    const char* path = owner->pathName() ? owner->pathName() : "";

    std::array<AnimationState*, ms::StateCount> states{};
    for (unsigned id = 0; id < ms::StateCount; ++id) {
        const ms::StateRow& row = ms::kStates[id];
        auto* state = new AnimationState(row.name, false, path);
        state->setEnterEvent(path, row.enter);
        if (row.exit)
            state->setExitEvent(path, row.exit);
        if (!machine->registerState(state)) {
            delete state;
            continue;
        }
        states[id] = state;
    }

    std::array<Component*, ms::PartCount> parts{};
    parts[ms::Pilot] = ms::findByClass(owner, ms::kClassNames[ms::Pilot]);
    parts[ms::Movement] = ms::findByClass(owner, ms::kClassNames[ms::Movement]);
    parts[ms::Body] = ms::findByClass(owner, ms::kClassNames[ms::Body]);
    static const char* const bodyName = FixedSymbolize("body");
    Node* bodyNode = owner->getChildBySymbol(bodyName, true);
    parts[ms::BodyAnimator] = bodyNode ? ms::findByClass(bodyNode, ms::kClassNames[ms::BodyAnimator]) : nullptr;
    // Named once each; the conditions on a missing part never hold.
    for (unsigned part = 0; part < ms::PartCount; ++part)
        if (!parts[part])
            VRN_COMPONENT_LOG(Warning, "no %s%s; the transitions that read it never fire", ms::kClassNames[part],
                              part == ms::BodyAnimator ? " on a descendant \"body\"" : " on the node");

    for (const ms::TransitionRow& row : ms::kTransitions) {
        auto* transition = new PropertyTransition(states[row.to]);
        for (const ms::Condition& condition : row.conditions) {
            Component* component = parts[condition.part];
            if (component)
                transition->addProperty(component->info->name, condition.property, condition.expected,
                                        component->owner);
            else
                transition->addProperty(static_cast<PropertyBase*>(nullptr), condition.expected, nullptr);
        }
        bool added = false;
        for (ms::StateId from : row.from)
            if (states[from]) {
                states[from]->addTransition(transition);
                added = true;
            }
        if (!added)
            delete transition;
    }
}

} // namespace VarnelGames

#include "bird/BirdStateMachine.h"

#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/EventTransition.h"
#include "core/stateMachine/StateMachine.h"
#include "platform/Logger.h"

#include <array>
#include <initializer_list>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BirdStateMachine, AnimationStateMachine, UPDATE_4)

void BirdStateMachine::describe(ComponentRows<BirdStateMachine>&) {}

namespace {

// The components the machine reads. The optional ones remove what needs
// them; a missing required one removes the transitions that read it.
enum Part : unsigned {
    Pilot,
    BirdCollision,
    BirdFlyingMovement,
    BirdFoldMovement,
    WingAnimator, // the node animator of the descendant "wingFront"
    Grabber,
    BirdDashMovement,
    Stunnable,
    Buoyancy,
    Grabable,
    PlayableCharacter,
    PartCount,
};

constexpr unsigned kFirstOptional = Grabber;

constexpr const char* kTypeNames[PartCount] = {
    "Pilot", "BirdCollision", "BirdFlyingMovement", "BirdFoldMovement", "NodeAnimator",
    "Grabber", "BirdDashMovement", "Stunnable", "Buoyancy", "Grabable", "PlayableCharacter",
};

constexpr unsigned bit(Part part) { return 1u << part; }

enum StateId : unsigned {
    alive, activeFlight, fly, buildupFlap, doTheFlap, finishFlap, nosedive, skydive, dash, buildupDash,
    stunned, idleAir, idleGround, springLocked, burn, underWater, waterflap, buildupWaterflap, waterDamage,
    grab, skygrab, watergrab, bigFishGrabbing, grabbed, grabbedGrab, dead, StateCount,
    noState = StateCount,
};

struct StateRow {
    const char* name;
    StateId parent;
    unsigned needs;
    bool grabEvents; // announces itself as "enterGrab"/"exitGrab"
};

constexpr std::array<StateRow, StateCount> kStates{{
    {"alive", noState, 0, false},
    {"activeFlight", alive, 0, false},
    {"fly", activeFlight, 0, false},
    {"buildupFlap", activeFlight, 0, false},
    {"doTheFlap", activeFlight, 0, false},
    {"finishFlap", activeFlight, 0, false},
    {"nosedive", alive, 0, false},
    {"skydive", alive, 0, false},
    {"dash", alive, 0, false},
    {"buildupDash", dash, 0, false},
    {"stunned", alive, 0, false},
    {"idleAir", alive, 0, false},
    {"idleGround", alive, 0, false},
    {"springLocked", alive, 0, false},
    {"burn", alive, 0, false},
    {"underWater", alive, bit(Buoyancy), false},
    {"waterflap", underWater, bit(Buoyancy), false},
    {"buildupWaterflap", underWater, bit(Buoyancy), false},
    {"waterDamage", underWater, bit(Buoyancy), false},
    {"grab", alive, bit(Grabber), false},
    {"skygrab", alive, bit(Grabber), true},
    {"watergrab", underWater, bit(Buoyancy) | bit(Grabber), true},
    {"bigFishGrabbing", underWater, bit(Buoyancy) | bit(Grabber), false},
    {"grabbed", alive, bit(Grabable), false},
    {"grabbedGrab", grabbed, bit(Grabable) | bit(Grabber), true},
    {"dead", noState, 0, false},
}};

struct Condition {
    Part part;
    const char* property;
    bool expected;
    // Left out, rather than the transition, when the part is absent.
    bool dropWhenAbsent = false;
};

struct TransitionRow {
    StateId from;
    const char* event; // null: a property transition
    std::initializer_list<Condition> conditions;
    StateId to;
    unsigned needs;
};

constexpr unsigned kG = bit(Grabber);
constexpr unsigned kB = bit(Buoyancy);
constexpr unsigned kS = bit(Stunnable);
constexpr unsigned kA = bit(Grabable);
constexpr unsigned kD = bit(BirdDashMovement);
constexpr unsigned kP = bit(PlayableCharacter);

const Condition grabbing{Pilot, "isGrabbing", true};
const Condition notGrabbing{Pilot, "isGrabbing", false};
const Condition flying{Pilot, "isActivelyFlying", true};
const Condition notFlying{Pilot, "isActivelyFlying", false};
const Condition folding{Pilot, "isFolding", true};
const Condition notFolding{Pilot, "isFolding", false};
const Condition dashing{Pilot, "isDashing", true};
const Condition canDash{BirdDashMovement, "canDash", true};
const Condition hasTarget{Grabber, "hasTarget", true};
const Condition noTarget{Grabber, "hasTarget", false};
const Condition canDrag{Grabber, "canDragTarget", true};
const Condition cannotDrag{Grabber, "canDragTarget", false};
const Condition ground{BirdCollision, "hasGroundCollision", true};
const Condition noGround{BirdCollision, "hasGroundCollision", false};
const Condition hardHeaded{BirdCollision, "isHardHeaded", true};
const Condition notHardHeaded{BirdCollision, "isHardHeaded", false};
const Condition idleAirFlap{BirdFlyingMovement, "idleAirFlap", true};
const Condition noIdleAirFlap{BirdFlyingMovement, "idleAirFlap", false};
const Condition aboveClouds{BirdFoldMovement, "isAboveClouds", true};
const Condition belowClouds{BirdFoldMovement, "isAboveClouds", false};
const Condition inWater{Buoyancy, "isInsideWater", true};
const Condition outOfWater{Buoyancy, "isInsideWater", false};
const Condition canFlap{Buoyancy, "canFlap", true};
const Condition isGrabbed{Grabable, "isGrabbed", true};
const Condition notGrabbed{Grabable, "isGrabbed", false};
const Condition notGrabbedIfGrabable{Grabable, "isGrabbed", false, true};
const Condition wingFinished{WingAnimator, "animationFinished", true};

// Every state's transitions in its order of evaluation.
const TransitionRow kTransitions[] = {
    {alive, "die", {}, dead, 0},

    {activeFlight, nullptr, {notFlying, noIdleAirFlap}, idleAir, 0},
    {activeFlight, nullptr, {dashing, canDash}, buildupDash, kD},
    {activeFlight, nullptr, {folding}, nosedive, 0},
    {activeFlight, nullptr, {ground, hardHeaded}, idleGround, 0},
    {activeFlight, "buildupFlap", {}, buildupFlap, 0},
    {activeFlight, nullptr, {grabbing, noTarget}, grab, kG},
    {activeFlight, "killedByShard", {}, burn, 0},
    {activeFlight, nullptr, {inWater}, underWater, kB},
    {activeFlight, "stun", {}, stunned, kS},
    {activeFlight, nullptr, {isGrabbed}, grabbed, kA},

    {fly, nullptr, {aboveClouds}, skydive, 0},

    {buildupFlap, nullptr, {idleAirFlap, flying}, fly, 0},
    {buildupFlap, "buildupFlapFinished", {}, doTheFlap, 0},

    {doTheFlap, nullptr, {idleAirFlap, flying}, fly, 0},
    {doTheFlap, "doTheFlapFinished", {}, finishFlap, 0},
    {doTheFlap, nullptr, {aboveClouds}, skydive, 0},

    {finishFlap, "finishFlapFinished", {}, fly, 0},
    {finishFlap, nullptr, {idleAirFlap, flying}, fly, 0},
    {finishFlap, nullptr, {aboveClouds}, skydive, 0},

    {nosedive, nullptr, {ground}, springLocked, kP},
    {nosedive, nullptr, {notFlying, notFolding}, idleAir, 0},
    {nosedive, nullptr, {notFolding, flying}, fly, 0},
    {nosedive, nullptr, {grabbing, noTarget}, grab, kG},
    {nosedive, "killedByShard", {}, burn, 0},
    {nosedive, nullptr, {aboveClouds}, skydive, 0},
    {nosedive, nullptr, {inWater}, underWater, kB},
    {nosedive, "stun", {}, stunned, kS},
    {nosedive, nullptr, {isGrabbed}, grabbed, kA},

    {skydive, nullptr, {belowClouds}, fly, 0},
    {skydive, nullptr, {grabbing, noTarget}, skygrab, kG},
    {skydive, "killedByShard", {}, burn, 0},

    {dash, "dashFinished", {}, fly, kD},
    {buildupDash, "buildupDashFinished", {}, dash, kD},

    {stunned, "recover", {notGrabbedIfGrabable}, fly, kS},
    {stunned, "recover", {isGrabbed}, grabbed, kA},

    {idleAir, nullptr, {dashing, canDash}, buildupDash, kD},
    {idleAir, nullptr, {folding}, nosedive, 0},
    {idleAir, nullptr, {ground}, idleGround, 0},
    {idleAir, nullptr, {flying}, fly, 0},
    {idleAir, "buildupFlap", {}, buildupFlap, 0},
    {idleAir, nullptr, {grabbing, noTarget}, grab, kG},
    {idleAir, "killedByShard", {}, burn, 0},
    {idleAir, nullptr, {aboveClouds}, skydive, 0},
    {idleAir, nullptr, {inWater}, underWater, kB},
    {idleAir, "stun", {}, stunned, kS},
    {idleAir, nullptr, {isGrabbed}, grabbed, kA},

    {idleGround, nullptr, {folding}, springLocked, kP},
    {idleGround, nullptr, {noGround}, idleAir, 0},
    {idleGround, nullptr, {flying, notHardHeaded}, fly, 0},
    {idleGround, nullptr, {grabbing, noTarget}, grab, kG},
    {idleGround, "killedByShard", {}, burn, 0},
    {idleGround, "stun", {}, stunned, kS},
    {idleGround, nullptr, {isGrabbed}, grabbed, kA},

    {springLocked, nullptr, {noGround}, nosedive, 0},
    {springLocked, nullptr, {notFlying, notFolding}, idleGround, 0},
    {springLocked, nullptr, {notFolding, flying}, fly, 0},
    {springLocked, nullptr, {grabbing, noTarget}, grab, kG},
    {springLocked, "killedByShard", {}, burn, 0},

    {burn, "onRevive", {}, fly, 0},

    {underWater, nullptr, {outOfWater}, fly, kB},
    {underWater, nullptr, {grabbing, noTarget}, watergrab, kB | kG},
    {underWater, "killedByShard", {}, burn, kB},
    {underWater, "onFlapPressed", {canFlap}, buildupWaterflap, kB},
    {underWater, "stun", {}, waterDamage, kB},

    {waterflap, nullptr, {grabbing, noTarget}, watergrab, kB | kG},
    {waterflap, nullptr, {wingFinished}, underWater, kB},

    {buildupWaterflap, nullptr, {grabbing, noTarget}, watergrab, kB | kG},
    {buildupWaterflap, nullptr, {wingFinished}, waterflap, kB},

    {waterDamage, "recover", {}, underWater, kB},

    {grab, nullptr, {notGrabbing, notFlying}, idleAir, kG},
    {grab, nullptr, {grabbing, hasTarget, notFlying}, idleAir, kG},
    {grab, nullptr, {notGrabbing, flying}, fly, kG},
    {grab, nullptr, {grabbing, hasTarget, flying}, fly, kG},
    {grab, nullptr, {aboveClouds}, skydive, kG},
    {grab, nullptr, {inWater}, underWater, kB | kG},
    {grab, "stun", {}, stunned, kG | kS},
    {grab, nullptr, {isGrabbed}, grabbed, kA | kG},

    {skygrab, nullptr, {notGrabbing}, skydive, kG},
    {skygrab, nullptr, {grabbing, hasTarget}, skydive, kG},
    {skygrab, nullptr, {belowClouds}, skydive, kG},

    {watergrab, nullptr, {hasTarget, cannotDrag}, bigFishGrabbing, kB | kG},
    {watergrab, nullptr, {notGrabbing}, underWater, kB | kG},
    {watergrab, nullptr, {hasTarget, canDrag}, underWater, kB | kG},

    {bigFishGrabbing, nullptr, {notGrabbing}, underWater, kB | kG},
    {bigFishGrabbing, nullptr, {noTarget}, underWater, kB | kG},

    {grabbed, nullptr, {notGrabbed}, fly, kA},
    {grabbed, "stun", {}, stunned, kA | kS},
    {grabbed, nullptr, {grabbing, noTarget}, grabbedGrab, kA | kG},

    {grabbedGrab, nullptr, {notGrabbing}, grabbed, kA | kG},
    {grabbedGrab, nullptr, {grabbing, hasTarget}, grabbed, kA | kG},

    {dead, "recover", {notGrabbedIfGrabable}, fly, kS},
};

struct Redirect {
    StateId state;
    StateId key; // noState: the default entry
    StateId plays;
    StateId asIfFrom; // noState for a default entry
    unsigned needs;
};

// Entries of one state with the same key keep this order.
constexpr Redirect kRedirects[] = {
    {skydive, noState, nosedive, noState, 0},
    {underWater, noState, nosedive, noState, kB},
    {watergrab, noState, skygrab, noState, kB | kG},
    {grabbedGrab, noState, skygrab, noState, kA | kG},
    {dead, noState, stunned, noState, 0},
    {buildupFlap, idleAir, fly, idleAir, 0},
    {nosedive, idleAir, fly, idleAir, 0},
    {fly, grab, fly, idleAir, kG},
    {fly, idleGround, fly, idleAir, 0},
    {fly, springLocked, fly, idleAir, 0},
    {idleAir, nosedive, idleAir, fly, 0},
    {idleGround, activeFlight, idleAir, fly, 0},
    {springLocked, nosedive, idleAir, fly, 0},
    {grab, activeFlight, idleAir, fly, kG},
    {grab, nosedive, idleAir, fly, kG},
    {nosedive, idleAir, nosedive, activeFlight, 0},
    {nosedive, springLocked, nosedive, activeFlight, 0},
};

Component* findByTypeName(Node* node, const char* typeName)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    const uint32_t typeId = components->typeSafe(Symbol::find(typeName));
    return typeId == ComponentInfo::NONE ? nullptr : components->getComponentThatImplements(typeId, node->components());
}

} // namespace

void BirdStateMachine::init(void* data, InitStage stage)
{
    AnimationStateMachine::init(data, stage);
    if (stage == INIT_TREE_BUILT && owner && stateMachine())
        build();
    else if (stage == INIT_LEVEL_STARTED && stateMachine() && stateMachine()->getState("idleAir"))
        stateMachine()->setDefaultState("idleAir");
}

void BirdStateMachine::fromDef(const Component::Def* def, bool callInit)
{
    AnimationStateMachine::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void BirdStateMachine::update(UpdateStage stage)
{
    AnimationStateMachine::update(stage);
}

void BirdStateMachine::build()
{
    StateMachine* machine = stateMachine();
    // Built once the tree stands; a second stage 2 builds afresh.
    machine->clearStates();
    machine->stateChangedEvent = Singleton<EventManager>::instance()->getEvent(owner->pathName(), "stateChanged");
    const char* path = owner->pathName() ? owner->pathName() : "";

    std::array<Component*, PartCount> parts{};
    for (unsigned part = 0; part < PartCount; ++part)
        if (part != WingAnimator)
            parts[part] = findByTypeName(owner, kTypeNames[part]);
    if (parts[Buoyancy]) {
        static const char* const wingName = FixedSymbolize("wingFront");
        Node* wing = owner->getChildBySymbol(wingName, true);
        parts[WingAnimator] = wing ? findByTypeName(wing, "NodeAnimator") : nullptr;
    }
    unsigned present = 0;
    for (unsigned part = kFirstOptional; part < PartCount; ++part)
        if (parts[part])
            present |= 1u << part;

    std::array<AnimationState*, StateCount> states{};
    for (unsigned id = 0; id < StateCount; ++id) {
        const StateRow& row = kStates[id];
        if ((row.needs & present) != row.needs)
            continue;
        auto* state = new AnimationState(row.name, !row.grabEvents, path);
        if (row.grabEvents) {
            state->setEnterEvent(path, "enterGrab");
            state->setExitEvent(path, "exitGrab");
        }
        state->parent = row.parent == noState ? nullptr : states[row.parent];
        if (!machine->registerState(state)) {
            delete state;
            continue;
        }
        states[id] = state;
    }

    for (const Redirect& entry : kRedirects) {
        if ((entry.needs & present) != entry.needs)
            continue;
        AnimationState* state = states[entry.state];
        if (!state)
            continue;
        if (entry.key == noState)
            state->redirectAnimation(states[entry.plays], nullptr, nullptr);
        else
            state->redirectAnimation(states[entry.plays], states[entry.asIfFrom], states[entry.key]);
    }

    // A required part that is missing leaves out what reads it, named once.
    std::array<bool, PartCount> reported{};
    for (const TransitionRow& row : kTransitions) {
        if ((row.needs & present) != row.needs || !states[row.from] || !states[row.to])
            continue;
        bool complete = true;
        for (const Condition& condition : row.conditions) {
            if (parts[condition.part] || condition.dropWhenAbsent)
                continue;
            complete = false;
            if (!reported[condition.part]) {
                reported[condition.part] = true;
                VRN_LOG(Warning,
                    "BirdStateMachine on \"%s\": no %s%s; the transitions that read it are left out", path,
                    kTypeNames[condition.part], condition.part == WingAnimator ? " on the child \"wingFront\"" : "");
            }
        }
        if (!complete)
            continue;
        PropertyTransition* transition = row.event ? new EventTransition(states[row.to], path, row.event)
                                                   : new PropertyTransition(states[row.to]);
        for (const Condition& condition : row.conditions) {
            Component* component = parts[condition.part];
            if (!component)
                continue;
            Node* node = component->owner;
            transition->addProperty(component->info->name, condition.property, condition.expected, node);
        }
        states[row.from]->addTransition(transition);
    }
}

} // namespace VarnelGames

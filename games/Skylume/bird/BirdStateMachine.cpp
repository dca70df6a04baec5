/*
 * Builds the bird's state machine from constant tables once the node tree stands. The parts table
 * names the components the conditions read, and the state rows give each state's parent and the
 * optional parts it needs. For each state, the transition rows give an event or conditions and a
 * target. The redirect rows let states play other states' animations. build looks the parts up,
 * turns the optional ones found into a bit mask, and lets StateTable build states and transitions
 * for that mask. It then applies the redirects the mask allows, and at level start idleAir becomes
 * the default state.
 */
#include "bird/BirdStateMachine.h"
#include "bird/BirdEvents.h"

#include "components/spatial/AnimationEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"

#include <vector>

namespace VarnelGames {

using namespace VRN;

// Registered under AnimationStateMachine and updated in the UPDATE_4 stage.
VRN_REGISTER_COMPONENT(BirdStateMachine, AnimationStateMachine, UPDATE_4)

void BirdStateMachine::describe(ComponentRows<BirdStateMachine>&) {}

namespace {

// The components the machine reads. The optional ones remove what needs
// them; a missing required one removes the transitions that read it.
enum BirdPart : unsigned {
    // Each value indexes kParts and the vector that build fills, so the order here and in kParts
    // must match.
    PilotPart,
    CollisionPart,
    FlightPart,
    FoldPart,
    WingPart, // the node animator of the descendant "wingFront"
    GrabberPart,
    DashPart,
    StunnablePart,
    BuoyancyPart,
    GrabablePart,
    CharacterPart,
    // Sizes kParts; its value is 11, so every part's bit fits an unsigned mask.
    PartCount,
};

// Parts from Grabber on are optional, and only they can be set in the present mask.
constexpr unsigned kFirstOptional = GrabberPart;

// Each entry is a component type name; the wing's entry also names the descendant node to search.
const StateTable::Part kParts[PartCount] = {
    {"Pilot"}, {"BirdCollision"}, {"BirdFlyingMovement"}, {"BirdFoldMovement"}, {"NodeAnimator", "wingFront"},
    {"Grabber"}, {"BirdDashMovement"}, {"Stunnable"}, {"Buoyancy"}, {"Grabable"}, {"PlayableCharacter"},
};

// For example, bit(BuoyancyPart) is 1 << 8 = 256.
constexpr unsigned bit(BirdPart part) { return 1u << part; }

// The states, by the names the rows use.
constexpr const char* alive = "alive";
// The machine looks states up by these strings; BirdFoldMovement compares its own nosedive and
// skygrab symbols against them.
constexpr const char* activeFlight = "activeFlight";
constexpr const char* fly = "fly";
constexpr const char* buildupFlap = "buildupFlap";
constexpr const char* doTheFlap = "doTheFlap";
constexpr const char* finishFlap = "finishFlap";
constexpr const char* nosedive = "nosedive";
constexpr const char* skydive = "skydive";
constexpr const char* dash = "dash";
constexpr const char* buildupDash = "buildupDash";
constexpr const char* stunned = "stunned";
constexpr const char* idleAir = "idleAir";
constexpr const char* idleGround = "idleGround";
constexpr const char* springLocked = "springLocked";
constexpr const char* burn = "burn";
constexpr const char* underWater = "underWater";
constexpr const char* waterflap = "waterflap";
constexpr const char* buildupWaterflap = "buildupWaterflap";
constexpr const char* waterDamage = "waterDamage";
constexpr const char* grab = "grab";
constexpr const char* skygrab = "skygrab";
constexpr const char* watergrab = "watergrab";
constexpr const char* bigFishGrabbing = "bigFishGrabbing";
constexpr const char* grabbed = "grabbed";
constexpr const char* grabbedGrab = "grabbedGrab";
// dead has no parent, so it sits outside alive; die, listed under alive, leads into it, and
// recover leads out of it to fly.
constexpr const char* dead = "dead";

// Parents before their children; the grab states announce themselves as
// "enterGrab"/"exitGrab".
const StateTable::StateRow kStates[] = {
    {alive, nullptr, nullptr, nullptr, 0},
    {activeFlight, alive, nullptr, nullptr, 0},
    {fly, activeFlight, nullptr, nullptr, 0},
    {buildupFlap, activeFlight, nullptr, nullptr, 0},
    {doTheFlap, activeFlight, nullptr, nullptr, 0},
    {finishFlap, activeFlight, nullptr, nullptr, 0},
    {nosedive, alive, nullptr, nullptr, 0},
    {skydive, alive, nullptr, nullptr, 0},
    {dash, alive, nullptr, nullptr, 0},
    {buildupDash, dash, nullptr, nullptr, 0},
    {stunned, alive, nullptr, nullptr, 0},
    {idleAir, alive, nullptr, nullptr, 0},
    {idleGround, alive, nullptr, nullptr, 0},
    {springLocked, alive, nullptr, nullptr, 0},
    {burn, alive, nullptr, nullptr, 0},
    {underWater, alive, nullptr, nullptr, bit(BuoyancyPart)},
    {waterflap, underWater, nullptr, nullptr, bit(BuoyancyPart)},
    {buildupWaterflap, underWater, nullptr, nullptr, bit(BuoyancyPart)},
    {waterDamage, underWater, nullptr, nullptr, bit(BuoyancyPart)},
    {grab, alive, nullptr, nullptr, bit(GrabberPart)},
    {skygrab, alive, BirdEvents::enterGrab, BirdEvents::exitGrab, bit(GrabberPart)},
    {watergrab, underWater, BirdEvents::enterGrab, BirdEvents::exitGrab, bit(BuoyancyPart) | bit(GrabberPart)},
    {bigFishGrabbing, underWater, nullptr, nullptr, bit(BuoyancyPart) | bit(GrabberPart)},
    {grabbed, alive, nullptr, nullptr, bit(GrabablePart)},
    {grabbedGrab, grabbed, BirdEvents::enterGrab, BirdEvents::exitGrab, bit(GrabablePart) | bit(GrabberPart)},
    {dead, nullptr, nullptr, nullptr, 0},
};

using Condition = StateTable::Condition;

// These are the needs masks of the transition rows, combined with | where a row reads several
// optional parts, e.g. kB | kG for the water grabs.
constexpr unsigned kG = bit(GrabberPart);
constexpr unsigned kB = bit(BuoyancyPart);
constexpr unsigned kS = bit(StunnablePart);
constexpr unsigned kA = bit(GrabablePart);
constexpr unsigned kD = bit(DashPart);
// kP guards only the two transitions into springLocked, so a bird without a PlayableCharacter
// never reaches springLocked from nosedive or idleGround.
constexpr unsigned kP = bit(CharacterPart);

// Each condition names a part, one of its properties and the value a transition expects; they come
// in pairs so rows can test either side.
const Condition grabbing{PilotPart, "isGrabbing", true};
const Condition notGrabbing{PilotPart, "isGrabbing", false};
const Condition flying{PilotPart, "isActivelyFlying", true};
const Condition notFlying{PilotPart, "isActivelyFlying", false};
const Condition folding{PilotPart, "isFolding", true};
const Condition notFolding{PilotPart, "isFolding", false};
const Condition dashing{PilotPart, "isDashing", true};
const Condition canDash{DashPart, "canDash", true};
const Condition hasTarget{GrabberPart, "hasTarget", true};
const Condition noTarget{GrabberPart, "hasTarget", false};
const Condition canDrag{GrabberPart, "canDragTarget", true};
const Condition cannotDrag{GrabberPart, "canDragTarget", false};
const Condition ground{CollisionPart, "hasGroundCollision", true};
const Condition noGround{CollisionPart, "hasGroundCollision", false};
const Condition hardHeaded{CollisionPart, "isHardHeaded", true};
const Condition notHardHeaded{CollisionPart, "isHardHeaded", false};
// A flap pressed while idling keeps activeFlight from falling back to idleAir. Once the pilot
// flies, it also sends buildupFlap, doTheFlap and finishFlap straight to fly.
const Condition idleAirFlap{FlightPart, "idleAirFlap", true};
const Condition noIdleAirFlap{FlightPart, "idleAirFlap", false};
// Read from BirdFoldMovement's setting, which its handler for the dead state clears.
const Condition aboveClouds{FoldPart, "isAboveClouds", true};
const Condition belowClouds{FoldPart, "isAboveClouds", false};
const Condition inWater{BuoyancyPart, "isInsideWater", true};
const Condition outOfWater{BuoyancyPart, "isInsideWater", false};
const Condition canFlap{BuoyancyPart, "canFlap", true};
const Condition isGrabbed{GrabablePart, "isGrabbed", true};
const Condition notGrabbed{GrabablePart, "isGrabbed", false};
// This differs from notGrabbed only by its fourth field. Its rows (stunned and dead to fly) leave
// kA out of their needs, so they are kept when the node has no Grabable.
const Condition notGrabbedIfGrabable{GrabablePart, "isGrabbed", false, true};
// build nulls WingPart when Buoyancy is missing, and every row reading this condition needs kB.
const Condition wingFinished{WingPart, "animationFinished", true};

// Every state's transitions in its order of evaluation.
const StateTable::TransitionRow kTransitions[] = {
    {{alive}, BirdEvents::die, {}, dead, 0},

    {{activeFlight}, nullptr, {notFlying, noIdleAirFlap}, idleAir, 0},
    {{activeFlight}, nullptr, {dashing, canDash}, buildupDash, kD},
    {{activeFlight}, nullptr, {folding}, nosedive, 0},
    {{activeFlight}, nullptr, {ground, hardHeaded}, idleGround, 0},
    {{activeFlight}, BirdEvents::buildupFlap, {}, buildupFlap, 0},
    {{activeFlight}, nullptr, {grabbing, noTarget}, grab, kG},
    {{activeFlight}, BirdEvents::killedByShard, {}, burn, 0},
    {{activeFlight}, nullptr, {inWater}, underWater, kB},
    {{activeFlight}, BirdEvents::stun, {}, stunned, kS},
    {{activeFlight}, nullptr, {isGrabbed}, grabbed, kA},

    {{fly}, nullptr, {aboveClouds}, skydive, 0},

    {{buildupFlap}, nullptr, {idleAirFlap, flying}, fly, 0},
    {{buildupFlap}, BirdEvents::buildupFlapFinished, {}, doTheFlap, 0},

    {{doTheFlap}, nullptr, {idleAirFlap, flying}, fly, 0},
    {{doTheFlap}, BirdEvents::doTheFlapFinished, {}, finishFlap, 0},
    {{doTheFlap}, nullptr, {aboveClouds}, skydive, 0},

    {{finishFlap}, BirdEvents::finishFlapFinished, {}, fly, 0},
    {{finishFlap}, nullptr, {idleAirFlap, flying}, fly, 0},
    {{finishFlap}, nullptr, {aboveClouds}, skydive, 0},

    {{nosedive}, nullptr, {ground}, springLocked, kP},
    {{nosedive}, nullptr, {notFlying, notFolding}, idleAir, 0},
    {{nosedive}, nullptr, {notFolding, flying}, fly, 0},
    {{nosedive}, nullptr, {grabbing, noTarget}, grab, kG},
    {{nosedive}, BirdEvents::killedByShard, {}, burn, 0},
    {{nosedive}, nullptr, {aboveClouds}, skydive, 0},
    {{nosedive}, nullptr, {inWater}, underWater, kB},
    {{nosedive}, BirdEvents::stun, {}, stunned, kS},
    {{nosedive}, nullptr, {isGrabbed}, grabbed, kA},

    {{skydive}, nullptr, {belowClouds}, fly, 0},
    {{skydive}, nullptr, {grabbing, noTarget}, skygrab, kG},
    {{skydive}, BirdEvents::killedByShard, {}, burn, 0},

    {{dash}, BirdEvents::dashFinished, {}, fly, kD},
    {{buildupDash}, BirdEvents::buildupDashFinished, {}, dash, kD},

    {{stunned}, BirdEvents::recover, {notGrabbedIfGrabable}, fly, kS},
    {{stunned}, BirdEvents::recover, {isGrabbed}, grabbed, kA},

    {{idleAir}, nullptr, {dashing, canDash}, buildupDash, kD},
    {{idleAir}, nullptr, {folding}, nosedive, 0},
    {{idleAir}, nullptr, {ground}, idleGround, 0},
    {{idleAir}, nullptr, {flying}, fly, 0},
    {{idleAir}, BirdEvents::buildupFlap, {}, buildupFlap, 0},
    {{idleAir}, nullptr, {grabbing, noTarget}, grab, kG},
    {{idleAir}, BirdEvents::killedByShard, {}, burn, 0},
    {{idleAir}, nullptr, {aboveClouds}, skydive, 0},
    {{idleAir}, nullptr, {inWater}, underWater, kB},
    {{idleAir}, BirdEvents::stun, {}, stunned, kS},
    {{idleAir}, nullptr, {isGrabbed}, grabbed, kA},

    {{idleGround}, nullptr, {folding}, springLocked, kP},
    {{idleGround}, nullptr, {noGround}, idleAir, 0},
    {{idleGround}, nullptr, {flying, notHardHeaded}, fly, 0},
    {{idleGround}, nullptr, {grabbing, noTarget}, grab, kG},
    {{idleGround}, BirdEvents::killedByShard, {}, burn, 0},
    {{idleGround}, BirdEvents::stun, {}, stunned, kS},
    {{idleGround}, nullptr, {isGrabbed}, grabbed, kA},

    {{springLocked}, nullptr, {noGround}, nosedive, 0},
    {{springLocked}, nullptr, {notFlying, notFolding}, idleGround, 0},
    {{springLocked}, nullptr, {notFolding, flying}, fly, 0},
    {{springLocked}, nullptr, {grabbing, noTarget}, grab, kG},
    {{springLocked}, BirdEvents::killedByShard, {}, burn, 0},

    {{burn}, BirdEvents::revive, {}, fly, 0},

    {{underWater}, nullptr, {outOfWater}, fly, kB},
    {{underWater}, nullptr, {grabbing, noTarget}, watergrab, kB | kG},
    {{underWater}, BirdEvents::killedByShard, {}, burn, kB},
    {{underWater}, BirdEvents::flapPressed, {canFlap}, buildupWaterflap, kB},
    {{underWater}, BirdEvents::stun, {}, waterDamage, kB},

    {{waterflap}, nullptr, {grabbing, noTarget}, watergrab, kB | kG},
    {{waterflap}, nullptr, {wingFinished}, underWater, kB},

    {{buildupWaterflap}, nullptr, {grabbing, noTarget}, watergrab, kB | kG},
    {{buildupWaterflap}, nullptr, {wingFinished}, waterflap, kB},

    {{waterDamage}, BirdEvents::recover, {}, underWater, kB},

    {{grab}, nullptr, {notGrabbing, notFlying}, idleAir, kG},
    {{grab}, nullptr, {grabbing, hasTarget, notFlying}, idleAir, kG},
    {{grab}, nullptr, {notGrabbing, flying}, fly, kG},
    {{grab}, nullptr, {grabbing, hasTarget, flying}, fly, kG},
    {{grab}, nullptr, {aboveClouds}, skydive, kG},
    {{grab}, nullptr, {inWater}, underWater, kB | kG},
    {{grab}, BirdEvents::stun, {}, stunned, kG | kS},
    {{grab}, nullptr, {isGrabbed}, grabbed, kA | kG},

    {{skygrab}, nullptr, {notGrabbing}, skydive, kG},
    {{skygrab}, nullptr, {grabbing, hasTarget}, skydive, kG},
    {{skygrab}, nullptr, {belowClouds}, skydive, kG},

    {{watergrab}, nullptr, {hasTarget, cannotDrag}, bigFishGrabbing, kB | kG},
    {{watergrab}, nullptr, {notGrabbing}, underWater, kB | kG},
    {{watergrab}, nullptr, {hasTarget, canDrag}, underWater, kB | kG},

    {{bigFishGrabbing}, nullptr, {notGrabbing}, underWater, kB | kG},
    {{bigFishGrabbing}, nullptr, {noTarget}, underWater, kB | kG},

    {{grabbed}, nullptr, {notGrabbed}, fly, kA},
    {{grabbed}, BirdEvents::stun, {}, stunned, kA | kS},
    {{grabbed}, nullptr, {grabbing, noTarget}, grabbedGrab, kA | kG},

    {{grabbedGrab}, nullptr, {notGrabbing}, grabbed, kA | kG},
    {{grabbedGrab}, nullptr, {grabbing, hasTarget}, grabbed, kA | kG},

    {{dead}, BirdEvents::recover, {notGrabbedIfGrabable}, fly, kS},
};

// An animation redirect, e.g. skydive playing nosedive's animation and dead playing stunned's. A
// keyed entry hands redirectAnimation the states named by plays, asIfFrom and key, while a default
// entry passes plays alone.
struct Redirect {
    const char* state;
    const char* key; // null: the default entry
    const char* plays;
    const char* asIfFrom; // null for a default entry
    unsigned needs;
};

// Entries of one state with the same key keep this order.
constexpr Redirect kRedirects[] = {
    {skydive, nullptr, nosedive, nullptr, 0},
    {underWater, nullptr, nosedive, nullptr, kB},
    {watergrab, nullptr, skygrab, nullptr, kB | kG},
    {grabbedGrab, nullptr, skygrab, nullptr, kA | kG},
    {dead, nullptr, stunned, nullptr, 0},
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

// Bundles the state, transition and part tables under the machine's name, formed at compile time.
constexpr StateTable::Table kTable = StateTable::table("BirdStateMachine", true, kStates, kTransitions, kParts);

} // namespace

// Parts are searched in the owner's tree, so build waits for INIT_TREE_BUILT; the default is set
// only if idleAir exists, which it does once build has run.
void BirdStateMachine::init(void* data, InitStage stage)
{
    AnimationStateMachine::init(data, stage);
    if (stage == INIT_TREE_BUILT && owner && stateMachine())
        build();
    else if (stage == INIT_LEVEL_STARTED && stateMachine() && stateMachine()->getState("idleAir"))
        stateMachine()->setDefaultState("idleAir");
}

// The base applies the def without initialising; the INIT_DEF_APPLIED stage then runs through this
// class's init, with null data.
void BirdStateMachine::fromDef(const Component::Def* def, bool callInit)
{
    AnimationStateMachine::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

// Forwards to the base; this class adds nothing per tick.
void BirdStateMachine::update(UpdateStage stage)
{
    AnimationStateMachine::update(stage);
}

void BirdStateMachine::build()
{
    StateMachine* machine = stateMachine();
    // Built once the tree stands; a second stage 2 builds afresh.
    machine->clearStates();
    // State changes are announced on the owner's stateChanged event, looked up by its path.
    machine->stateChangedEvent = Singleton<EventManager>::instance()->getEvent(owner->pathName(), AnimationEvents::stateChanged);
    // The tables get an empty path when the owner has none.
    const char* path = owner->pathName() ? owner->pathName() : "";

    // Holds one slot per BirdPart, null where the node lacks that component.
    std::vector<Component*> parts = StateTable::findParts(kTable, owner);
    // The wing's animator is read under water only.
    if (!parts[BuoyancyPart])
        parts[WingPart] = nullptr;
    // Example: a node whose optional parts are Grabber and Buoyancy gives present = 32 | 256 =
    // 288. The water and grab states are then built, but grabbed and grabbedGrab, which need kA,
    // are not.
    unsigned present = 0;
    for (unsigned part = kFirstOptional; part < PartCount; ++part)
        if (parts[part])
            present |= 1u << part;

    StateTable::build(*machine, kTable, path, parts.data(), present);

    // nosedive has two entries keyed on idleAir (playing fly, then nosedive as if from
    // activeFlight), and they are applied in table order.
    for (const Redirect& entry : kRedirects) {
        // Entries whose parts are missing are skipped, e.g. fly's grab-keyed entry when there is
        // no Grabber.
        if ((entry.needs & present) != entry.needs)
            continue;
        auto* state = static_cast<AnimationState*>(machine->getState(entry.state));
        // A state that the table did not build, because its own needs failed, is skipped as well.
        if (!state)
            continue;
        auto* plays = machine->getState(entry.plays);
        if (!entry.key)
            state->redirectAnimation(plays, nullptr, nullptr);
        else
            state->redirectAnimation(plays, machine->getState(entry.asIfFrom), machine->getState(entry.key));
    }
}

} // namespace VarnelGames

/*
 * Builds the ground creatures' animation graph in code from constant tables. State rows name each
 * state with its enter and exit events, part rows name the components to find on the owner, and
 * transition rows move between states when the listed properties of those parts reach the given
 * values. The machine is cleared and rebuilt when the tree is built, and when the level starts
 * "fall" becomes the default state if the machine has it. Update adds nothing to the base.
 */
#include "creatures/mammal/MammalStateMachine.h"
#include "creatures/CreatureEvents.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/stateMachine/StateMachine.h"
#include "core/stateMachine/StateTable.h"

#include <vector>

namespace VarnelGames {

using namespace VRN;

// Registered in update stage 4 under the animation state machine, so the base's update runs the
// transitions there.
VRN_REGISTER_COMPONENT(MammalStateMachine, AnimationStateMachine, UPDATE_4)

void MammalStateMachine::describe(ComponentRows<MammalStateMachine>&) {}

// Named: a unity batch joins this file with the bird's machine.
namespace mammalstates {

// These strings name the states both in the tables and in run-time lookups, such as the "fall"
// that init looks up.
constexpr const char* liedown = "liedown";
constexpr const char* standup = "standup";
constexpr const char* lie = "lie";
constexpr const char* idle = "idle";
constexpr const char* walk = "walk";
constexpr const char* run = "run";
constexpr const char* buildupJump = "buildupJump";
constexpr const char* buildupRam = "buildupRam";
constexpr const char* jump = "jump";
constexpr const char* fall = "fall";
constexpr const char* sit = "sit";
constexpr const char* sitdown = "sitdown";
constexpr const char* situp = "situp";

// Those without an exit event announce their entry only.
const StateTable::StateRow kStates[] = {
    {liedown, nullptr, CreatureEvents::enterLiedown, "exitLiedown"},
    {standup, nullptr, "enterStandup", CreatureEvents::exitStandup},
    {lie, nullptr, "enterLie", "exitLie"},
    {idle, nullptr, "enterIdle", ""},
    {walk, nullptr, "enterWalk", ""},
    {run, nullptr, "enterRun", ""},
    {buildupJump, nullptr, "enterBuildupJump", ""},
    {buildupRam, nullptr, "enterBuildupRam", ""},
    {jump, nullptr, CreatureEvents::enterJump, ""},
    {fall, nullptr, CreatureEvents::enterFall, ""},
    {sit, nullptr, "enterSit", "exitSit"},
    {sitdown, nullptr, CreatureEvents::enterSitdown, "exitSitdown"},
    {situp, nullptr, "enterSitup", CreatureEvents::exitSitup},
};

// The enum values index kParts and the vector that findParts returns, and each condition names its
// part by one of them, so a new part needs an enum entry before PartCount and a row in kParts in
// the same place.
enum Part : unsigned { Pilot, Movement, Body, BodyAnimator, PartCount };

// The body's animator is found on a descendant "body".
const StateTable::Part kParts[PartCount] = {
    {"MammalPilot"}, {"MammalMovement"}, {"Box2dBody"}, {"NodeAnimator", "body"},
};

using Condition = StateTable::Condition;

// Shared by the one-shot states standup, situp, liedown and sitdown, which leave when the body's
// animation ends, and it is one of three conditions for buildupJump to reach jump.
const Condition animationDone{BodyAnimator, "animationFinished", true};

// One transition object may serve several states, tested in the order the
// states receive it; together the rows give each state its order.
const StateTable::TransitionRow kTransitions[] = {
    {{sit}, nullptr, {{Pilot, "isSitting", false}}, situp},
    {{idle}, nullptr, {{Pilot, "isSitting", true}}, sitdown},
    {{lie}, nullptr, {{Pilot, "isLying", false}}, standup},
    {{idle}, nullptr, {{Pilot, "isLying", true}}, liedown},
    {{walk}, nullptr, {{Pilot, "isWalking", false}}, idle},
    {{fall}, nullptr, {{Movement, "touchesGround", true}}, idle},
    {{standup}, nullptr, {animationDone}, idle},
    {{buildupJump}, nullptr, {{Pilot, "isDucking", false}}, idle},
    {{situp}, nullptr, {animationDone}, idle},
    {{buildupRam}, nullptr, {{Pilot, "isRamming", false}}, idle},
    {{liedown}, nullptr, {animationDone}, lie},
    {{sitdown}, nullptr, {animationDone}, sit},
    {{idle}, nullptr, {{Pilot, "isWalking", true}}, walk},
    {{run}, nullptr, {{Movement, "hasRunSpeed", false}}, walk},
    {{walk, buildupRam}, nullptr, {{Movement, "hasRunSpeed", true}}, run},
    {{idle, walk, run}, nullptr, {{Pilot, "isDucking", true}}, buildupJump},
    {{idle, walk, run}, nullptr, {{Pilot, "isRamming", true}}, buildupRam},
    {{buildupJump}, nullptr, {animationDone, {Pilot, "isJumping", true}, {Movement, "touchesGround", true}}, jump},
    {{jump}, nullptr, {{Body, "isFalling", true}}, fall},
    {{idle, walk, run, buildupJump}, nullptr, {{Movement, "touchesGround", false}}, fall},
};

// Bundles the name, state rows, transition rows and parts into one constant table, which build
// reads at every rebuild.
constexpr StateTable::Table kTable = StateTable::table("MammalStateMachine", true, kStates, kTransitions, kParts);

} // namespace mammalstates

void MammalStateMachine::init(void* data, InitStage stage)
{
    AnimationStateMachine::init(data, stage);
    // Building needs both an owner, whose parts are searched, and a machine from the base.
    // Otherwise nothing is built and the default state stays as the base left it.
    if (stage == INIT_TREE_BUILT && owner && stateMachine())
        build();
    else if (stage == INIT_LEVEL_STARTED && stateMachine() && stateMachine()->getState("fall"))
        stateMachine()->setDefaultState("fall");
}

void MammalStateMachine::fromDef(const Component::Def* def, bool callInit)
{
    // Same pattern as the pilot: the base applies the Def without init, and the def-applied stage
    // runs here once if requested.
    AnimationStateMachine::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void MammalStateMachine::update(UpdateStage stage)
{
    // Only the base update runs: all sequencing comes from the tables built in build.
    AnimationStateMachine::update(stage);
}

void MammalStateMachine::build()
{
    StateMachine* machine = stateMachine();
    // Built once the tree stands; a second stage 2 builds afresh.
    machine->clearStates();
    // A node without a path name still builds, with an empty path in place of a null one.
    const char* path = owner->pathName() ? owner->pathName() : "";
    // The parts are looked up by component name on the owner, and the body's animator on its
    // descendant "body". They come back in the order of the Part enum, which the conditions index
    // by position.
    const std::vector<Component*> parts = StateTable::findParts(mammalstates::kTable, owner);
    StateTable::build(*machine, mammalstates::kTable, path, parts.data(), ~0u);
}

} // namespace VarnelGames

#include "creatures/Elder.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/stateMachine/State.h"
#include "core/stateMachine/StateMachine.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Elder, AnimationStateMachine, UPDATE_4)

void Elder::describe(ComponentRows<Elder>&) {}

void Elder::init(void* data, InitStage stage)
{
    AnimationStateMachine::init(data, stage);
    if (stage == INIT_TREE_BUILT && owner && stateMachine())
        build();
    else if (stage == INIT_LEVEL_STARTED && stateMachine() && stateMachine()->getState("sleep"))
        stateMachine()->setDefaultState("sleep");
}

void Elder::fromDef(const Component::Def* def, bool callInit)
{
    AnimationStateMachine::fromDef(def, false);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void Elder::update(UpdateStage stage)
{
    AnimationStateMachine::update(stage);
}

void Elder::build()
{
    static const char* const kStates[][2] = {
        {"idle", "enterIdle"}, {"look", "enterLook"}, {"sleep", "enterSleep"}, {"wakeUp", "enterWakeUp"}};
    StateMachine* machine = stateMachine();
    const char* path = owner->pathName() ? owner->pathName() : "";
    for (const auto& row : kStates) {
        if (machine->getState(row[0]))
            continue;
        auto* state = new VRN::State(row[0], false, path);
        state->setEnterEvent(path, row[1]);
        if (!machine->registerState(state))
            delete state;
    }
}

} // namespace VarnelGames

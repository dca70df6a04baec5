#pragma once
// The bird's behaviour: 26 hierarchical states built in code, moved once per
// tick by the pilot's intent, the bird's other components and node events.
// It moves nothing itself; every state announces "enter<State>" and
// "exit<State>" on the node, and the movement, collision, animation and
// gameplay components act on those.
#include "components/spatial/AnimationStateMachine.h"

namespace VarnelGames {

class BirdStateMachine : public VRN::AnimationStateMachine {
    VRN_COMPONENT(BirdStateMachine)
public:
    struct Def : VRN::AnimationStateMachine::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void fromDef(const VRN::Component::Def* def, bool callInit) override;
    void update(VRN::UpdateStage stage) override;

private:
    void build();
};

} // namespace VarnelGames

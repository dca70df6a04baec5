#pragma once
// The animation states of every ground creature, built in code: standing,
// walking, running, crouching, jumping, falling, lying and sitting, moved by
// the mammal pilot, the mammal movement, the body and the animator of the
// "body" child. It decides nothing beyond sequencing them.
#include "components/spatial/AnimationStateMachine.h"

namespace VarnelGames {

class MammalStateMachine : public VRN::AnimationStateMachine {
    VRN_COMPONENT(MammalStateMachine)
public:
    struct Def : VRN::AnimationStateMachine::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void fromDef(const VRN::Component::Def* def, bool callInit) override;
    void update(VRN::UpdateStage stage) override;

private:
    void build();
};

} // namespace VarnelGames

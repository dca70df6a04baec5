#pragma once
// An old creature that mostly rests: four states (idle, look, sleep, wakeUp)
// built in code, without transitions; level logic names the state. It starts
// asleep. Each state announces its entry only.
#include "components/spatial/AnimationStateMachine.h"

namespace VarnelGames {

class Elder : public VRN::AnimationStateMachine {
    VRN_COMPONENT(Elder)
public:
    struct Def : VRN::AnimationStateMachine::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void fromDef(const VRN::Component::Def* def, bool callInit) override;
    void update(VRN::UpdateStage stage) override;

private:
    void build();
};

} // namespace VarnelGames

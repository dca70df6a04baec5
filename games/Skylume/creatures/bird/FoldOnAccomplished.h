#pragma once
// Holds a creature in its nose-dive posture for as long as its brain is in
// accomplished: the brain's enter and exit become the bird's "enterNosedive"
// and "exitNosedive", which the fold movement and the animator hear.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

namespace VarnelGames {

class FoldOnAccomplished : public VRN::Component {
    VRN_COMPONENT(FoldOnAccomplished)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage) {}

    void enterAccomplished(void*);
    void exitAccomplished(void*);

private:
    VRN::EventHandle m_enterNosedive;
    VRN::EventHandle m_exitNosedive;
};

} // namespace VarnelGames

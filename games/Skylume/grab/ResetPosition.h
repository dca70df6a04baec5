#pragma once
// Puts its grabbable object back where the level placed it "timeout"
// seconds after it was dropped, unless it is grabbed again before.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class ResetPosition : public VRN::Component {
    VRN_COMPONENT(ResetPosition)
public:
    struct Settings {
        float timeout = 10.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // Handlers of the own node's "onAttach" and "onDetach".
    void onAttach(void* holder);
    void onDetach(void* holder);
    // The holder lets go and the object goes back to its start.
    void reset();
    void resetNow(void*) { reset(); }
    // Seconds until the pending reset; the timeout while none is pending.
    float timeLeft() const;
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    glm::vec2 m_startPosition{0.0f, 0.0f};
    VRN::PoolHandle m_resetTask = 0;
    VRN::PoolHandle m_holder = 0;
};

} // namespace VarnelGames

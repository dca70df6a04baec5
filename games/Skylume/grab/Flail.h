#pragma once
// The flail: it hangs at a random hook (a node with a FlailHook) when a round
// starts, sticks to a bird through its AttachOnCollision, is taken away
// "keepDuration" seconds after the last attachment and hangs up again at
// another hook after a wait drawn from "waitDurationInterval".
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

// Marks a hook node (with a physics body) the flail may hang from.
class FlailHook : public VRN::Component {
    VRN_COMPONENT(FlailHook)
public:
    struct Def : VRN::Component::Def {};
};

class FlailController : public VRN::Component {
    VRN_COMPONENT(FlailController)
public:
    struct Settings {
        float keepDuration = 10.0f;
        glm::vec2 waitDurationInterval{5.0f, 10.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void roundStarts(void*) { hangUp(); }
    // Hangs the flail at a hook other than the last one (when there are two).
    void hangUp();
    // (Re)starts the countdown to its taking away.
    void onAttach(void*);
    // Lets go of the holder, hides the flail and schedules the next hang-up.
    void disable();

    VRN::Node* lastHook() const;
    bool usable() const { return m_usable; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    VRN::PoolHandle m_lastHook = 0;
    VRN::PoolHandle m_disableTask = 0;
    VRN::PoolHandle m_hangUpTask = 0;
    bool m_usable = false;
    bool m_toldNoHooks = false;
};

} // namespace VarnelGames

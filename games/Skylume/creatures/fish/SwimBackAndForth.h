#pragma once
// Steers a pilot-driven fish while it roams: mostly horizontal with a slight
// slope back toward its buoyancy depth, turned around after a random pause,
// at obstacles and whenever its motor reports it left its band.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

class b2Contact;

namespace VarnelGames {

class SwimBackAndForth : public VRN::Component {
    VRN_COMPONENT(SwimBackAndForth)
public:
    struct Settings {
        glm::vec2 turnAroundPause{3.0f, 5.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void turnAround();
    void enterRoutine(void*);
    void exitRoutine(void*);
    void onForceTurnAround(void*);
    void onCollision(void* contact);

    float lastTurnTime() const { return m_lastTurnTime; }
    VRN::PoolHandle turnAroundTask() const { return m_turnAroundTask; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    float m_lastTurnTime = 0.0f;
    VRN::PoolHandle m_turnAroundTask = 0;
    bool m_hasTask = false;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_pilot = 0;
    VRN::PoolHandle m_buoyancy = 0;
    VRN::PoolHandle m_brain = 0;
    bool m_ready = false;
    bool m_hasPilot = false;
    const char* m_grabberType = nullptr;
    // "onSwimTurnAround", resolved once: turns come every few seconds per fish.
    VRN::EventHandle m_onTurnAround;
};

} // namespace VarnelGames

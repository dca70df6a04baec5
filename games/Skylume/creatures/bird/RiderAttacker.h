#pragma once
// Turns a creature bird that flies with the player bird's machinery into an
// attacker of "hoopoe": in alarm it chases the hoopoe and, whenever the
// chase reaches it, dashes straight at it, then waits a random pause before
// the next dash. The chase lets go of the pilot during the dash's build-up
// and resumes when the dash ends; in routine it stands down.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Node;
}

namespace VarnelGames {

class BirdStateMachine;
class CatchTarget;
class CreatureBrain;
class Pilot;

class RiderAttacker : public VRN::Component {
    VRN_COMPONENT(RiderAttacker)
public:
    struct Settings {
        glm::vec2 dashPauseRange{1.0f, 1.5f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    void setCanDash(bool can) { m_canDash = can; }
    bool canDash() const { return m_canDash; }
    VRN::PoolHandle canDashTask() const { return m_canDashTask; }

    void enterAlarm(void*);
    void enterRoutine(void*);
    void enterBuildupDash(void*);
    void exitDash(void*);
    const Settings& settings() const { return m_settings; }

private:
    VRN::Node* hoopoe() const;
    bool ready() const { return m_brain != nullptr; }

    Settings m_settings;
    bool m_canDash = true;
    VRN::PoolHandle m_canDashTask = 0;
    bool m_hasTask = false;
    VRN::PoolHandle m_hoopoe = 0;
    bool m_hasHoopoe = false;
    CreatureBrain* m_brain = nullptr;
    CatchTarget* m_catchTarget = nullptr;
    BirdStateMachine* m_birdStateMachine = nullptr;
    Pilot* m_pilot = nullptr;
    const char* m_dashSymbol = nullptr;
    const char* m_routineSymbol = nullptr;
};

} // namespace VarnelGames

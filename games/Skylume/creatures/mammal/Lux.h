#pragma once
// A lurking ground hunter: it sleeps at its home, a node with a trigger;
// fish or a player in that volume wake it, it stalks, crouches, jumps at the
// prey when it is close above at a fitting angle, seizes it with its
// grabber and bites it every so often, each bite stunning the prey. With
// nothing left to hunt it walks home and lies down. It steers only through
// its mammal pilot and adds "eating" and its child "biting" to the mammal
// state machine.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class Lux : public VRN::Component {
    VRN_COMPONENT(Lux)
public:
    struct Settings {
        // The name first: the record's padding before a pointer would
        // read as a field no property reaches.
        const char* home = nullptr;
        float duckDistance = 20.0f;
        float jumpDistance = 13.0f;
        float homeDistance = 10.0f;
        glm::vec2 jumpAngleRestriction{20.0f, 80.0f};
        float changePositionDelay = 3.0f;
        float standupDelay = 1.0f;
        float liedownDelay = 5.0f;
        float biteDuration = 1.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    bool canHunt() const { return !m_targets.empty(); }
    bool canEat() const;
    const char* home() const { return m_settings.home; }
    void setHome(const char* name);

    void updateTargets();
    // The first live candidate, dropping the others on the way; null when
    // none is left.
    VRN::Node* getTarget();
    void scheduleLying();
    void lie();
    void standup();
    void changePosition() { m_changingPosition = true; }
    bool changingPosition() const { return m_changingPosition; }

    void onEnterRoutine(void*) {}
    void onEnterAlarm(void*);
    void onExitAlarm(void*);
    void onEnterJumping(void*) {}
    void onExitJumping(void*);
    void onEnterEating(void*);
    void onExitEating(void*);
    void onEnterSleep(void*);
    void onExitSleep(void*);
    void onEnterBiting(void*) {}
    void onExitBiting(void* enteredState);
    void onTargetGrabbed(void*);
    void onTargetReleased(void*) {}
    void onEnterTrigger(void*);
    void onExitTrigger(void*);


    // The candidates as node handles: a fish may go while it is listed.
    const std::vector<VRN::PoolHandle>& targets() const { return m_targets; }
    VRN::Node* target() const;
    VRN::Node* homeNode() const;
    VRN::PoolHandle changePositionTask() const { return m_changePositionTask; }
    VRN::PoolHandle lieTask() const { return m_lieTask; }
    VRN::PoolHandle standupTask() const { return m_standupTask; }
    VRN::PoolHandle biteTask() const { return m_biteTask; }
    const Settings& settings() const { return m_settings; }

private:
    void raiseBite();
    bool ready() const { return m_ready; }

    Settings m_settings;
    bool m_ready = false;
    bool m_changingPosition = false;
    VRN::PoolHandle m_pilot = 0;
    VRN::PoolHandle m_movement = 0;
    VRN::PoolHandle m_stateMachine = 0;
    VRN::PoolHandle m_grabber = 0;
    VRN::PoolHandle m_brain = 0;
    VRN::PoolHandle m_animationController = 0;
    VRN::PoolHandle m_body = 0;
    std::vector<VRN::PoolHandle> m_targets;
    // Kept between rebuilds: the trigger's answer allocates once.
    std::vector<VRN::Node*> m_inside;
    VRN::PoolHandle m_target = 0;
    VRN::PoolHandle m_changePositionTask = 0;
    VRN::PoolHandle m_standupTask = 0;
    VRN::PoolHandle m_lieTask = 0;
    VRN::PoolHandle m_biteTask = 0;
    VRN::EventHandle m_bite;
    VRN::PoolHandle m_homeNode = 0;
    const char* m_alarmName = nullptr;
    const char* m_routineName = nullptr;
    const char* m_accomplishedName = nullptr;
    const char* m_buildupJumpName = nullptr;
    const char* m_jumpName = nullptr;
    const char* m_fallName = nullptr;
    const char* m_eatingName = nullptr;
};

} // namespace VarnelGames

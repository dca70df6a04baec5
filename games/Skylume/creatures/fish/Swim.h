#pragma once
// The whole behaviour of a self-steering fish: fin strokes along its own
// direction while it roams, turning at random and at obstacles; a steady
// dive when grabbed, zig-zagging up from the bottom each time it hits it,
// and a steady rise back to its depth when let go. Plugs "inAir", "zigZag"
// and "zigZagUp" into the brain and switches the turning toward the
// velocity on and off.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "core/actions/ActionManager.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {
class Box2dBody;
namespace Actions {
class ApplyAcceleration;
}
} // namespace VRN

namespace VarnelGames {

class CreatureBrain;

class Swim : public VRN::Component {
    VRN_COMPONENT(Swim)
public:
    struct Settings {
        float diveSpeed = 500.0f;
        glm::vec2 turnAroundPause{3.0f, 5.0f};
        float finImpulse = 100.0f;
        glm::vec2 finDuration{0.05f, 0.2f};
        glm::vec2 finPause{0.2f, 0.8f};
        float interpolationFactor = 0.01f;
        glm::vec2 zigZagYRange{0.2f, 0.5f};
        glm::vec2 zigZagTurnAroundPause{1.0f, 3.0f};
        float zigZagFinImpulse = 3000.0f;
        glm::vec2 zigZagFinPause{0.1f, 0.2f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    void enterRoutine(void*);
    void enterAlarm(void*);
    void enterAccomplished(void*);
    void enterZigZag(void*);
    void enterZigZagUp(void*);
    void enterInAir(void*);
    void onCollision(void* contact);
    void onFin(void*);

    void turnAround();
    void fin();
    void cancelSwimming();
    void orientToVelocity(bool on);
    bool hitGround() const { return m_hasHitGround; }

    // The heading the strokes and the dive push along, and the one the dive
    // turns it toward.
    glm::vec2 direction() const { return m_direction; }
    glm::vec2 targetDirection() const { return m_targetDirection; }
    float lastTurnTime() const { return m_lastTurnTime; }
    VRN::PoolHandle turnAroundTask() const { return m_turnAroundTask; }
    VRN::PoolHandle finEventTask() const { return m_finEventTask; }
    const VRN::ActionHandle& finAction() const { return m_finAction; }
    const Settings& settings() const { return m_settings; }

private:
    VRN::Box2dBody* body() const;
    CreatureBrain* brain() const;
    bool inState(const char* nameSymbol) const;
    void raiseFin();
    void dropStrokes();

    Settings m_settings;
    glm::vec2 m_direction{1.0f, 0.0f};
    glm::vec2 m_targetDirection{1.0f, 0.0f};
    bool m_hasHitGround = false;
    float m_lastTurnTime = 0.0f;
    const char* m_zigZagStateName = nullptr;
    const char* m_zigZagUpStateName = nullptr;
    const char* m_grabberType = nullptr;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_brain = 0;
    float m_savedLinearDamping = 0.0f;
    VRN::PoolHandle m_buoyancy = 0;
    VRN::PoolHandle m_orienter = 0;
    bool m_hasOrienter = false;
    bool m_ready = false;
    VRN::PoolHandle m_turnAroundTask = 0;
    VRN::PoolHandle m_finEventTask = 0;
    VRN::ActionHandle m_finAction;
    // The strokes this fish keeps and hands over again, one for each stroke
    // under way at once (a turn strokes while the last one still runs).
    std::vector<VRN::Actions::ApplyAcceleration*> m_strokes;
    // The strokes made at load; more are made only when all of them push.
    static constexpr float MaxStrokesAhead = 8.0f;
    void makeStrokes();
    VRN::ActionHandle m_upright;
    VRN::EventHandle m_onFin;
};

} // namespace VarnelGames

#pragma once
// Makes a flying creature snatch a named grabable node once its brain raises
// the alarm: after a start delay CatchTarget aims at it, and once within
// grab reach the pilot's grab intent is pressed. Holding the target takes
// the brain to accomplished; losing it takes it back to alarm.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class Grabable;

class TargetGrabber : public VRN::Component {
    VRN_COMPONENT(TargetGrabber)
public:
    struct Def : VRN::Component::Def {
        float waitingDistance = 10.0f;
        const char* targetNodeName = nullptr;
        bool grabIntruder = false;
        glm::vec2 startDelayRange{0.0f, 0.0f};
        bool aggressive = false;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    bool hasTarget() const;
    bool isChasing() const { return m_chaseRunning; }
    const char* targetNodeName() const { return m_targetNodeName; }
    // Resolves the node and its grabable at once; a running chase goes on.
    void setTargetNodeName(const char* name);

    void startChasing();
    void stopChasing();
    void enterAlarm(void*);
    void exitAlarm(void*);
    void enterRoutine(void*);
    void enterAccomplished(void*);
    void onTargetAttach(void* holder);
    void onTargetDetach(void* formerHolder);

    float waitingDistance = 10.0f;
    bool grabIntruder = false;
    bool aggressive = false;
    glm::vec2 startDelayRange{0.0f, 0.0f};

    VRN::PoolHandle startChaseTask() const { return m_startChaseTask; }

private:
    Grabable* targetGrabable() const;
    void connectTarget(bool on);

    const char* m_targetNodeName = nullptr;
    // By handle: the target may go while named.
    VRN::PoolHandle m_targetGrabable = 0;
    bool m_hasTargetGrabable = false;
    bool m_chaseRunning = false;
    bool m_ready = false;
    const char* m_alarmName = nullptr;
    VRN::PoolHandle m_startChaseTask = 0;
    VRN::PoolHandle m_catchTarget = 0;
    VRN::PoolHandle m_flyToPosition = 0;
    VRN::PoolHandle m_brain = 0;
    VRN::PoolHandle m_pilot = 0;
};

} // namespace VarnelGames

#pragma once
// Makes an alarmed flying creature snatch a carriable object (or its
// housing's first visitor): after a start delay it names the target to the
// node's CatchTarget, presses grab when the target is within reach, and
// moves the brain to accomplished while it holds it. A creature that is
// not aggressive hovers at a waiting distance while another holds the
// target. (The flight factors while alarmed are left out here.)
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Node;
}

namespace VarnelGames {

class CatchTarget;
class CreatureBrain;
class FlyToPosition;
class Grabable;
class Pilot;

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

    // Resolves the node and its Grabable at once; a running chase keeps its
    // connections and aim.
    void setTargetNodeName(const char* name);
    const char* targetNodeName() const { return m_targetNodeName; }
    bool hasTarget() const;
    bool isChasing() const { return m_chaseRunning; }
    void startChasing();
    void stopChasing();

    void enterAlarm(void*);
    void exitAlarm(void*);
    void enterRoutine(void*);
    void enterAccomplished(void*);
    void onTargetAttach(void* holder);
    void onTargetDetach(void* formerHolder);

    float m_waitingDistance = 10.0f;
    const char* m_targetNodeName = nullptr;
    bool m_grabIntruder = false;
    bool m_aggressive = false;
    glm::vec2 m_startDelayRange{0.0f, 0.0f};

private:
    Grabable* targetGrabable() const;
    VRN::Node* targetHolder() const;
    void restoreDistances();

    CatchTarget* m_catchTarget = nullptr;
    FlyToPosition* m_flyToPosition = nullptr;
    CreatureBrain* m_brain = nullptr;
    Pilot* m_pilot = nullptr;
    VRN::PoolHandle m_targetNode = 0;
    bool m_hasTargetNode = false;
    VRN::PoolHandle m_startChaseTask = 0;
    bool m_hasTask = false;
    bool m_chaseRunning = false;
    const char* m_alarmSymbol = nullptr;
};

} // namespace VarnelGames

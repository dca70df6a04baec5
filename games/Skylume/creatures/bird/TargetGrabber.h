#pragma once
// Makes a flying creature snatch a carriable object, or the intruder of its
// housing, once its brain raises the alarm. It coordinates the node's other
// parts: CatchTarget aims, FlyToPosition's distances decide whether it
// charges or hovers, the pilot's grab intent makes the bird's grabber take
// hold. The brain goes from alarm to accomplished while this creature holds
// the target, and back when it no longer does. A creature that is not
// aggressive keeps its distance from another holder and charges once the
// holder lets go.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Node;
}

namespace VarnelGames {

class BirdFlyingMovement;
class CatchTarget;
class CreatureBrain;
class FlyToPosition;
class Grabable;
class Pilot;

class TargetGrabber : public VRN::Component {
    VRN_COMPONENT(TargetGrabber)
public:
    struct Settings {
        // The name first: the record's padding before a pointer would
        // read as a field no property reaches.
        const char* targetNodeName = nullptr;
        float waitingDistance = 10.0f;
        bool grabIntruder = false;
        glm::vec2 startDelayRange{0.0f, 0.0f};
        bool aggressive = false;
        float alarmedMaxVelocityFactor = 1.0f;
        float alarmedImpulseFactor = 1.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // The grab decision, while a chase runs.
    void update(VRN::UpdateStage stage);

    bool hasTarget() const;
    bool isChasing() const { return m_chaseRunning; }
    const char* targetNodeName() const { return m_settings.targetNodeName; }
    // Resolves the node and its Grabable at once; a running chase keeps its
    // connections and CatchTarget's target.
    void setTargetNodeName(const char* name);
    // The target's Grabable, null when the name resolves to none (or its
    // node is gone).
    Grabable* targetGrabable() const;

    void startChasing();
    void stopChasing();

    void enterAlarm(void*);
    void exitAlarm(void*);
    void enterRoutine(void*);
    void enterAccomplished(void*);
    void onTargetAttach(void* holder);
    void onTargetDetach(void* formerHolder);
    const Settings& settings() const { return m_settings; }

private:
    void restoreDistances();
    void scaleFlight();
    void restoreFlight();
    void connectTarget(bool on);
    VRN::Node* targetNode() const;

    Settings m_settings;
    CatchTarget* m_catchTarget = nullptr;
    FlyToPosition* m_flyToPosition = nullptr;
    CreatureBrain* m_brain = nullptr;
    Pilot* m_pilot = nullptr;
    BirdFlyingMovement* m_flyingMovement = nullptr;
    // By handle: the target may be destroyed while it is chased.
    VRN::PoolHandle m_targetNode = 0;
    bool m_hasTargetNode = false;
    // The name whose events the target handlers joined.
    const char* m_connectedTarget = nullptr;
    VRN::PoolHandle m_startChaseTask = 0;
    bool m_chaseRunning = false;
    // The flight values before the alarm scaled them, restored when it ends.
    bool m_flightScaled = false;
    float m_savedImpulse = 0.0f;
    float m_savedMaxVelocity = 0.0f;
    float m_savedMaxGlideVelocity = 0.0f;
    const char* m_alarmSymbol = nullptr;
};

} // namespace VarnelGames

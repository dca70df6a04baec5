#pragma once
// Takes hold of the nearest grabbable object inside its trigger
// "grabberTrigger" and holds it on its revolute joints ("grabberJoint") at
// their "grabAnchor" children. A bird's grabber searches between its
// state machine's "enterGrab" and "exitGrab" and lets go on "onGrabReleased"
// or "enterStunned"; a static one-time grabber (a beacon's stone) holds from
// the start and stops after its first release. A grabber that holds
// something does not search until it lets go. Joints made or destroyed
// during the world step take effect after it.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class Box2dBody;
class Box2dRevoluteJoint;
class Trigger;
class Node;
}

namespace VarnelGames {

class Grabable;

class Grabber : public VRN::Component {
    VRN_COMPONENT(Grabber)
public:
    struct Settings {
        float expansionTime = 1.0f;
        float dropImpactForce = 100.0f;
        int32_t maxGrabbed = -1;
        int32_t curGrabbed = 0;
        std::vector<const char*> grabJointNodes;
        bool staticOneTimeGrabber = false;
        bool canGrab = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Switching on is ignored while the grab radius is 0; the trigger
    // follows the component.
    void setActive(bool active) override;
    // Grows the grab radius and takes the nearest object in reach.
    void update(VRN::UpdateStage stage);

    // Attaches the target: `grabPoint` is a world point when pointIsGlobal,
    // else a point in the target's joint-node body frame.
    void grabTarget(Grabable* target, glm::vec2 grabPoint, bool pointIsGlobal);
    void releaseTarget(void* = nullptr);
    void releaseTargetCallback() { releaseTarget(); }
    void onGrabButtonReleased(void*) { releaseTarget(); }

    void startGrabbing();
    void stopGrabbing();
    void enterGrab(void*) { startGrabbing(); }
    void exitGrab(void*) { stopGrabbing(); }

    bool hasTarget() const { return m_hasTarget; }
    bool hasBeacon() const { return false; }
    // True once anything was grabbed, unless the object held (or last held)
    // is a fish that dives when grabbed: that one drags the bird instead.
    bool canDragTarget() const;
    // The object held, or the last one held.
    Grabable* target() const;
    // Paths below the own node whose "grabberJoint" holds the target.
    const std::vector<const char*>& grabJointNodes() const { return m_settings.grabJointNodes; }
    void setGrabJointNodes(const std::vector<const char*>& paths);
    const std::vector<VRN::Box2dRevoluteJoint*>& grabJoints() const { return m_grabJoints; }
    float grabRadius() const { return m_grabRadius; }
    float fullRadius() const { return m_fullRadius; }
    const Settings& settings() const { return m_settings; }

private:
    // The node is the grabber's own, below it, or carries one of its joints.
    bool isOwnPart(const VRN::Node* node) const;
    // Such a node is refused (one line the first time).
    bool refusedAsOwnPart(const VRN::Node* node);
    // The smallest distance from the grabber's first fixture to one of the
    // object's solid fixtures, with the nearest point on the object; the
    // largest float without a solid fixture.
    float distanceTo(const VRN::Box2dBody& object, glm::vec2* nearest) const;
    // fullRadius from the sensor "grabberRadius" (0 without the trigger).
    void measureReach();

    // The rope of a grab joint's node other than the own node, spanned from
    // the roots of both sides.
    void spanRope(VRN::Node* jointOwner, VRN::Node* grabAnchor, VRN::Node* targetJointNode, glm::vec2 targetPoint);

    Settings m_settings;
    float m_grabRadius = 0.0f;
    float m_fullRadius = 0.0f;
    VRN::Trigger* m_trigger = nullptr;
    VRN::Box2dBody* m_body = nullptr;
    std::vector<VRN::Box2dRevoluteJoint*> m_grabJoints;
    // By handle: the object may be destroyed while remembered.
    Grabable* m_target = nullptr;
    VRN::PoolHandle m_targetHandle = 0;
    unsigned m_targetType = 0;
    bool m_hasTarget = false;
    float m_releaseTime = 0.0f;
    VRN::EventHandle m_grabbedSignal;
    VRN::EventHandle m_releasedSignal;
    // Kept between ticks: the search allocates nothing in the steady state.
    std::vector<VRN::Node*> m_inside;
    static constexpr std::size_t InsideAhead = 64;
    bool m_ownPartLogged = false;
};

} // namespace VarnelGames

#pragma once
// An object a grabber can hold: it records its holder (the grabber's node),
// announces the grab and the release under the node events its data names,
// and drops out of its holder's grip when its node dies. One holder at a
// time: a grabber that takes a held object first makes the holder let go.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
class Node;
}

namespace VarnelGames {

class Grabable : public VRN::Component {
    VRN_COMPONENT(Grabable)
public:
    struct Def : VRN::Component::Def {
        const char* jointNode = nullptr;
        float timeOut = 0.5f;
        const char* attachEvent = nullptr;
        const char* detachEvent = nullptr;
        float maxSpeedOnRelease = 200.0f;
        const char* forceReleaseEvent = nullptr;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // On only while held.
    void setActive(bool active) override;

    // The grabber's side: the object is held by `holder` now, or no longer.
    virtual void onGrab(VRN::Node* holder);
    virtual void onDetach();
    // Makes the holder's grabber let go; nothing while free.
    void forceRelease(void* = nullptr);

    bool isGrabbed() const { return m_holder != nullptr; }
    VRN::Node* holder() const { return m_holder; }
    // The node the grabber's joints take: the one named by "jointNode", else
    // the own node.
    VRN::Node* jointNode() const;
    VRN::Box2dBody* body() const;

    const char* jointNodeName() const { return m_jointNode; }
    void setJointNodeName(const char* name) { m_jointNode = name; }
    const char* attachEventName() const { return m_attachEvent; }
    void setAttachEventName(const char* name);
    const char* detachEventName() const { return m_detachEvent; }
    void setDetachEventName(const char* name);
    const char* forceReleaseEvent() const { return m_forceReleaseEvent; }
    void setForceReleaseEvent(const char* name);

    float m_timeOut = 0.5f;
    float m_maxSpeedOnRelease = 200.0f;

protected:
    VRN::Node* m_holder = nullptr;

private:
    void resolveSignals();

    const char* m_jointNode = nullptr;
    const char* m_attachEvent = nullptr;
    const char* m_detachEvent = nullptr;
    const char* m_forceReleaseEvent = nullptr;
    // The force-release event joined, by its full name.
    const char* m_joinedRelease = nullptr;
    VRN::EventHandle m_attachSignal;
    VRN::EventHandle m_detachSignal;
};

} // namespace VarnelGames

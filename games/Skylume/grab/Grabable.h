#pragma once
// An object a grabber can hold: it records its holder (the grabber's node),
// announces the grab and the release under the node events its data names,
// and drops out of its holder's grip when its node dies. One holder at a
// time: a grabber that takes a held object first makes the holder let go.
// While held it is made light (its fixtures' densities scaled down) and its
// damping follows the holder's speed; a release restores both and caps its
// speed. A plain handle named "ripOff" only records its holder.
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
    // Installs itself for the bird (bird/BirdNeighbours.h).
    static void staticInitialise();
    struct Settings {
        const char* jointNode = nullptr;
        float timeOut = 0.5f;
        float densityFactor = 0.01f;
        glm::vec2 dampingRange{0.1f, 3.0f};
        float maxDampingAtVelocity = 50.0f;
        float detachCollisionForce = 5.0f;
        const char* attachEvent = nullptr;
        const char* detachEvent = nullptr;
        float extremeDamping = 10.0f;
        float maxSpeedOnRelease = 200.0f;
        const char* forceReleaseEvent = nullptr;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // On only while held.
    void setActive(bool active) override;

    // The grabber's side: the object is held by `holder` now, or no longer.
    virtual void onGrab(VRN::Node* holder);
    virtual void onDetach();
    // Makes the holder's grabber let go; nothing while free.
    void forceRelease(void* = nullptr);
    // Scales the own fixtures' densities by densityFactor, or back.
    virtual void adaptDensity(bool restore);
    // Damping follows the holder's speed while held.
    virtual void update(VRN::UpdateStage stage);

    // The release's speed cap, and a damping for both motions.
    void decelerate();
    void adaptDamping(float damping);

    bool isGrabbed() const { return m_holder != nullptr; }
    VRN::Node* holder() const { return m_holder; }
    // The node the grabber's joints take: the one named by "jointNode", else
    // the own node.
    VRN::Node* jointNode() const;
    VRN::Box2dBody* body() const;

    const char* jointNodeName() const { return m_settings.jointNode; }
    void setJointNodeName(const char* name) { m_settings.jointNode = name; }
    const char* attachEventName() const { return m_settings.attachEvent; }
    void setAttachEventName(const char* name);
    const char* detachEventName() const { return m_settings.detachEvent; }
    void setDetachEventName(const char* name);
    const char* forceReleaseEvent() const { return m_settings.forceReleaseEvent; }
    void setForceReleaseEvent(const char* name);
    float densityFactor() const { return m_settings.densityFactor; }
    // A factor of 0 (or not a positive number) is refused: the release
    // divides by it.
    void setDensityFactor(float factor);

    // Set by a holder for the time it carries the object: above 0 it is the
    // body's angular damping instead of the speed-bound one; -1 when unset,
    // and again after every release.
    float angularDampingOverride() const { return m_angularDampingOverride; }
    void setAngularDampingOverride(float damping) { m_angularDampingOverride = damping; }
    const Settings& settings() const { return m_settings; }

protected:
    VRN::Node* m_holder = nullptr;

private:
    void resolveSignals();
    bool isRipOff() const;
    void capSpeed(VRN::Node* former);

    Settings m_settings;
    float m_angularDampingOverride = -1.0f;
    float m_savedLinearDamping = 0.0f;
    float m_savedAngularDamping = 0.0f;

    // The force-release event joined, by its full name.
    const char* m_joinedRelease = nullptr;
    VRN::EventHandle m_attachSignal;
    VRN::EventHandle m_detachSignal;
};

} // namespace VarnelGames

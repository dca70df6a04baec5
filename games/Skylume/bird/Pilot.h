#pragma once
// The control intent of one flyer: where it wants to go and which of its
// actions it wants now. One driver writes it (the player input, or a
// creature's steering); the state machine, movements and animator read it.
// A change of the flap or grab intent through the setters is announced on
// the node ("onFlapPressed" ...), before the value changes.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class Pilot : public VRN::Component {
    VRN_COMPONENT(Pilot)
public:
    struct Settings {
        bool betterCorners = false;
        glm::vec2 direction{0.0001f, 0.0f};
        glm::vec2 directionAlt{0.0f, 0.0f};
        bool isActivelyFlying = false;
        bool isFolding = false;
        bool isFlapping = false;
        bool isGrabbing = false;
        bool isDashing = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;

    const Settings& settings() const { return m_settings; }
    bool betterCorners() const { return m_settings.betterCorners; }
    const glm::vec2& direction() const { return m_settings.direction; }
    const glm::vec2& directionAlt() const { return m_settings.directionAlt; }
    bool isActivelyFlying() const { return m_settings.isActivelyFlying; }
    bool isFolding() const { return m_settings.isFolding; }
    bool isFlapping() const { return m_settings.isFlapping; }
    bool isGrabbing() const { return m_settings.isGrabbing; }
    bool isDashing() const { return m_settings.isDashing; }
    // The direction at length 1; (0, 0) for a zero direction.
    glm::vec2 normalized() const;

    void setBetterCorners(bool better) { m_settings.betterCorners = better; }
    void setDirection(const glm::vec2& direction) { m_settings.direction = direction; }
    void setDirectionAlt(const glm::vec2& direction) { m_settings.directionAlt = direction; }
    void setIsActivelyFlying(bool flying) { m_settings.isActivelyFlying = flying; }
    void setIsFolding(bool folding) { m_settings.isFolding = folding; }
    void setIsDashing(bool dashing) { m_settings.isDashing = dashing; }
    // Raise "onFlapPressed"/"onFlapReleased" ("onGrabPressed"/"onGrabReleased")
    // on a change, then store the value.
    void setIsFlapping(bool flapping);
    // Silent, but still stored, while grab events are disabled.
    void setIsGrabbing(bool grabbing);

    // On by default, and again for every new pilot; a match mode whose birds
    // must not grab turns it off.
    bool grabEventsEnabled() const { return m_grabEventsEnabled; }
    void setGrabEventsEnabled(bool enabled) { m_grabEventsEnabled = enabled; }

private:
    Settings m_settings;
    bool m_grabEventsEnabled = true;

    enum Event { FlapPressed, FlapReleased, GrabPressed, GrabReleased, EventCount };
    void raise(Event event);
    void resolve(Event event);

    // Resolved once the node's path is final (stage 2), or at the first send.
    VRN::EventHandle m_events[EventCount];
};

} // namespace VarnelGames

#pragma once
// The control intent of one flyer: where it wants to go and which of its
// actions it wants now. One driver writes it (the player input, or a
// creature's steering); the state machine, movements and animator read it.
// A change of the flap or grab intent through the setters is announced on
// the node ("onFlapPressed" ...), before the field changes.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class Pilot : public VRN::Component {
    VRN_COMPONENT(Pilot)
public:
    struct Def : VRN::Component::Def {
        bool betterCorners = false;
        glm::vec2 direction{0.0001f, 0.0f};
        glm::vec2 directionAlt{0.0f, 0.0f};
        bool isActivelyFlying = false;
        bool isFolding = false;
        bool isFlapping = false;
        bool isGrabbing = false;
        bool isDashing = false;
    };

    void init(void* data, VRN::InitStage stage) override;

    // Raise "onFlapPressed"/"onFlapReleased" ("onGrabPressed"/"onGrabReleased")
    // on a change, then store the value.
    void setIsFlapping(bool flapping);
    // Silent, but still stored, while grab events are disabled.
    void setIsGrabbing(bool grabbing);
    void setDirection(const glm::vec2& direction) { this->direction = direction; }
    // The direction at length 1; (0, 0) for a zero direction.
    glm::vec2 normalized() const;

    bool betterCorners = false;
    glm::vec2 direction{0.0001f, 0.0f};
    glm::vec2 directionAlt{0.0f, 0.0f};
    bool isFolding = false;
    bool isActivelyFlying = false;
    bool isFlapping = false;
    bool isGrabbing = false;
    bool isDashing = false;
    bool grabEventsEnabled = true;

private:
    enum Event { FlapPressed, FlapReleased, GrabPressed, GrabReleased, EventCount };
    void raise(Event event);
    void resolve(Event event);

    // Resolved once the node's path is final (stage 2), or at the first send.
    VRN::EventHandle m_events[EventCount];
};

} // namespace VarnelGames

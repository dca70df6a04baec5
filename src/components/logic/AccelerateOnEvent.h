#pragma once
// Pushes its node's body whenever a node event fires: "acceleration" (world
// units per second squared, times the body's mass) for "duration" seconds,
// restarted by each firing. Without a body on the node it does nothing.
#include "components/logic/EventAction.h"

#include <glm/vec2.hpp>

namespace VRN {

class AccelerateOnEvent : public EventAction {
    VRN_COMPONENT(AccelerateOnEvent)
public:
    struct Def : EventAction::Def {
        glm::vec2 acceleration{0.0f, 0.0f};
        float duration = 0.1f;
    };

    Actions::ActionBase* makeAction() override;

    glm::vec2 acceleration{0.0f, 0.0f};
    float duration = 0.1f;
};

} // namespace VRN

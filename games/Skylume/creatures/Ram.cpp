/*
 * At level load it connects to its own node's "hitAreaTrigger.onEnter". Each node entering, other
 * than the ram's own, is sent "stunByEnvironment" carrying a push of length pushStrength directed
 * away from the ram.
 */
#include "creatures/Ram.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Ram, Component, UPDATE_NONE)

void Ram::describe(ComponentRows<Ram>&) {}

void Ram::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_LEVEL_LOADED && owner) {
        ownConnections();
        NodeEvents::connect<Ram, &Ram::onEnterRamBorder>(this, NodeEvents::ownerPath(*this),
                                                         "hitAreaTrigger.onEnter");
    }
}

void Ram::onEnterRamBorder(void* fixture)
{
    const Component* entering = static_cast<const Component*>(fixture);
    Node* node = entering ? entering->owner : nullptr;
    // The ram's own fixtures entering its trigger are ignored.
    if (!node || !owner || node == owner)
        return;
    glm::vec2 push = node->worldPosition() - owner->worldPosition();
    const float length = glm::length(push);
    // On top of the ram there is no direction to push to: straight up.
    push = length > 1e-6f ? push * (pushStrength / length) : glm::vec2(0.0f, pushStrength);
    node->sendEvent("stunByEnvironment", &push);
}

} // namespace VarnelGames

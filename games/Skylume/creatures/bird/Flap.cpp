/*
 * Once the level has loaded, connects the bird's enterFly and exitFinishFlap events to the Pilot's
 * flapping flag. Entering flight presses the flag and a finished flap releases it.
 */
#include "creatures/bird/Flap.h"

#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Flap, Component, 0)

void Flap::describe(ComponentRows<Flap>&) {}

void Flap::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_pilot = nullptr;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_pilot = owner->getComponent<Pilot>();
        if (!m_pilot)
            VRN_COMPONENT_LOG(Warning, "%s", "no Pilot on the node; it never flaps");
    } else if (stage == INIT_LEVEL_LOADED && owner && m_pilot) {
        // Owned: a removed Flap is never called by the bird's later events.
        ownConnections();
        // Reached only when a Pilot was found while the tree was built; the handlers' null checks
        // then guard only against calls after deInit.
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Flap, &Flap::enterFly>(this, path, BirdEvents::enterFly);
        NodeEvents::connect<Flap, &Flap::exitFinishFlap>(this, path, BirdEvents::exitFinishFlap);
    }
}

void Flap::deInit()
{
    m_pilot = nullptr;
    Component::deInit();
}

void Flap::pressFlap()
{
    if (m_pilot)
        m_pilot->setIsFlapping(true);
}

void Flap::releaseFlap()
{
    if (m_pilot)
        m_pilot->setIsFlapping(false);
}

} // namespace VarnelGames

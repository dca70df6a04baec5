/*
 * Turns the bird's death events and the global beacon events into SessionManager statistics for
 * this character. At the tree-built stage it connects two events on its own node and four global
 * beacon events, then looks up the node's PlayableCharacter; without one, report does nothing.
 * Beacon events are counted only while hasBeacon finds the level's beacon held by this owner. The
 * beacon is cached by handle and looked up again by the node name "beacon" whenever the handle
 * gives none.
 */
#include "life/PlayerLogger.h"
#include "life/LifeEvents.h"
#include "wind/WindEvents.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(PlayerLogger, Component, UPDATE_4)

void PlayerLogger::describe(ComponentRows<PlayerLogger>&) {}

void PlayerLogger::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_character = nullptr;
        m_beacon = 0;
        m_warned = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_beacon = 0;
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<PlayerLogger, &PlayerLogger::onOffscreenDeath>(this, path, BirdEvents::offscreenDeath);
        NodeEvents::connect<PlayerLogger, &PlayerLogger::onBurnDeath>(this, path, BirdEvents::burnDeath);
        NodeEvents::connectGlobal<PlayerLogger, &PlayerLogger::onBeaconAttach>(this, WindEvents::beaconAttach);
        NodeEvents::connectGlobal<PlayerLogger, &PlayerLogger::onBeaconDetach>(this, WindEvents::beaconDetach);
        NodeEvents::connectGlobal<PlayerLogger, &PlayerLogger::onBeaconIgnite>(this, LifeEvents::beaconIgnition);
        NodeEvents::connectGlobal<PlayerLogger, &PlayerLogger::onBeaconExtinct>(this, LifeEvents::beaconExtinction);
        m_character = owner->getComponent<PlayableCharacter>();
        // The connections stay, but report returns early with no character.
        if (!m_character)
            VRN_COMPONENT_LOG(Warning, "no PlayableCharacter on the node; nothing is logged");
    }
}

void PlayerLogger::deInit()
{
    NodeEvents::disconnectAll(this);
    m_character = nullptr;
    Component::deInit();
}

bool PlayerLogger::hasBeacon()
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    // A cached handle that gives no Beacon makes it search the named node again and cache that
    // node's handle.
    auto* beacon = static_cast<Beacon*>(components->getComponent(Beacon::_info.id, m_beacon));
    if (!beacon) {
        Node* node = Singleton<NodeManager>::instance()->getNamedNode("beacon");
        beacon = node ? node->getComponent<Beacon>() : nullptr;
        if (!beacon) {
            // The warning is given once, but the lookup is retried on every later beacon event, so
            // a beacon that appears later is still found.
            if (!m_warned)
                VRN_COMPONENT_LOG(Warning, "no node \"beacon\" with a Beacon; beacon events are not logged");
            m_warned = true;
            return false;
        }
        m_beacon = beacon->handle;
    }
    // The beacon events are global, for whichever bird holds the beacon, so only the holder's
    // logger records them.
    return owner && beacon->holder() == owner;
}

void PlayerLogger::report(Stat stat)
{
    if (!m_character || !owner)
        return;
    const glm::vec2 at = owner->worldPosition();
    // The member pointer picks which SessionManager statistic receives the character's id and the
    // owner's world position at the moment of the event.
    const float position[2] = {at.x, at.y};
    (Singleton<SessionManager>::instance()->*stat)(m_character->characterID(), position);
}

void PlayerLogger::onOffscreenDeath(void*)
{
    report(&SessionManager::addOutofScreenDeath);
}

void PlayerLogger::onBurnDeath(void*)
{
    report(&SessionManager::addFireDeath);
}

void PlayerLogger::onBeaconAttach(void*)
{
    if (hasBeacon())
        report(&SessionManager::addSnatch);
}

void PlayerLogger::onBeaconDetach(void*)
{
    if (hasBeacon())
        report(&SessionManager::addDetach);
}

void PlayerLogger::onBeaconIgnite(void*)
{
    if (hasBeacon())
        report(&SessionManager::startFire);
}

void PlayerLogger::onBeaconExtinct(void*)
{
    if (hasBeacon())
        report(&SessionManager::stopFire);
}

} // namespace VarnelGames

/*
 * A bird's pull on the level's beacon. On level load it joins the bird's grab press and the
 * beacon's detach event, and keeps the beacon's node and its "beacon.hook" node by handle. Each
 * tick it looks them up again and only acts while the beacon is free. It first waits out
 * suckTimeout since the beacon last left this bird. Then it hands the beacon to the bird's Grabber
 * inside attachDistance, or pulls the hook towards the bird inside startSuckingDistance.
 */
#include "grab/BeaconSucker.h"
#include "grab/GrabEvents.h"

#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "grab/Beacon.h"
#include "grab/Grabber.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/NodeManager.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BeaconSucker, Component, UPDATE_2)

namespace {

// Without a game clock the time reads 0. A detach time of 0 then never leaves the timeout, so
// nothing is pulled while suckTimeout is above 0.
float suckerClockNow()
{
    const GameClock* clock = GameClock::get();
    return clock ? clock->currentTime() : 0.0f;
}

} // namespace

void BeaconSucker::describe(ComponentRows<BeaconSucker>& rows)
{
    rows.settings<&BeaconSucker::m_settings>()
        .bind<&Settings::suckForce>(PropertyType::f32, "suckForce")
        .bind<&Settings::suckTimeout>(PropertyType::f32, "suckTimeout", "atLeast=0")
        .bind<&Settings::startSuckingDistance>(PropertyType::f32, "startSuckingDistance", "atLeast=0")
        .bind<&Settings::attachDistance>(PropertyType::f32, "attachDistance", "atLeast=0");
}

void BeaconSucker::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_lastDetachTime = 0.0f;
        m_body = nullptr;
        m_beaconNode = m_hookNode = 0;
        m_pilot = nullptr;
        m_connected = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Dropping and joining again puts the handlers under the owner's current path.
        connect(false);
        connect(true);
        m_body = owner->getComponent<Box2dBody>();
        m_pilot = owner->getComponent<Pilot>();
        // The bird's template serves levels without a beacon too.
        Node* hook = Singleton<NodeManager>::instance()->getNamedNode("beacon.hook");
        Beacon* beacon = Beacon::get();
        // Cleared first so a level without a hook leaves update with nothing to pull.
        m_beaconNode = m_hookNode = 0;
        if (!hook || !hook->getComponent<Box2dBody>() || !beacon || !beacon->owner) {
            VRN_COMPONENT_LOG(Info, "the level has no beacon hook (\"beacon.hook\" with a body); nothing is drawn in");
        } else {
            m_beaconNode = beacon->owner->handle;
            m_hookNode = hook->handle;
            if (!m_body || !m_pilot || !owner->getComponent<Grabber>())
                VRN_COMPONENT_LOG(Warning, "the bird lacks a Box2dBody, a Pilot or a Grabber; nothing is drawn in");
        }
    }
}

void BeaconSucker::deInit()
{
    connect(false);
    m_body = nullptr;
    m_beaconNode = m_hookNode = 0;
    m_pilot = nullptr;
    Component::deInit();
}

void BeaconSucker::connect(bool on)
{
    // Repeated calls with the same state do nothing, so no handler is joined twice.
    if (on == m_connected || !owner)
        return;
    m_connected = on;
    if (!on) {
        // Under whatever path it joined.
        NodeEvents::disconnectAll(this);
        return;
    }
    NodeEvents::connect<BeaconSucker, &BeaconSucker::releaseBeacon>(this, NodeEvents::ownerPath(*this),
                                                                    BirdEvents::grabPressed);
    NodeEvents::connect<BeaconSucker, &BeaconSucker::onBeaconDetached>(this, "beacon", GrabEvents::detach);
}

void BeaconSucker::releaseBeacon(void*)
{
    Beacon* beacon = Beacon::get();
    // Only when this bird is the beacon's holder; a grab press by any other bird leaves it alone.
    if (beacon && owner && beacon->holder() == owner)
        beacon->forceRelease();
}

void BeaconSucker::onBeaconDetached(void* node)
{
    // Only this bird's own loss of the beacon restarts its timeout.
    if (owner && node == owner)
        m_lastDetachTime = suckerClockNow();
}

void BeaconSucker::update(UpdateStage)
{
    // Also covers the level without a beacon hook: the handles stay 0.
    if (!m_hookNode || !m_body || !m_pilot || !owner)
        return;
    if (suckerClockNow() - m_lastDetachTime < m_settings.suckTimeout)
        return;
    NodeManager* nodes = Singleton<NodeManager>::instance();
    Node* beaconNode = nodes->getNode(m_beaconNode);
    Node* hook = nodes->getNode(m_hookNode);
    Beacon* beacon = beaconNode ? beaconNode->getComponent<Beacon>() : nullptr;
    Box2dBody* hookBody = hook ? hook->getComponent<Box2dBody>() : nullptr;
    // A beacon that already has a holder is not drawn in.
    if (!beacon || !hookBody || beacon->holder())
        return;
    Grabable* handle = beaconNode->getComponent<Grabable>();
    if (!handle)
        return;
    // The Grabable on the beacon's node may still be held. It is then drawn in only if this bird
    // is the holder. A free one is left alone while grab is held.
    if (handle->holder()) {
        // This bird still clings to the handle of the beacon it tore loose.
        if (handle->holder() != owner)
            return;
    } else if (m_pilot->isGrabbing()) {
        return;
    }
    // d points from the hook to the bird. The pull grows with the distance: at 2 units with
    // suckForce 3 the force is 6.
    const glm::vec2 d = m_body->position() - hookBody->position();
    const float dist = glm::length(d);
    // A bird still clinging to the handle takes the beacon once grab is let
    // go: the grabber drops what it holds on that release.
    if (dist < m_settings.attachDistance && !m_pilot->isGrabbing()) {
        // The handle is let go first, so the grabber takes the beacon itself.
        handle->forceRelease();
        if (auto* grabber = owner->getComponent<Grabber>())
            grabber->grabTarget(beacon, glm::vec2(0.0f), false);
        return;
    }
    // Between attachDistance and startSuckingDistance, or inside attachDistance while grab is
    // still held, the hook is only pulled.
    if (dist < m_settings.startSuckingDistance)
        hookBody->applyForceAtCenter(d * m_settings.suckForce, true);
}

} // namespace VarnelGames

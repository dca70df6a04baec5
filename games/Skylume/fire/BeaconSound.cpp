/*
 * Plays the beacon's sounds from events on its node. Ignition plays a charge sound, fire start
 * plays a start sound and a single looping crackle, and fire stop ends the loop. Impacts arrive
 * through a global collision event and play a sound when hard enough. Handlers are connected at
 * INIT_TREE_BUILT, and deInit stops the loop.
 */
#include "fire/BeaconSound.h"
#include "grab/GrabEvents.h"

#include "bird/BirdEvents.h"

#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BeaconSound, Component, 0)

namespace {
const char* const kBeaconCollisionEvent = "beacon.baseFixture.onCollision";
} // namespace

void BeaconSound::describe(ComponentRows<BeaconSound>&) {}

void BeaconSound::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_TREE_BUILT && owner) {
        // Disconnecting first stops a repeated INIT_TREE_BUILT from connecting every handler
        // twice.
        NodeEvents::disconnectAll(this);
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<BeaconSound, &BeaconSound::load>(this, path, BirdEvents::ignition);
        NodeEvents::connect<BeaconSound, &BeaconSound::burn>(this, path, GrabEvents::fireStart);
        NodeEvents::connect<BeaconSound, &BeaconSound::extinct>(this, path, GrabEvents::fireStop);
        NodeEvents::connectGlobal<BeaconSound, &BeaconSound::onCollision>(this, kBeaconCollisionEvent);
        m_connected = true;
    }
}

void BeaconSound::deInit()
{
    if (m_connected)
        NodeEvents::disconnectAll(this);
    m_connected = false;
    m_loop.stop();
    Component::deInit();
}

void BeaconSound::play(const char* name, SoundChannel* channel) const
{
    // Nothing plays without a SoundManager. Only the burn loop is given a channel; the other
    // sounds pass null and are not stopped later.
    if (!Singleton<SoundManager>::exists())
        return;
    // Sounds are filed under their symbols.
    if (Sound* sound = Singleton<SoundManager>::instance()->getFor({this, nullptr}, Symbolize(name)))
        sound->play(channel, false);
}

void BeaconSound::load(void*)
{
    play("beaconCharge", nullptr);
}

void BeaconSound::burn(void*)
{
    play("beaconBurnStart", nullptr);
    // One crackle however often the fire starts; it ends with the fire.
    if (!m_loop.isPlaying()) {
        m_loop.stop();
        play("beaconBurnLoop", &m_loop);
    }
}

void BeaconSound::extinct(void*)
{
    m_loop.stop();
}

void BeaconSound::onCollision(void* payload)
{
    auto* contact = static_cast<b2Contact*>(payload);
    if (!contact || !owner)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    // Only the first manifold point's normal impulse counts; a contact with no points gives 0.
    const float impulse = manifold->pointCount > 0 ? manifold->points[0].normalImpulse : 0.0f;
    auto* body = owner->getComponent<Box2dBody>();
    const float mass = body && body->body() ? body->body()->GetMass() : 0.0f;
    // A body without mass cannot say how hard it was hit.
    if (!(mass > 0.0f))
        return;
    // The impulse is divided by the mass and then by 150, and clamped to 0 to 1. On mass 1, an
    // impulse of 75 gives 0.5 and an impulse of 300 gives 1.
    const float strength = std::clamp(impulse / mass / 150.0f, 0.0f, 1.0f);
    playCollisionSound(strength);
}

void BeaconSound::playCollisionSound(float strength)
{
    // A strength below kAudibleStrength plays nothing.
    if (strength >= kAudibleStrength)
        play("beacon_impact4", nullptr);
}

} // namespace VarnelGames

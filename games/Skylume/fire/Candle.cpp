/*
 * Makes a candle that a player claims by touching it with the beacon. At level load it finds its
 * "candlePulse" and "candleGlow" particle children, joins the static candle list and listens to
 * "beaconTrigger.onEnter". A touch by a beacon held by a player's bird calls light. light sets the
 * owner's characterID, the session colour and a fresh burn time. update counts the time down and,
 * once it falls below zero, clears the owner and turns both systems white. deInit disconnects the
 * listener and leaves the list.
 */
#include "fire/Candle.h"

#include "fire/FireEvents.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"

#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Symbols.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Candle, Component, UPDATE_512)

float Candle::_burnDuration = 25.0f;
// The list holds plain pointers, added at level load and removed in deInit.
std::vector<Candle*> Candle::s_candles;

void Candle::describe(ComponentRows<Candle>&) {}

void Candle::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_LEVEL_LOADED) {
        // Each level load starts the candle unowned with no time left.
        m_owner = kNoOwner;
        m_remaining = 0.0f;
        m_pulse = particles("candlePulse");
        m_glow = particles("candleGlow");
        // Searching first keeps a repeated level-loaded stage from listing the candle twice.
        if (std::find(s_candles.begin(), s_candles.end(), this) == s_candles.end())
            s_candles.push_back(this);
        // The flag stops a second connection; deInit clears it.
        if (!m_connected) {
            m_connected = true;
            NodeEvents::connect<Candle, &Candle::onBeaconTouched>(this, NodeEvents::ownerPath(*this),
                FireEvents::beaconTriggerEnter);
        }
    }
}

void Candle::deInit()
{
    if (m_connected)
        NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), FireEvents::beaconTriggerEnter);
    m_connected = false;
    // Erase-remove takes out every entry for this candle.
    s_candles.erase(std::remove(s_candles.begin(), s_candles.end(), this), s_candles.end());
    m_pulse = m_glow = nullptr;
    Component::deInit();
}

ParticleSystem* Candle::particles(const char* child) const
{
    // A missing owner, a missing child or a child without a ParticleSystem all give null.
    Node* node = owner ? owner->getChildBySymbol(Symbolize(child), false) : nullptr;
    return node ? node->getComponentThatImplements<ParticleSystem>() : nullptr;
}

void Candle::onBeaconTouched(void* fixture)
{
    // Only the beacon lights a candle, and only while a bird holds it.
    Node* toucher = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    const Beacon* beacon = toucher ? toucher->getComponent<Beacon>() : nullptr;
    if (beacon && beacon->holder())
        light(beacon->holder());
}

void Candle::light(Node* holder)
{
    ParticleSystem* pulse = m_pulse;
    if (!pulse || !holder)
        return;
    // Lighting fails when the holder has no readable characterID or its id is above 4.
    uint32_t id = kNoOwner;
    if (!holder->getPropertyValue("PlayableCharacter", "characterID", &id) || id > 4)
        return; // no player's bird: a touch by anything else lights nothing
    // Each relight restarts the full time, for example 25 s. With a duration of 0 or less the
    // remaining time stays as it was. From an unowned 0 it never counts down, so the owner is
    // kept.
    if (_burnDuration > 0.0f)
        m_remaining = _burnDuration;
    // Without stats for this id the colours stay as they were.
    if (const SessionManager::CharacterStats* stats = Singleton<SessionManager>::instance()->statsOf(id, "candle")) {
        const glm::vec4 colour(stats->colour[0], stats->colour[1], stats->colour[2], stats->colour[3]);
        pulse->setColor(colour);
        if (m_glow)
            m_glow->setColor(colour);
    }
    // When the same owner relights, only the time and colour are refreshed, and the pulse runs on
    // without restarting.
    if (m_owner != id) {
        // Off and on: a new owner's pulse starts over.
        pulse->setEnabled(false);
        pulse->setEnabled(true);
    }
    m_owner = id;
}

void Candle::update(UpdateStage)
{
    // Each frame takes at most 0.05 s, so a 25 s burn lasts at least 500 frames, however long the
    // frames are.
    if (_burnDuration > 0.0f && m_remaining > 0.0f)
        m_remaining -= static_cast<float>(std::min(GameClock::get()->frameTime(), 0.05));
    // Once negative, the time no longer counts down, so this reset runs every frame until light
    // sets a new time.
    if (m_remaining < 0.0f) {
        m_owner = kNoOwner;
        for (ParticleSystem* system : {m_pulse, m_glow})
            if (system)
                system->setColor(glm::vec4(1.0f));
    }
}

} // namespace VarnelGames

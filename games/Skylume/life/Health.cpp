/*
 * Holds a node's hit points. At level load, init connects the damage, heal and respawnFinished
 * events of the owner's path to handlers, sets up the damaged and healed events that it raises
 * with itself as payload, and fills health to healthMax. damage and heal change the count and then
 * emit, so listeners read the new value through this component.
 */
#include "life/Health.h"
#include "life/LifeEvents.h"

#include "bird/BirdEvents.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Health, Component, 0)

void Health::describe(ComponentRows<Health>& rows)
{
    rows.settings<&Health::m_settings>()
        .bind<&Settings::healthMax>(PropertyType::i32, "healthMax", "atLeast=0")
        .bind<&Settings::health>(PropertyType::i32, "health", "atLeast=0");
    // alive is exposed read-only; it is derived from health, with 0 or below counting as dead.
    rows.objectTable().readOnly<&Health::alive>(PropertyType::boolType, "alive");
}

void Health::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_LEVEL_LOADED && owner) {
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Health, &Health::onDamage>(this, path, LifeEvents::damage);
        NodeEvents::connect<Health, &Health::onHeal>(this, path, LifeEvents::heal);
        NodeEvents::connect<Health, &Health::onRespawnFinished>(this, path, BirdEvents::respawnFinished);
        EventManager* events = Singleton<EventManager>::instance();
        // Both events are fetched on the owner's path before their handles are resolved into
        // m_damaged and m_healed.
        events->getEvent(path, LifeEvents::healed);
        events->getEvent(path, LifeEvents::damaged);
        m_damaged = events->resolveEvent(path, LifeEvents::damaged);
        m_healed = events->resolveEvent(path, LifeEvents::healed);
        // The configured health is overwritten here, so every level starts at the maximum.
        m_settings.health = m_settings.healthMax;
    }
}

void Health::deInit()
{
    NodeEvents::disconnectAll(this);
    m_damaged.reset();
    m_healed.reset();
    Component::deInit();
}

void Health::damage(uint32_t amount)
{
    // At 0 or below, damage is ignored. Above it, health can go negative: 1 minus 3 gives -2.
    if (m_settings.health < 1)
        return;
    m_settings.health -= static_cast<int32_t>(amount);
    Singleton<EventManager>::instance()->emitEvent(m_damaged, this);
}

void Health::heal(uint32_t amount)
{
    if (m_settings.health >= m_settings.healthMax)
        return;
    // A bird that respawns with points left (a burn, the screen's edge) would
    // otherwise end above its maximum, beyond what the ring can show.
    const int64_t raised = int64_t(m_settings.health) + int64_t(amount);
    // For example, with health 2, max 3 and an amount of 4294967295, the 64-bit sum is clamped to
    // 3.
    m_settings.health = static_cast<int32_t>(std::min<int64_t>(raised, m_settings.healthMax));
    Singleton<EventManager>::instance()->emitEvent(m_healed, this);
}

void Health::onRespawnFinished(void*)
{
    // From 0 with max 3 this heals by 3, to 3. A non-positive maximum passes 0, and heal's first
    // check returns.
    heal(m_settings.healthMax > 0 ? uint32_t(m_settings.healthMax) : 0u);
}

} // namespace VarnelGames

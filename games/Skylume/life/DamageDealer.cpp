/*
 * Hands out a fixed damage amount at most once per intervalTime of game-clock time; dealDamage
 * returns the amount or zero.
 */
#include "life/DamageDealer.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(DamageDealer, Component, 0)

void DamageDealer::describe(ComponentRows<DamageDealer>& rows)
{
    rows.settings<&DamageDealer::m_settings>()
        .bind<&Settings::amount>(PropertyType::f32, "amount")
        .bind<&Settings::intervalTime>(PropertyType::f32, "intervalTime", "atLeast=0");
}

void DamageDealer::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Starting far in the past lets the first call deal damage.
    if (stage == INIT_ALLOCATED)
        m_lastDamageTime = -100.0f;
}

float DamageDealer::dealDamage()
{
    const float now = GameClock::get()->currentTime();
    // With interval 0.5 and damage dealt at 1.0, a call at 1.3 gets 0 and one at 1.5 gets the
    // amount, since 0.5 is not below 0.5.
    if (now - m_lastDamageTime < m_settings.intervalTime)
        return 0.0f;
    m_lastDamageTime = now;
    return m_settings.amount;
}

} // namespace VarnelGames

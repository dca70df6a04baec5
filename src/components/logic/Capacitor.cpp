/*
 * Keeps a leaking charge. The charge handler adds chargeFactor for each event it receives, and
 * update subtracts unchargeFactor times the tick duration, then clamps the charge to [0,
 * capacity]. When a charge pushes it past capacity, the charged event is emitted and the charge is
 * emptied. Both listened events are joined through NodeEvents under the owner's path, and
 * tree-built init and deInit drop every connection of this component.
 */
#include "components/logic/Capacitor.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Symbols.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Capacitor, Component, UPDATE_4)

Capacitor::Settings::Settings()
    : chargeEvent(FixedSymbolize("charge"))
    , resetEvent(FixedSymbolize("reset"))
    , chargedEvent(FixedSymbolize("charged"))
{
}

void Capacitor::describe(ComponentRows<Capacitor>& rows)
{
    rows.bind<&Def::chargeEvent, &Capacitor::chargeEvent, &Capacitor::setChargeEvent>(PropertyType::symbol,
                                                                                      "chargeEvent")
        .bind<&Def::resetEvent, &Capacitor::resetEvent, &Capacitor::setResetEvent>(PropertyType::symbol, "resetEvent");
    rows.settings<&Capacitor::m_settings>()
        .bind<&Settings::chargedEvent>(PropertyType::symbol, "chargedEvent")
        .bind<&Settings::charge>(PropertyType::f32, "charge")
        .bind<&Settings::capacity>(PropertyType::f32, "capacity")
        .bind<&Settings::chargeFactor>(PropertyType::f32, "chargeFactor")
        .bind<&Settings::unchargeFactor>(PropertyType::f32, "unchargeFactor");
}

void Capacitor::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Only the two listened names are cleared here; chargedEvent keeps its value.
        m_settings.chargeEvent = nullptr;
        m_settings.resetEvent = nullptr;
    } else if (stage == INIT_TREE_BUILT) {
        // The definition was applied while the node's path could still
        // change (a child is loaded before its parent is named): join the
        // events again under the final path.
        NodeEvents::disconnectAll(this);
        connect(m_settings.chargeEvent, true);
        connect(m_settings.resetEvent, false);
    }
}

void Capacitor::deInit()
{
    Component::deInit();
    NodeEvents::disconnectAll(this);
}

void Capacitor::update(UpdateStage)
{
    // The leak is computed in double before narrowing. The clamp that follows keeps charge within
    // [0, capacity], so a negative result becomes 0.
    const double leak = double(m_settings.unchargeFactor) * GameClock::TICK_DURATION;
    m_settings.charge = static_cast<float>(double(m_settings.charge) - leak);
    m_settings.charge = std::max(std::min(m_settings.charge, m_settings.capacity), 0.0f);
}

void Capacitor::charge(void*)
{
    m_settings.charge += m_settings.chargeFactor;
    // The test is strictly greater. With capacity 10 and chargeFactor 1, a charge of 10 rising to
    // 11 fires, while rising to exactly 10 does not. The charge then restarts at 0 whether or not
    // chargedEvent is set.
    if (m_settings.charge > m_settings.capacity) {
        if (m_settings.chargedEvent)
            Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), m_settings.chargedEvent, this);
        m_settings.charge = 0.0f;
    }
}

void Capacitor::reset(void*)
{
    m_settings.charge = 0.0f;
}

void Capacitor::setChargeEvent(const char* name)
{
    m_settings.chargeEvent = name;
    connect(name, true);
}

void Capacitor::setResetEvent(const char* name)
{
    m_settings.resetEvent = name;
    connect(name, false);
}

void Capacitor::connect(const char* name, bool chargeHandler)
{
    // The owner path is read on each call, so connections made before tree-built init use the path
    // the owner had at that time.
    const char* path = NodeEvents::ownerPath(*this);
    if (chargeHandler)
        NodeEvents::connect<Capacitor, &Capacitor::charge>(this, path, name);
    else
        NodeEvents::connect<Capacitor, &Capacitor::reset>(this, path, name);
}

} // namespace VRN

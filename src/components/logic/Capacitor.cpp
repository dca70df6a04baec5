#include "components/logic/Capacitor.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/GameClock.h"
#include "core/Symbols.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Capacitor, Component, UPDATE_4)

Capacitor::Def::Def()
    : chargeEvent(FixedSymbolize("charge"))
    , resetEvent(FixedSymbolize("reset"))
    , chargedEvent(FixedSymbolize("charged"))
{
}

void Capacitor::describe(ComponentRows<Capacitor>& rows)
{
    rows.bind<&Def::chargeEvent, &Capacitor::chargeEvent, &Capacitor::setChargeEvent>(PropertyType::symbol,
                                                                                      "chargeEvent")
        .bind<&Def::resetEvent, &Capacitor::resetEvent, &Capacitor::setResetEvent>(PropertyType::symbol, "resetEvent")
        .bind<&Def::chargedEvent, &Capacitor::m_chargedEvent>(PropertyType::symbol, "chargedEvent")
        .bind<&Def::charge, &Capacitor::m_charge>(PropertyType::f32, "charge")
        .bind<&Def::capacity, &Capacitor::m_capacity>(PropertyType::f32, "capacity")
        .bind<&Def::chargeFactor, &Capacitor::m_chargeFactor>(PropertyType::f32, "chargeFactor")
        .bind<&Def::unchargeFactor, &Capacitor::m_unchargeFactor>(PropertyType::f32, "unchargeFactor");
}

void Capacitor::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_chargeEvent = nullptr;
        m_resetEvent = nullptr;
    } else if (stage == INIT_TREE_BUILT) {
        // The definition was applied while the node's path could still
        // change (a child is loaded before its parent is named): join the
        // events again under the final path.
        NodeEvents::disconnectAll(this);
        connect(m_chargeEvent, true);
        connect(m_resetEvent, false);
    }
}

void Capacitor::deInit()
{
    Component::deInit();
    NodeEvents::disconnectAll(this);
}

void Capacitor::update(UpdateStage)
{
    const double leak = double(m_unchargeFactor) * GameClock::TICK_DURATION;
    m_charge = static_cast<float>(double(m_charge) - leak);
    m_charge = std::max(std::min(m_charge, m_capacity), 0.0f);
}

void Capacitor::charge(void*)
{
    m_charge += m_chargeFactor;
    if (m_charge > m_capacity) {
        if (m_chargedEvent)
            Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), m_chargedEvent, this);
        m_charge = 0.0f;
    }
}

void Capacitor::reset(void*)
{
    m_charge = 0.0f;
}

void Capacitor::setChargeEvent(const char* name)
{
    m_chargeEvent = name;
    connect(name, true);
}

void Capacitor::setResetEvent(const char* name)
{
    m_resetEvent = name;
    connect(name, false);
}

void Capacitor::connect(const char* name, bool chargeHandler)
{
    const char* path = NodeEvents::ownerPath(*this);
    if (chargeHandler)
        NodeEvents::connect<Capacitor, &Capacitor::charge>(this, path, name);
    else
        NodeEvents::connect<Capacitor, &Capacitor::reset>(this, path, name);
}

} // namespace VRN

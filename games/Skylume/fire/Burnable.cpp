#include "fire/Burnable.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Burnable, Component, 0)

void Burnable::describe(ComponentRows<Burnable>& rows)
{
    rows.bind<&Def::isBurning, &Burnable::isBurning, &Burnable::setBurning>(PropertyType::boolType, "isBurning");
}

void Burnable::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_burning = false;
    // The node's path is final from here: resolve the events again.
    if (stage == INIT_ALLOCATED || stage == INIT_TREE_BUILT) {
        m_ignition.reset();
        m_extinction.reset();
    }
}

void Burnable::raise(EventHandle& handle, const char* name, void* payload)
{
    EventManager* events = Singleton<EventManager>::instance();
    if (!handle)
        handle = events->resolveEvent(NodeEvents::ownerPath(*this), name);
    events->emitEvent(handle, payload);
}

void Burnable::ignite(void* igniter)
{
    m_burning = true;
    raise(m_ignition, "onIgnition", igniter);
}

void Burnable::extinguish()
{
    // Only a fire that burns goes out: a cold object loaded as such is quiet.
    if (!m_burning)
        return;
    m_burning = false;
    raise(m_extinction, "onExtinction", this);
}

void Burnable::setBurning(bool burning)
{
    if (burning)
        ignite(this);
    else
        extinguish();
}

} // namespace VarnelGames

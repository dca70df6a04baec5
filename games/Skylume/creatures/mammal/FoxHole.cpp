/*
 * Binds a fox hole to its node's trigger at level load and answers the fox's shard queries from
 * that trigger; without a trigger both queries report none.
 */
#include "creatures/mammal/FoxHole.h"

#include "components/logic/Trigger.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(FoxHole, Component, UPDATE_4)

void FoxHole::describe(ComponentRows<FoxHole>&) {}

void FoxHole::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_trigger = nullptr;
        m_inside.clear();
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_trigger = owner->getComponentThatImplements<Trigger>();
        if (!m_trigger)
            VRN_COMPONENT_LOG(Warning, "%s", "no Trigger on the node; no shard ever lies in this hole");
    }
}

int32_t FoxHole::shardCount() const
{
    // The count is what nodesInside returns after filling the reused m_inside buffer.
    return m_trigger ? static_cast<int32_t>(m_trigger->nodesInside(m_inside)) : 0;
}

Node* FoxHole::shard() const
{
    // Takes the first node the trigger reports, or null.
    return m_trigger ? m_trigger->firstNodeInside() : nullptr;
}

} // namespace VarnelGames

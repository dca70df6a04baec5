#include "environment/DestroyedByFire.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/NodeManager.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(DestroyedByFire, Component, 0)

void DestroyedByFire::describe(ComponentRows<DestroyedByFire>&) {}

void DestroyedByFire::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED)
        m_joined = nullptr;
    else if (stage == INIT_TREE_BUILT)
        NodeEvents::rejoin<DestroyedByFire, &DestroyedByFire::burned>(this, m_joined, "onExtinction");
}

void DestroyedByFire::deInit()
{
    NodeEvents::rejoin<DestroyedByFire, &DestroyedByFire::burned>(this, m_joined, nullptr);
    Component::deInit();
}

void DestroyedByFire::burned(void*)
{
    if (owner)
        Singleton<NodeManager>::instance()->delayedDestroy(owner, true);
}

} // namespace VarnelGames

/*
 * Removes its node when the node's fire goes out. At tree build it connects burned to the owner's
 * extinction event, and burned asks the node manager for a delayed destroy of the owner.
 */
#include "environment/DestroyedByFire.h"
#include "environment/EnvironmentEvents.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/NodeManager.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(DestroyedByFire, Component, 0)

void DestroyedByFire::describe(ComponentRows<DestroyedByFire>&) {}

void DestroyedByFire::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_TREE_BUILT && owner) {
        // Dropping every connection first means a repeated tree-built stage leaves only one
        // connection.
        NodeEvents::disconnectAll(this);
        NodeEvents::connect<DestroyedByFire, &DestroyedByFire::burned>(this, NodeEvents::ownerPath(*this),
                                                                        EnvironmentEvents::extinction);
    }
}

void DestroyedByFire::deInit()
{
    NodeEvents::disconnectAll(this);
    Component::deInit();
}

void DestroyedByFire::burned(void*)
{
    if (owner)
        Singleton<NodeManager>::instance()->delayedDestroy(owner, false);
}

} // namespace VarnelGames

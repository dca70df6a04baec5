/*
 * Turns the brain's entering and leaving of accomplished into the bird's nose-dive enter and exit
 * events on the same node. The two outgoing handles are resolved when the tree is built, and the
 * incoming listeners are connected only after the level has loaded, which comes after that
 * resolution.
 */
#include "creatures/bird/FoldOnAccomplished.h"
#include "creatures/CreatureEvents.h"

#include "bird/BirdEvents.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Singleton.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(FoldOnAccomplished, Component, 0)

void FoldOnAccomplished::describe(ComponentRows<FoldOnAccomplished>&) {}

void FoldOnAccomplished::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Both handles start empty at allocation; they are filled only at tree build and only for
        // a component that has an owner.
        m_enterNosedive.reset();
        m_exitNosedive.reset();
    } else if (stage == INIT_TREE_BUILT && owner) {
        EventManager* events = Singleton<EventManager>::instance();
        const char* path = NodeEvents::ownerPath(*this);
        m_enterNosedive = events->resolveEvent(path, BirdEvents::enterNosedive);
        m_exitNosedive = events->resolveEvent(path, BirdEvents::exitNosedive);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        ownConnections();
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<FoldOnAccomplished, &FoldOnAccomplished::enterAccomplished>(
            this, path, CreatureEvents::enterAccomplished);
        NodeEvents::connect<FoldOnAccomplished, &FoldOnAccomplished::exitAccomplished>(
            this, path, CreatureEvents::exitAccomplished);
    }
}

void FoldOnAccomplished::enterAccomplished(void*)
{
    // The component itself travels as the event's payload.
    Singleton<EventManager>::instance()->emitEvent(m_enterNosedive, this);
}

void FoldOnAccomplished::exitAccomplished(void*)
{
    Singleton<EventManager>::instance()->emitEvent(m_exitNosedive, this);
}

} // namespace VarnelGames

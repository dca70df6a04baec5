/*
 * Re-emits the level's start and the global unload under its own node's path, with itself as the
 * data, so the node's other components can join both by node name.
 */
#include "components/logic/ObjectStateEvent.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"
#include "core/SceneEvents.h"
#include "core/Symbols.h"

namespace VRN {

VRN_REGISTER_COMPONENT(ObjectStateEvent, Component, UPDATE_NONE)

void ObjectStateEvent::describe(ComponentRows<ObjectStateEvent>&) {}

void ObjectStateEvent::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage != INIT_LEVEL_STARTED)
        return;
    // Emitted before joining the global unload, so a listener on this node hears the start first.
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), FixedSymbolize(SceneEvents::levelStarts), this);
    NodeEvents::connectGlobal<ObjectStateEvent, &ObjectStateEvent::unloadLevel>(this, FixedSymbolize(SceneEvents::unloadLevel));
}

void ObjectStateEvent::deInit()
{
    Component::deInit();
    NodeEvents::disconnectAll(this);
}

void ObjectStateEvent::unloadLevel(void*)
{
    // The data of the global event is dropped, and this component is sent instead.
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), FixedSymbolize(SceneEvents::unloadLevel), this);
}

} // namespace VRN

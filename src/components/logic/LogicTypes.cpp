#include "components/ComponentTypeLists.h"

#include "components/logic/AStar.h"
#include "components/logic/Activator.h"
#include "components/logic/CameraTriggered.h"
#include "components/logic/Capacitor.h"
#include "components/logic/CountdownProgress.h"
#include "components/logic/EventAction.h"
#include "components/logic/EventDemux.h"
#include "components/logic/EventPropertyCallback.h"
#include "components/logic/MarkovChainComponent.h"
#include "components/logic/ObjectStateEvent.h"
#include "components/logic/Pathfinder.h"
#include "components/logic/RepeatedEventSender.h"
#include "components/logic/Spawner.h"
#include "components/logic/Stream.h"
#include "components/logic/Timer.h"
#include "components/logic/Trigger.h"
#include "components/logic/TriggerNotifier.h"
#include "core/TypeList.h"

namespace VRN {

// The timer, then the countdown that writes its notches into the progress
// circle in the render stage, before the circle files them.
void timerTypes(TypeList& list)
{
    list.add<Timer>();
    list.add<CountdownProgress>();
}

// The area sensor and its notifier; the abstract base of components that
// run an action on a node event before the camera-triggered events.
void triggerTypes(TypeList& list)
{
    list.add<Trigger>();
    list.add<TriggerNotifier>();
    list.add<EventAction>();
    list.add<CameraTriggered>();
}

// The spawner, with templates, tasks and actions.
void spawnerTypes(TypeList& list)
{
    list.add<Spawner>();
}

// The grid search steps at stage 8 before anything reads its answers;
// path finders, streams and Markov chains have no per-tick work.
void searchTypes(TypeList& list)
{
    list.add<AStar>();
    list.add<Pathfinder>();
    list.add<Stream>();
    list.add<MarkovChainComponent>();
}

// Event logic that data wires: none derives from another; only the
// capacitor has per-tick work (its leak at stage 4).
void eventLogicTypes(TypeList& list)
{
    list.add<Capacitor>();
    list.add<Activator>();
    list.add<EventDemux>();
    list.add<EventPropertyCallback>();
    list.add<ObjectStateEvent>();
    list.add<RepeatedEventSender>();
}

} // namespace VRN

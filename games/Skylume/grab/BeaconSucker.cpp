#include "grab/BeaconSucker.h"

#include "grab/Beacon.h"

#include "components/NodeEvents.h"
#include "componentsystem/ComponentRows.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(BeaconSucker, Component, 0)

void BeaconSucker::describe(ComponentRows<BeaconSucker>&) {}

void BeaconSucker::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_LEVEL_LOADED)
        NodeEvents::connect<BeaconSucker, &BeaconSucker::releaseBeacon>(this, NodeEvents::ownerPath(*this),
                                                                        "onGrabPressed");
}

void BeaconSucker::deInit()
{
    NodeEvents::disconnect(this, NodeEvents::ownerPath(*this), "onGrabPressed");
    Component::deInit();
}

void BeaconSucker::releaseBeacon(void*)
{
    Beacon* beacon = Beacon::get();
    if (beacon && owner && beacon->holder() == owner)
        beacon->forceRelease();
}

} // namespace VarnelGames

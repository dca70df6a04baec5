#pragma once
// Gives the other components of its node two node events for the life of
// the level: "levelStarts" when the level starts (at once for a node made
// while a level runs) and "unloadLevel" when the level is about to be
// unloaded, while every node still exists.
#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class ObjectStateEvent : public Component {
    VRN_COMPONENT(ObjectStateEvent)
public:
    struct Def : Component::Def {};

    void init(void* data, InitStage stage) override;
    // Leaves the global "unloadLevel": a component destroyed while the
    // level runs must not be reached by it.
    void deInit() override;

    void unloadLevel(void* data);
};

} // namespace VRN

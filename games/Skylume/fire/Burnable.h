#pragma once
// Something that can burn. Lighting it raises "onIgnition" on its node with
// the igniter as payload; putting it out raises "onExtinction".
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

namespace VarnelGames {

class Burnable : public VRN::Component {
    VRN_COMPONENT(Burnable)
public:
    struct Def : VRN::Component::Def {
        bool isBurning = false;
    };

    void init(void* data, VRN::InitStage stage) override;

    void ignite(void* igniter);
    void burn(void* igniter) { ignite(igniter); }
    void extinguish();
    // True lights it with itself as igniter.
    void setBurning(bool burning);
    bool isBurning() const { return m_burning; }

private:
    void raise(VRN::EventHandle& handle, const char* name, void* payload);

    bool m_burning = false;
    VRN::EventHandle m_ignition;
    VRN::EventHandle m_extinction;
};

} // namespace VarnelGames

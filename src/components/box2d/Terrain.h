#pragma once
// Marks the fixtures of its node as terrain with a traversal cost: the
// collision grid gives the cells they cover that cost, whatever the body.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VRN {

class Terrain : public Component {
    VRN_COMPONENT(Terrain)
public:
    struct Settings {
        uint8_t cost = 100;
    };
    struct Def : Component::Def, Settings {};

    uint8_t cost() const { return m_settings.cost; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN

#pragma once
// Marks the fixtures of its node as terrain with a traversal cost: the
// collision grid gives the cells they cover that cost, whatever the body.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VRN {

class Terrain : public Component {
    VRN_COMPONENT(Terrain)
public:
    struct Def : Component::Def {
        uint8_t cost = 100;
    };
    uint8_t m_cost = 100;
};

} // namespace VRN

#pragma once
// Marks a ground creature: a held bird's flap helps such a holder less.
// Its movement comes with the creatures.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class MammalMovement : public VRN::Component {
    VRN_COMPONENT(MammalMovement)
public:
    struct Def : VRN::Component::Def {};
};

} // namespace VarnelGames

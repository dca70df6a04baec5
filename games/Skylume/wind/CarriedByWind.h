#pragma once
// Measures the wind of the force grid at its node every simulation tick and
// publishes it as "appliedForce"; what the wind does with a bird is the
// bird's flying movement's business.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

namespace VRN {
class ForceGrid;
}

namespace VarnelGames {

class CarriedByWind : public VRN::Component {
    VRN_COMPONENT(CarriedByWind)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    glm::vec2 appliedForce() const { return m_appliedForce; }

private:
    VRN::ForceGrid* m_grid = nullptr;
    glm::vec2 m_appliedForce{0.0f, 0.0f};
};

} // namespace VarnelGames

#include "CameraProbes.h"

#include "core/properties/Property.h"

namespace VRN::CameraProbes {

bool FakeBody::present = false;
glm::vec2 FakeBody::velocity{0.0f, 0.0f};

VRN_REGISTER_COMPONENT(BirdFlyingMovement, "", 0)

void BirdFlyingMovement::staticInitialise()
{
    PropertyTable<BirdFlyingMovement>("BirdFlyingMovement")
        .member(&BirdFlyingMovement::m_maxGlideVelocity, PropertyType::f32, "maxGlideVelocity", 20.0f);
}

void BirdFlyingMovement::addDefProperties() {}

VRN_REGISTER_COMPONENT(BoxProbe, "Spatial2d", 0)

void BoxProbe::staticInitialise() {}
void BoxProbe::addDefProperties() {}

} // namespace VRN::CameraProbes

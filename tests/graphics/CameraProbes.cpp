/*
 * Registers two component types for the camera tests. BirdFlyingMovement has one float property,
 * maxGlideVelocity, defaulting to 20, and BoxProbe sits on Spatial2d; both have empty row
 * descriptions. A static TestTypes object adds both to the type list, and the FakeBody statics
 * start with no body.
 */
#include "CameraProbes.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

namespace VRN::CameraProbes {

bool FakeBody::present = false;
glm::vec2 FakeBody::velocity{0.0f, 0.0f};

VRN_REGISTER_COMPONENT(BirdFlyingMovement, Component, 0)

void BirdFlyingMovement::staticInitialise()
{
    PropertyTable<BirdFlyingMovement>("BirdFlyingMovement")
        .member(&BirdFlyingMovement::m_maxGlideVelocity, PropertyType::f32, "maxGlideVelocity", 20.0f);
}

void BirdFlyingMovement::describe(ComponentRows<BirdFlyingMovement>&) {}

VRN_REGISTER_COMPONENT(BoxProbe, Spatial2d, 0)

void BoxProbe::describe(ComponentRows<BoxProbe>&) {}

namespace {
void probeTypes(TypeList& list)
{
    list.add<BirdFlyingMovement>();
    list.add<BoxProbe>();
}
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::CameraProbes

/*
 * Registers the falloff row, limited to 0..1 in steps of 0.01, and sets its value at allocation.
 * Its update does nothing.
 */
#include "components/particlesystems/DistanceAlphaAffector.h"

#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(DistanceAlphaAffector, ParticleAffector, UPDATE_32)

void DistanceAlphaAffector::describe(ComponentRows<DistanceAlphaAffector>& rows)
{
    rows.settings<&DistanceAlphaAffector::m_settings>().bind<&Settings::falloffFactor>(
        PropertyType::f32, "falloffFactor", "min=0.0 max=1.0 step=0.01");
}


void DistanceAlphaAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    // Applying a definition then sets the value from data.
    if (stage == INIT_ALLOCATED)
        m_settings.falloffFactor = 0.4f;
}

} // namespace VRN

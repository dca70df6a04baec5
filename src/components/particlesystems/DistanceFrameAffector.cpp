/*
 * Registers the two byte-wide frame rows and forwards init to the base. The class adds no
 * per-frame work.
 */
#include "components/particlesystems/DistanceFrameAffector.h"

#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(DistanceFrameAffector, ParticleAffector, UPDATE_32)

void DistanceFrameAffector::describe(ComponentRows<DistanceFrameAffector>& rows)
{
    rows.settings<&DistanceFrameAffector::m_settings>()
        .bind<&Settings::startFrame>(PropertyType::u8, "startFrame")
        .bind<&Settings::frameRange>(PropertyType::u8, "frameRange");
}


// Only the base's staging runs here, and nothing resets the settings at allocation.
void DistanceFrameAffector::init(void* data, InitStage stage) { ParticleAffector::init(data, stage); }

} // namespace VRN

#include "components/particlesystems/DistanceFrameAffector.h"

#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(DistanceFrameAffector, ParticleAffector, UPDATE_32)

void DistanceFrameAffector::describe(ComponentRows<DistanceFrameAffector>& rows)
{
    rows.bind<&Def::startFrame, &DistanceFrameAffector::startFrame>(PropertyType::u8, "startFrame")
        .bind<&Def::frameRange, &DistanceFrameAffector::frameRange>(PropertyType::u8, "frameRange");
}


void DistanceFrameAffector::init(void* data, InitStage stage) { ParticleAffector::init(data, stage); }

} // namespace VRN

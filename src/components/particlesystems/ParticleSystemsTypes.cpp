#include "components/ComponentTypeLists.h"

#include "components/particlesystems/AlphaFaderAffector.h"
#include "components/particlesystems/AnimationAffector.h"
#include "components/particlesystems/ColorEnvelopeAffector.h"
#include "components/particlesystems/ColorEnvelopeAffector2.h"
#include "components/particlesystems/ColorFaderAffector.h"
#include "components/particlesystems/DistanceAlphaAffector.h"
#include "components/particlesystems/DistanceFrameAffector.h"
#include "components/particlesystems/EmissionRateAffector.h"
#include "components/particlesystems/FadeInOutAffector.h"
#include "components/particlesystems/ForceGridAffector.h"
#include "components/particlesystems/ForceGridMover.h"
#include "components/particlesystems/ForceGridPusher.h"
#include "components/particlesystems/ForceGridScaler.h"
#include "components/particlesystems/LifetimeAffector.h"
#include "components/particlesystems/LinearVelocityAffector.h"
#include "components/particlesystems/MovementAffector.h"
#include "components/particlesystems/ParticleAffector.h"
#include "components/particlesystems/ParticleRenderer.h"
#include "components/particlesystems/ParticleRendererBase.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/particlesystems/RibbonParticleRenderer.h"
#include "components/particlesystems/SizeAffector.h"
#include "components/particlesystems/SkipAheadMovementAffector.h"
#include "components/particlesystems/TriangleParticleRenderer.h"
#include "components/particlesystems/VelocityStretchAffector.h"
#include "core/TypeList.h"

namespace VRN {

// The emitter, then the affectors in the order of the family's affector
// table: types of one stage run in this order, and the later type wins a
// field two of them write (a colour fader's alpha over a fade in and out's,
// an envelope's colour over a fader's). The rate, follow and lifetime
// affectors first, the movers, the faders, envelopes and frame types, then
// the wind-field affectors under their abstract base. The renderers last.
void particleSystemsTypes(TypeList& list)
{
    list.add<ParticleSystem>();
    list.add<ParticleAffector>();
    list.add<EmissionRateAffector>();
    list.add<LinearVelocityAffector>();
    list.add<LifetimeAffector>();
    list.add<SkipAheadMovementAffector>();
    list.add<MovementAffector>();
    list.add<VelocityStretchAffector>();
    list.add<AlphaFaderAffector>();
    list.add<SizeAffector>();
    list.add<FadeInOutAffector>();
    list.add<ColorFaderAffector>();
    list.add<ColorEnvelopeAffector>();
    list.add<ColorEnvelopeAffector2>();
    list.add<DistanceFrameAffector>();
    list.add<AnimationAffector>();
    list.add<DistanceAlphaAffector>();
    list.add<ForceGridAffector>();
    list.add<ForceGridMover>();
    list.add<ForceGridScaler>();
    list.add<ForceGridPusher>();
    list.add<ParticleRendererBase>();
    list.add<TriangleParticleRenderer>();
    list.add<RibbonParticleRenderer>();
    list.add<ParticleRenderer>();
}

} // namespace VRN

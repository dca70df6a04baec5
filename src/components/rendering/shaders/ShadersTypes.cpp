/*
 * Adds the colour-and-light post-process component types to a type list, one add per type.
 */
#include "components/ComponentTypeLists.h"

#include "components/rendering/shaders/ColorAndLightShader.h"
#include "components/rendering/shaders/ColorTemperature.h"
#include "components/rendering/shaders/Exposure.h"
#include "components/rendering/shaders/HueShiftLigthness.h"
#include "components/rendering/shaders/Noise.h"
#include "components/rendering/shaders/TonemapFilmic.h"
#include "core/TypeList.h"

namespace VRN {

// The colour-and-light post-process parameters: the base before the five.
void shadersTypes(TypeList& list)
{
    // Noise and TonemapFilmic register with ColorAndLightShader as their base, so the base type is
    // listed as well.
    list.add<ColorAndLightShader>();
    list.add<ColorTemperature>();
    list.add<Exposure>();
    list.add<TonemapFilmic>();
    list.add<HueShiftLigthness>();
    list.add<Noise>();
}

} // namespace VRN

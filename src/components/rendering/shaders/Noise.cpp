/*
 * Keeps the noise factor and strength and writes them as the material parameters "noiseFactor" and
 * "noiseStrength". The symbols are looked up at level load, and both values are written then if
 * the component is active. After that, each setter stores its value and writes it only while
 * active, and setActive writes either the factor or 0.
 */
#include "components/rendering/shaders/Noise.h"

#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Noise, ColorAndLightShader, UPDATE_NONE)

void Noise::describe(ComponentRows<Noise>& rows)
{
    // Both properties are exposed through their getter and setter, so an edited value goes through
    // the same active check as a call in code.
    rows.bind<&Def::noiseStrength, &Noise::noiseStrength, &Noise::setNoiseStrength>(PropertyType::f32, "noiseStrength",
                                                                                    "step=0.01 min=0 max=1")
        .bind<&Def::noiseFactor, &Noise::noiseFactor, &Noise::setNoiseFactor>(PropertyType::f32, "noiseFactor",
                                                                              "step=0.01 min=0 max=1");
}

void Noise::init(void* data, InitStage stage)
{
    ColorAndLightShader::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_factorSymbol = m_strengthSymbol = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        m_factorSymbol = FixedSymbolize("noiseFactor");
        m_strengthSymbol = FixedSymbolize("noiseStrength");
        if (active()) {
            writeParameter(m_factorSymbol, m_settings.noiseFactor);
            writeParameter(m_strengthSymbol, m_settings.noiseStrength);
        }
    }
}

void Noise::setActive(bool on)
{
    // Before level load the symbol is still null and nothing is written; the strength is left as
    // it is in both states.
    if (m_material && m_factorSymbol)
        writeParameter(m_factorSymbol, on ? m_settings.noiseFactor : 0.0f);
    ColorAndLightShader::setActive(on);
}

void Noise::setNoiseFactor(float value)
{
    m_settings.noiseFactor = value;
    if (active())
        writeParameter(m_factorSymbol, value);
}

void Noise::setNoiseStrength(float value)
{
    m_settings.noiseStrength = value;
    if (active())
        writeParameter(m_strengthSymbol, value);
}

} // namespace VRN

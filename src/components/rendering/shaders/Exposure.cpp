/*
 * Writes three float parameters, "exposure", "offset" and "gamma", to the post-process material.
 * The symbols are made at level load, where the stored values are written if the component is
 * active. Each setter stores its value and writes it while active. setActive writes the stored
 * values on activation and 1, 0, 1 on deactivation.
 */
#include "components/rendering/shaders/Exposure.h"

#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Exposure, ColorAndLightShader, UPDATE_NONE)

void Exposure::describe(ComponentRows<Exposure>& rows)
{
    rows.bind<&Def::offset, &Exposure::offset, &Exposure::setOffset>(PropertyType::f32, "offset",
                                                                      "step=0.01 min=-0.5 max=0.5")
        .bind<&Def::gamma, &Exposure::gamma, &Exposure::setGamma>(PropertyType::f32, "gamma", "step=0.05 min=0 max=10")
        .bind<&Def::exposure, &Exposure::exposure, &Exposure::setExposure>(PropertyType::f32, "exposure",
                                                                            "step=0.05 min=0 max=20000");
}

void Exposure::init(void* data, InitStage stage)
{
    ColorAndLightShader::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_exposureSymbol = m_offsetSymbol = m_gammaSymbol = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        m_exposureSymbol = FixedSymbolize("exposure");
        m_offsetSymbol = FixedSymbolize("offset");
        m_gammaSymbol = FixedSymbolize("gamma");
        // An inactive component writes nothing here, so the parameters keep their current values.
        if (active()) {
            writeParameter(m_exposureSymbol, m_settings.exposure);
            writeParameter(m_offsetSymbol, m_settings.offset);
            writeParameter(m_gammaSymbol, m_settings.gamma);
        }
    }
}

void Exposure::setActive(bool on)
{
    // m_exposureSymbol is set only at level load, so a setActive before then writes nothing and
    // only changes the active state.
    if (m_material && m_exposureSymbol) {
        writeParameter(m_exposureSymbol, on ? m_settings.exposure : 1.0f);
        writeParameter(m_offsetSymbol, on ? m_settings.offset : 0.0f);
        writeParameter(m_gammaSymbol, on ? m_settings.gamma : 1.0f);
    }
    // The writes come before the base call and do not depend on active(), so both activation and
    // deactivation reach the material.
    ColorAndLightShader::setActive(on);
}

void Exposure::setExposure(float value)
{
    m_settings.exposure = value;
    if (active())
        writeParameter(m_exposureSymbol, value);
}

void Exposure::setOffset(float value)
{
    m_settings.offset = value;
    if (active())
        writeParameter(m_offsetSymbol, value);
}

void Exposure::setGamma(float value)
{
    m_settings.gamma = value;
    if (active())
        writeParameter(m_gammaSymbol, value);
}

} // namespace VRN

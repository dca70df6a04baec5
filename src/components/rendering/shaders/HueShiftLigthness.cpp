/*
 * Drives the "applyHSL", "saturation" and "ligthness" parameters of the post-process material.
 * Activation writes apply = 1 together with the stored values; deactivation writes zeros to all
 * three.
 */
#include "components/rendering/shaders/HueShiftLigthness.h"

#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"

namespace VRN {

VRN_REGISTER_COMPONENT(HueShiftLigthness, ColorAndLightShader, UPDATE_NONE)

void HueShiftLigthness::describe(ComponentRows<HueShiftLigthness>& rows)
{
    using H = HueShiftLigthness;
    rows.bind<&Def::ligthness, &H::ligthness, &H::setLigthness>(PropertyType::f32, "ligthness", "step=0.1 min=0 max=100")
        .bind<&Def::saturation, &H::saturation, &H::setSaturation>(PropertyType::f32, "saturation",
                                                                   "step=0.1 min=0 max=100");
}

void HueShiftLigthness::init(void* data, InitStage stage)
{
    ColorAndLightShader::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_saturationSymbol = m_ligthnessSymbol = m_applySymbol = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        m_saturationSymbol = FixedSymbolize("saturation");
        m_ligthnessSymbol = FixedSymbolize("ligthness");
        m_applySymbol = FixedSymbolize("applyHSL");
        // Re-applies the current state so that the material matches it from level load on.
        setActive(active());
    }
}

void HueShiftLigthness::setActive(bool on)
{
    if (m_material && m_applySymbol) {
        const float apply = on ? 1.0f : 0.0f;
        writeParameter(m_applySymbol, apply);
        // Multiplying by apply gives the stored value when on and 0 when off: a saturation of 40
        // writes 40 or 0.
        writeParameter(m_saturationSymbol, m_settings.saturation * apply);
        writeParameter(m_ligthnessSymbol, m_settings.ligthness * apply);
    }
    ColorAndLightShader::setActive(on);
}

void HueShiftLigthness::setSaturation(float value)
{
    m_settings.saturation = value;
    // Written at once, whether or not the component is active.
    writeParameter(m_saturationSymbol, value);
}

void HueShiftLigthness::setLigthness(float value)
{
    m_settings.ligthness = value;
    writeParameter(m_ligthnessSymbol, value);
}

} // namespace VRN

/*
 * Holds the seven shape values of a filmic tone curve and the weight it is applied with, and
 * writes them into material parameters. At level load each curve value is written under its
 * "filmicTM" symbol whatever the state, while "tonemap" gets applyFactor only when active. After
 * that, the curve setters go through setCurve, which always writes, and applyFactor and activation
 * write "tonemap" as applyFactor or 0.
 */
#include "components/rendering/shaders/TonemapFilmic.h"

#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"

namespace VRN {

VRN_REGISTER_COMPONENT(TonemapFilmic, ColorAndLightShader, UPDATE_NONE)

void TonemapFilmic::describe(ComponentRows<TonemapFilmic>& rows)
{
    using T = TonemapFilmic;
    // The property keeps the spelling "toeDenimonator" as level data sees it; the material symbol
    // it drives is spelled "filmicTMToeDenominator".
    rows.bind<&Def::shoulderStrength, &T::shoulderStrength, &T::setShoulderStrength>(PropertyType::f32, "shoulderStrength",
                                                                                     "step=0.05 min=0 max=1")
        .bind<&Def::linearStrength, &T::linearStrength, &T::setLinearStrength>(PropertyType::f32, "linearStrength",
                                                                               "step=0.05 min=0 max=1")
        .bind<&Def::linearWhitePoint, &T::linearWhitePoint, &T::setLinearWhitePoint>(PropertyType::f32, "linearWhitePoint",
                                                                                     "step=0.1 min=0 max=15")
        .bind<&Def::toeDenimonator, &T::toeDenimonator, &T::setToeDenimonator>(PropertyType::f32, "toeDenimonator",
                                                                               "step=0.05 min=0 max=1")
        .bind<&Def::toeNumerator, &T::toeNumerator, &T::setToeNumerator>(PropertyType::f32, "toeNumerator",
                                                                         "step=0.01 min=0 max=1")
        .bind<&Def::toeStrength, &T::toeStrength, &T::setToeStrength>(PropertyType::f32, "toeStrength",
                                                                      "step=0.05 min=0 max=1")
        .bind<&Def::linearAngle, &T::linearAngle, &T::setLinearAngle>(PropertyType::f32, "linearAngle",
                                                                      "step=0.05 min=0 max=1")
        .bind<&Def::applyFactor, &T::applyFactor, &T::setApplyFactor>(PropertyType::f32, "applyFactor",
                                                                      "step=0.1 min=0 max=1");
}

void TonemapFilmic::init(void* data, InitStage stage)
{
    ColorAndLightShader::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_tonemapSymbol = nullptr;
        // All eight symbols stay null until INIT_LEVEL_LOADED looks them up.
        for (const char*& symbol : m_curveSymbols)
            symbol = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        // Indexed by Curve: the order must follow the enum from Shoulder to WhitePoint, or a
        // setter would write its value under another curve's name.
        static const char* const names[CurveCount] = {
            "filmicTMShoulderStrength", "filmicTMLinearStrength", "filmicTMLinearAngle",    "filmicTMToeStrength",
            "filmicTMToeNumerator",     "filmicTMToeDenominator", "filmicTMLinearWhitePoint"};
        for (unsigned i = 0; i < CurveCount; ++i)
            m_curveSymbols[i] = FixedSymbolize(names[i]);
        m_tonemapSymbol = FixedSymbolize("tonemap");
        // Same enum order as names, so values[i] pairs with m_curveSymbols[i]; index 5, for
        // example, is toeDenimonator, written as "filmicTMToeDenominator".
        const float values[CurveCount] = {m_settings.shoulderStrength, m_settings.linearStrength,
                                          m_settings.linearAngle,      m_settings.toeStrength,
                                          m_settings.toeNumerator,     m_settings.toeDenimonator,
                                          m_settings.linearWhitePoint};
        for (unsigned i = 0; i < CurveCount; ++i)
            writeParameter(m_curveSymbols[i], values[i]);
        // When inactive, "tonemap" is not written at load; only the curve shape is.
        if (active())
            writeParameter(m_tonemapSymbol, m_settings.applyFactor);
    }
}

// Stores into the Settings field the setter passes and writes the curve's symbol, with no check of
// the active state.
void TonemapFilmic::setCurve(float& field, float value, Curve which)
{
    field = value;
    writeParameter(m_curveSymbols[which], value);
}

void TonemapFilmic::setApplyFactor(float value)
{
    m_settings.applyFactor = value;
    if (active())
        writeParameter(m_tonemapSymbol, value);
}

void TonemapFilmic::setActive(bool on)
{
    // m_material is tested together with the symbol so that nothing is written before level load;
    // the base class's setActive runs after the write.
    if (m_material && m_tonemapSymbol)
        writeParameter(m_tonemapSymbol, on ? m_settings.applyFactor : 0.0f);
    ColorAndLightShader::setActive(on);
}

} // namespace VRN

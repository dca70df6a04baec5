/*
 * Maps a colour temperature to a tint. setKelvin turns the kelvin value into a fractional row of
 * the 391-row TABLE, and blendRows mixes the two nearest rows. setColor stores the result and
 * writes it to "shiftColor" only while the component is active. setActive orders its steps so that
 * activation writes the colour of the stored temperature and deactivation writes white before
 * switching off.
 */
#include "components/rendering/shaders/ColorTemperature.h"

#include "componentsystem/ComponentRows.h"
#include "core/Symbols.h"

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(ColorTemperature, ColorAndLightShader, UPDATE_NONE)

const glm::vec3 ColorTemperature::TABLE[TableRows] = {
#include "components/rendering/shaders/BlackbodyTable.inc"
};

void ColorTemperature::describe(ComponentRows<ColorTemperature>& rows)
{
    rows.objectTable().readOnly<&ColorTemperature::color>(PropertyType::V3f, "color");
    rows.bind<&Def::kelvin, &ColorTemperature::kelvin, &ColorTemperature::setKelvin>(
        PropertyType::f32, "kelvin", "step=100 min=1000 max=40000");
}

void ColorTemperature::init(void* data, InitStage stage)
{
    ColorAndLightShader::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_shiftColorSymbol = nullptr;
    } else if (stage == INIT_LEVEL_LOADED) {
        m_shiftColorSymbol = FixedSymbolize("shiftColor");
        setKelvin(m_settings.kelvin);
    }
}

namespace {

// Rows f = floor(x) and c = ceil(x), weighted by their distance from x.
glm::vec3 blendRows(const glm::vec3* table, float x)
{
    const float f = std::floor(x);
    const float c = std::ceil(x);
    const float w = c - x;
    // At a whole x, f equals c and w is 0, so row x is returned alone; x = 40.5 gives half of row
    // 40 and half of row 41.
    return table[static_cast<unsigned>(c)] * (1.0f - w) + table[static_cast<unsigned>(f)] * w;
}

} // namespace

void ColorTemperature::setKelvin(float kelvin)
{
    m_settings.kelvin = kelvin;
    float x = 0.0f;
    if (kelvin <= 1000.0f)
        x = 0.0f;
    else if (kelvin >= 40000.0f)
        x = static_cast<float>(TableRows - 1);
    else
        x = (kelvin + -1000.0f) / 39000.0f * 390.0f;
    // A NaN temperature compares false both ways; row 0 keeps the read in
    // the table.
    if (!(x >= 0.0f))
        x = 0.0f;
    setColor(blendRows(TABLE, x));
}

glm::vec3 ColorTemperature::getColor(float t)
{
    const float x = t * 390.0f;
    if (!(x >= 0.0f) || x > 390.0f)
        return TABLE[x > 390.0f ? TableRows - 1 : 0];
    return blendRows(TABLE, x);
}

void ColorTemperature::setColor(glm::vec3 colour)
{
    if (!active())
        return;
    m_color = colour;
    writeParameter(m_shiftColorSymbol, m_color);
}

void ColorTemperature::setActive(bool on)
{
    if (on) {
        // Activated first, because setColor writes nothing while the component is inactive.
        ColorAndLightShader::setActive(true);
        setKelvin(m_settings.kelvin);
    } else {
        // White is written while the component is still active; after the base call, setColor
        // would skip the write.
        setColor(glm::vec3(1.0f));
        ColorAndLightShader::setActive(false);
    }
}

} // namespace VRN

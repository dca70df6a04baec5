#pragma once
// Tints the post-processed image with the colour of a light of a given
// colour temperature: kelvin through the blackbody table into "shiftColor".
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class ColorTemperature : public ColorAndLightShader {
    VRN_COMPONENT(ColorTemperature)
public:
    // The settings; their defaults are written here only.
    struct Settings {
        float kelvin = 5000.0f;
    };
    struct Def : ColorAndLightShader::Def, Settings {};

    static constexpr unsigned TableRows = 391; // 1000 K to 40000 K, 100 K apart
    static const glm::vec3 TABLE[TableRows];

    // Stage 3: the stored temperature applied (written when active).
    void init(void* data, InitStage stage) override;
    // Activation writes the colour of the stored temperature; deactivation
    // of an active component writes white first.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    float kelvin() const { return m_settings.kelvin; }
    // Stored unclamped; the colour (clamped to the table) is written only
    // while active.
    void setKelvin(float kelvin);
    glm::vec3 color() const { return m_color; }
    // Stores and writes the colour while active; nothing while inactive.
    void setColor(glm::vec3 colour);
    // The table at t in 0..1 (t * 390 rows), blended, not clamped.
    static glm::vec3 getColor(float t);

private:
    glm::vec3 m_color{0.0f};
    Settings m_settings;
    const char* m_shiftColorSymbol = nullptr;
};

} // namespace VRN

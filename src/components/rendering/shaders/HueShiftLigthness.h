#pragma once
// Saturation and lightness scaling of the post-processed image, switched by
// "applyHSL". The setters write their raw value whatever the state.
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class HueShiftLigthness : public ColorAndLightShader {
    VRN_COMPONENT(HueShiftLigthness)
public:
    // The settings; their defaults are written here only.
    struct Settings {
        float ligthness = 1.0f;
        float saturation = 1.0f;
    };
    struct Def : ColorAndLightShader::Def, Settings {};

    // Stage 3: writes as its activation or deactivation would.
    void init(void* data, InitStage stage) override;
    // "applyHSL" 1 and the two values, or three zeros.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    float saturation() const { return m_settings.saturation; }
    void setSaturation(float value);
    float ligthness() const { return m_settings.ligthness; }
    void setLigthness(float value);

private:
    Settings m_settings;
    const char* m_saturationSymbol = nullptr;
    const char* m_ligthnessSymbol = nullptr;
    const char* m_applySymbol = nullptr;
};

} // namespace VRN

#pragma once
// Saturation and lightness scaling of the post-processed image, switched by
// "applyHSL". The setters write their raw value whatever the state.
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class HueShiftLigthness : public ColorAndLightShader {
    VRN_COMPONENT(HueShiftLigthness)
public:
    struct Def : ColorAndLightShader::Def {
        float ligthness = 1.0f;
        float saturation = 1.0f;
    };

    // Stage 3: writes as its activation or deactivation would.
    void init(void* data, InitStage stage) override;
    // "applyHSL" 1 and the two values, or three zeros.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    float saturation() const { return m_saturation; }
    void setSaturation(float value);
    float ligthness() const { return m_ligthness; }
    void setLigthness(float value);

private:
    float m_saturation = 1.0f;
    float m_ligthness = 1.0f;
    const char* m_saturationSymbol = nullptr;
    const char* m_ligthnessSymbol = nullptr;
    const char* m_applySymbol = nullptr;
};

} // namespace VRN

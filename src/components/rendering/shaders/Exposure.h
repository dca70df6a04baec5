#pragma once
// Brightness and contrast of the post-processed image: "exposure", "offset"
// and "gamma", neutral (1, 0, 1) while the component is inactive.
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class Exposure : public ColorAndLightShader {
    VRN_COMPONENT(Exposure)
public:
    // The settings; their defaults are written here only.
    struct Settings {
        float offset = 0.0f;
        float gamma = 1.0f;
        float exposure = 1.0f;
    };
    struct Def : ColorAndLightShader::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Own values on activation, neutral ones on deactivation.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    // Each stores its value and writes it while active.
    float exposure() const { return m_settings.exposure; }
    void setExposure(float value);
    float offset() const { return m_settings.offset; }
    void setOffset(float value);
    float gamma() const { return m_settings.gamma; }
    void setGamma(float value);

private:
    Settings m_settings;
    const char* m_exposureSymbol = nullptr;
    const char* m_offsetSymbol = nullptr;
    const char* m_gammaSymbol = nullptr;
};

} // namespace VRN

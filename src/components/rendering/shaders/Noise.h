#pragma once
// Image noise of the post-processed image: a factor (how much; 0 is off) and
// a strength. Activation brings back the factor only.
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class Noise : public ColorAndLightShader {
    VRN_COMPONENT(Noise)
public:
    // The settings; their defaults are written here only.
    struct Settings {
        float noiseStrength = 0.4f;
        float noiseFactor = 0.0f;
    };
    struct Def : ColorAndLightShader::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // "noiseFactor" := noiseFactor while active, 0 while not.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    // Both store, and write while active.
    float noiseFactor() const { return m_settings.noiseFactor; }
    void setNoiseFactor(float value);
    float noiseStrength() const { return m_settings.noiseStrength; }
    void setNoiseStrength(float value);

private:
    Settings m_settings;
    const char* m_factorSymbol = nullptr;
    const char* m_strengthSymbol = nullptr;
};

} // namespace VRN

#pragma once
// Image noise of the post-processed image: a factor (how much; 0 is off) and
// a strength. Activation brings back the factor only.
#include "components/rendering/shaders/ColorAndLightShader.h"

namespace VRN {

class Noise : public ColorAndLightShader {
    VRN_COMPONENT(Noise)
public:
    struct Def : ColorAndLightShader::Def {
        float noiseStrength = 0.4f;
        float noiseFactor = 0.0f;
    };

    void init(void* data, InitStage stage) override;
    // "noiseFactor" := noiseFactor while active, 0 while not.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    // Both store, and write while active.
    float noiseFactor() const { return m_noiseFactor; }
    void setNoiseFactor(float value);
    float noiseStrength() const { return m_noiseStrength; }
    void setNoiseStrength(float value);

private:
    float m_noiseFactor = 0.0f;
    float m_noiseStrength = 0.4f;
    const char* m_factorSymbol = nullptr;
    const char* m_strengthSymbol = nullptr;
};

} // namespace VRN

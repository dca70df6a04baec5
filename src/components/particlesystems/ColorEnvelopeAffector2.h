#pragma once
// Colours each particle from a four-phase envelope whose phase lengths are
// fractions of the particle's life, optionally repeating every "interval".
// A particle of no lifetime has no life fraction: it fails every phase test
// and shows "endColor" (so never built with fast maths).
#include "components/particlesystems/ParticleAffector.h"

#include <glm/vec4.hpp>

namespace VRN {

class ColorEnvelopeAffector2 : public ParticleAffector {
    VRN_COMPONENT(ColorEnvelopeAffector2)
public:
    struct Settings {
        glm::vec4 startColor{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec4 attackColor{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 targetColor{1.0f, 1.0f, 1.0f, 1.0f};
        glm::vec4 endColor{0.0f, 0.0f, 0.0f, 0.0f};
        glm::vec4 adsrIntervals{1.0f, 1.0f, 1.0f, 1.0f};
        float interval = -1.0f;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    // The envelope's colour at envelope time tau (life fraction).
    glm::vec4 currentParticleColor(float tau) const;

    const Settings& settings() const { return m_settings; }
    void setTargetColor(const glm::vec4& color) { m_settings.targetColor = color; }
    void setEndColor(const glm::vec4& color) { m_settings.endColor = color; }

private:
    Settings m_settings;
};

} // namespace VRN

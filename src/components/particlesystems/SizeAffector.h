#pragma once
// Blends each particle's scale from the system's "scale" to "targetSize"
// over its life (the spread drawn at birth is replaced).
#include "components/particlesystems/ParticleAffector.h"

#include <glm/vec2.hpp>

namespace VRN {

class SizeAffector : public ParticleAffector {
    VRN_COMPONENT(SizeAffector)
public:
    struct Settings {
        glm::vec2 targetSize{0.0f, 0.0f};
    };
    struct Def : ParticleAffector::Def, Settings {};

    void update(UpdateStage stage);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
};

} // namespace VRN

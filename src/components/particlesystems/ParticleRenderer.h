#pragma once
// A textured, coloured quad per particle, with a texture frame per particle
// (the integer part of its frame, kept inside the texture's frames).
#include "components/particlesystems/ParticleRendererBase.h"

namespace VRN {

class ParticleRenderer : public ParticleRendererBase {
    VRN_COMPONENT(ParticleRenderer)
public:
    static constexpr uint32_t FloatsPerVertex = 8;
    static constexpr uint32_t VerticesPerParticle = 6;

    struct Settings {
        bool rotate = false;
    };
    struct Def : ParticleRendererBase::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Also counts the texture's frames.
    void setTexture(const char* name) override;
    void update(UpdateStage stage);
    void drawParticles(uint32_t count);

    const Settings& settings() const { return m_settings; }

    uint32_t frameCount() const { return m_frameCount; }

private:
    Settings m_settings;
    uint32_t m_frameCount = 0;
};

} // namespace VRN

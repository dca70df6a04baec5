#pragma once
// Base of the renderers that draw the live particles of one particle system
// in stage 512: it binds the system (its own node's, else the node named by
// "system"), holds the texture and keeps its size equal to the emitter's.
// Particles born in world space are drawn without the node transform, those
// born in the node's frame with it.
#include "components/rendering/RenderBase2D.h"

#include <glm/vec4.hpp>

namespace VRN {

class ParticleSystem;
class Texture;

class ParticleRendererBase : public RenderBase2D {
    VRN_COMPONENT(ParticleRendererBase)
public:
    struct Settings {
        Settings();
        const char* texture = nullptr; // "defaultTexture"
        const char* system = nullptr;
        bool sorted = false;
    };
    struct Def : RenderBase2D::Def, Settings {};

    void init(void* data, InitStage stage) override;

    const Settings& settings() const { return m_settings; }
    const char* system() const { return m_settings.system; }
    // Binds the particle system of the node of that name; a name that finds
    // no node leaves the binding as it was.
    void setSystem(const char* name);
    ParticleSystem* particleSystem() const { return m_particleSystem; }
    const char* textureName() const;
    virtual void setTexture(const char* name);
    Texture* texture() const { return m_texture; }
    // The renderer's size follows the system's.
    virtual void updateParameters();

protected:
    // The system to draw this frame, or null (logged once).
    ParticleSystem* drawnSystem();
    // The node transform on exactly when the particles live in the node's
    // frame.
    void syncNodeTransform();
    // The key's floats per vertex (x, y, then u, v when textured, then
    // r, g, b, a when coloured) from the position, texture coordinates and
    // colour: a material of another layout never gets more than was filed.
    static void writeVertex(float* out, uint32_t floats, float x, float y, float u, float v, const glm::vec4& colour);

    ParticleSystem* m_particleSystem = nullptr;
    Texture* m_texture = nullptr;
    bool m_reportedNoSystem = false;

private:
    Settings m_settings;
};

} // namespace VRN

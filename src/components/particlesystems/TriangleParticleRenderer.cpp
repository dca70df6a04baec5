/*
 * Draws each particle of the attached system as a flat-coloured triangle, written as three
 * unindexed vertices into space the render manager hands out on each update. At allocation the
 * render key gets the triangle primitive mode. Later init stages set a default material when none
 * was given, then register the key. With rotate on, each particle's angle in degrees turns its
 * corners about its position.
 */
#include "components/particlesystems/TriangleParticleRenderer.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"

#include <algorithm>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(TriangleParticleRenderer, ParticleRendererBase, UPDATE_RENDER)

void TriangleParticleRenderer::describe(ComponentRows<TriangleParticleRenderer>& rows)
{
    rows.settings<&TriangleParticleRenderer::m_settings>().bind<&Settings::rotate>(PropertyType::boolType, "rotate");
}


namespace {

// Corners of a triangle with a base one unit wide and its apex about 0.866 above the base,
// pointing up; each particle scales them by its scale.x and scale.y.
constexpr float TriangleCorners[3][2] = {{-0.5f, -0.366025f}, {0.0f, 0.5f}, {0.5f, -0.366025f}};
// The same primitive-mode value the label renderer writes for triangles; no index buffer is used.
constexpr uint32_t TriangleListMode = 4;

} // namespace

void TriangleParticleRenderer::init(void* data, InitStage stage)
{
    ParticleRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_settings.rotate = false;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, TriangleListMode);
    } else {
        if (!m_material)
            setMaterial(FixedSymbolize("defaultEditorMaterial"));
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    }
}

void TriangleParticleRenderer::update(UpdateStage)
{
    ParticleSystem* system = drawnSystem();
    if (system && system->particleCount() >= 1 && visible())
        drawParticles(system->particleCount());
}

void TriangleParticleRenderer::drawParticles(uint32_t count)
{
    if (!m_particleSystem || count == 0)
        return;
    const ParticleSystem& system = *m_particleSystem;
    count = std::min(count, system.particleCount());
    float* out = nullptr;
    // Reserves three vertices per particle; if that fails or no buffer comes back, nothing is
    // drawn this frame.
    if (!Singleton<RenderManager>::instance()->registerFace(m_renderInfo, &out, VerticesPerParticle * count) || !out)
        return;
    syncNodeTransform();
    // The key's own layout: a material of fewer floats gets only those.
    const uint32_t floats = RenderMask::getVertexSize(m_renderInfo.mask);
    const Particle* particles = system.particles();
    for (uint32_t i = 0; i < count; ++i) {
        const Particle& p = particles[i];
        float s = 0.0f;
        float c = 1.0f;
        if (m_settings.rotate) {
            // Degrees to radians. At angle 90, s = 1 and c = 0, so the apex (0, 0.5) at scale 1
            // moves to (-0.5, 0): turns are counter-clockwise.
            const float a = p.angle * 0.017453292f;
            s = std::sin(a);
            c = std::cos(a);
        }
        // Only red, green and blue are read from the particle; alpha is always 1.
        const glm::vec4 colour(p.color.r, p.color.g, p.color.b, 1.0f);
        for (uint32_t k = 0; k < VerticesPerParticle; ++k) {
            float lx = TriangleCorners[k][0] * p.scale.x;
            float ly = TriangleCorners[k][1] * p.scale.y;
            if (m_settings.rotate) {
                const float rx = lx * c - ly * s;
                ly = lx * s + ly * c;
                lx = rx;
            }
            writeVertex(out, floats, p.position.x + lx, p.position.y + ly, 0.0f, 0.0f, colour);
            out += floats;
        }
    }
}

} // namespace VRN

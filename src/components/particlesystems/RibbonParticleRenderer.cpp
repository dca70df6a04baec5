/*
 * Builds one triangle strip through the emitter's keep-order list. Each particle that has a
 * successor adds two vertices, placed half its scale to either side of the direction toward the
 * next particle, and its place in the list sets the texture coordinate along the ribbon. Update
 * hands the live count to drawParticles. That call requests exactly 2 * count - 2 vertices from
 * the render manager and fills any it could not reach with degenerate copies. Init sets the strip
 * primitive mode at allocation, and in every other stage picks the material and registers the
 * mask.
 */
#include "components/particlesystems/RibbonParticleRenderer.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"

#include <algorithm>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(RibbonParticleRenderer, ParticleRendererBase, UPDATE_RENDER)

void RibbonParticleRenderer::describe(ComponentRows<RibbonParticleRenderer>&) {}


namespace {

constexpr uint32_t RibbonStripMode = 5;
constexpr float RibbonCoincident = 1.1920929e-7f;

} // namespace

void RibbonParticleRenderer::init(void* data, InitStage stage)
{
    ParticleRendererBase::init(data, stage);
    // The primitive mode is written into the mask here, before any later stage registers that mask
    // with the render manager.
    if (stage == INIT_ALLOCATED) {
        RenderMask::setPrimitiveMode(m_renderInfo.mask, RibbonStripMode);
    } else {
        chooseMaterial(FloatsPerVertex, FixedSymbolize("particles"));
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    }
}

void RibbonParticleRenderer::update(UpdateStage)
{
    ParticleSystem* system = drawnSystem();
    if (system && system->particleCount() >= 1 && visible())
        drawParticles(system->particleCount());
}

void RibbonParticleRenderer::drawParticles(uint32_t count)
{
    if (!m_particleSystem)
        return;
    const ParticleSystem& system = *m_particleSystem;
    syncNodeTransform();
    // The count is capped at the live count, so a larger request cannot read records beyond the
    // live ones.
    count = std::min(count, system.particleCount());
    // Fewer than three particles draw nothing, and so does a system that keeps no list.
    if (count < 3 || system.first() == ParticleSystem::None)
        return;
    // The last particle in the list has no successor and writes no pair, so 5 particles give 4
    // pairs, which is 8 vertices.
    const uint32_t vertexCount = 2 * count - 2;
    float* out = nullptr;
    if (!Singleton<RenderManager>::instance()->registerFace(m_renderInfo, &out, vertexCount) || !out)
        return;
    const uint32_t floats = RenderMask::getVertexSize(m_renderInfo.mask);
    const Particle* particles = system.particles();
    const uint32_t live = system.particleCount();
    uint32_t written = 0;
    uint32_t at = system.first();
    // The guard at < live keeps each index inside the live records, and the vertex budget stops
    // the walk after count - 1 pairs.
    for (uint32_t i = 0; written + 2 <= vertexCount && at < live; ++i) {
        const Particle& p = particles[at];
        const uint32_t nextIndex = p.next;
        if (nextIndex == ParticleSystem::None || nextIndex >= live)
            break;
        glm::vec2 d = particles[nextIndex].position - p.position;
        float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length < RibbonCoincident) {
            // Coinciding points take the direction of the first particle
            // further along that lies elsewhere, or +x at the end.
            d = glm::vec2(1.0f, 0.0f);
            length = 1.0f;
            uint32_t ahead = particles[nextIndex].next;
            // The step limit bounds the walk even if the next links form a cycle.
            for (uint32_t steps = 0; ahead != ParticleSystem::None && ahead < live && steps < live; ++steps) {
                const glm::vec2 e = particles[ahead].position - p.position;
                const float l = std::sqrt(e.x * e.x + e.y * e.y);
                if (l >= RibbonCoincident) {
                    d = e;
                    length = l;
                    break;
                }
                ahead = particles[ahead].next;
            }
        }
        // With 5 particles the pairs get t = 0, 0.2, 0.4 and 0.6.
        const float t = static_cast<float>(i) / static_cast<float>(count);
        // The offset is perpendicular to d. For example, d = (2, 0) with scale (1, 1) gives o =
        // (0, -0.5), a ribbon 1 unit wide.
        const glm::vec2 o(0.5f * p.scale.y * d.y / length, -0.5f * p.scale.x * d.x / length);
        writeVertex(out, floats, p.position.x + o.x, p.position.y + o.y, t, 0.0f, p.color);
        out += floats;
        writeVertex(out, floats, p.position.x - o.x, p.position.y - o.y, t, 1.0f, p.color);
        out += floats;
        written += 2;
        at = nextIndex;
    }
    // A list shorter than the live count: the strip's last vertex repeated
    // gives degenerate triangles.
    for (; written < vertexCount; ++written) {
        // When nothing has been written yet there is no previous vertex to copy, so a zero vertex
        // at the origin starts the padding.
        if (written == 0)
            writeVertex(out, floats, 0.0f, 0.0f, 0.0f, 0.0f, glm::vec4(0.0f));
        else
            std::copy(out - floats, out, out);
        out += floats;
    }
}

} // namespace VRN

/*
 * Draws each live particle as two triangles, six vertices, filed through the render manager each
 * render update. Every quad is scaled by the particle's scale, optionally rotated by its angle,
 * textured with the frame its frame value selects, and coloured with its colour. With keepOrder
 * the list is walked in emission order; otherwise store order is used. Slots left over when the
 * list is shorter than the live count are filled with zero-area vertices.
 */
#include "components/particlesystems/ParticleRenderer.h"

#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"

#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(ParticleRenderer, ParticleRendererBase, UPDATE_RENDER)

void ParticleRenderer::describe(ComponentRows<ParticleRenderer>& rows)
{
    rows.settings<&ParticleRenderer::m_settings>().bind<&Settings::rotate>(PropertyType::boolType, "rotate");
}


namespace {

// Six corners of a unit square centred on the particle: (−½,−½), (−½,½), (½,½), then (½,½),
// (½,−½), (−½,−½).
constexpr float QuadCorners[6][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
// Written into the render mask at allocation.
constexpr uint32_t QuadTrianglesMode = 4;
// The texture frame corner of each of the six vertices.
constexpr int QuadCornerOfVertex[6] = {0, 1, 3, 3, 2, 0};

} // namespace

// Allocation resets the settings and sets the primitive mode. Every later init stage chooses the
// particle material and registers the mask.
void ParticleRenderer::init(void* data, InitStage stage)
{
    ParticleRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_settings.rotate = false;
        m_frameCount = 0;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, QuadTrianglesMode);
    } else {
        chooseMaterial(FloatsPerVertex, FixedSymbolize("particles"));
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    }
}

void ParticleRenderer::setTexture(const char* name)
{
    ParticleRendererBase::setTexture(name);
    // No texture means no frames; drawParticles then writes zero texture coordinates.
    m_frameCount = m_texture ? static_cast<uint32_t>(m_texture->frames.size()) : 0u;
}

void ParticleRenderer::update(UpdateStage)
{
    ParticleSystem* system = drawnSystem();
    // drawnSystem logs the missing system only once; an empty system files nothing.
    if (system && system->particleCount() >= 1 && visible())
        drawParticles(system->particleCount());
}

void ParticleRenderer::drawParticles(uint32_t count)
{
    if (!m_particleSystem || count == 0)
        return;
    const ParticleSystem& system = *m_particleSystem;
    // Never more quads than live particles: a request for 10 with 7 alive files 42 vertices.
    count = std::min(count, system.particleCount());
    float* out = nullptr;
    const uint32_t vertexCount = VerticesPerParticle * count;
    // The manager hands back room for vertexCount vertices. A refusal or null buffer skips the
    // frame.
    if (!Singleton<RenderManager>::instance()->registerFace(m_renderInfo, &out, vertexCount) || !out)
        return;
    // Set before writing, because the vertex positions are in world space or node space depending
    // on the system.
    syncNodeTransform();
    // The vertex size comes from the mask, not FloatsPerVertex; writeVertex fills only what that
    // layout holds.
    const uint32_t floats = RenderMask::getVertexSize(m_renderInfo.mask);
    const Particle* particles = system.particles();
    const bool linked = system.settings().keepOrder;
    // With keepOrder the walk starts at the oldest particle and follows next links; otherwise it
    // runs over the store from index 0.
    uint32_t index = linked ? system.first() : 0u;
    uint32_t written = 0;
    // The walk stops at the list's end, at an index past the live count, or once count quads are
    // written.
    while (written < count && index != ParticleSystem::None && index < system.particleCount()) {
        const Particle& p = particles[index];
        float s = 0.0f;
        float c = 1.0f;
        if (m_settings.rotate) {
            // Angle in degrees to radians; without rotate, s = 0 and c = 1 leave the quad
            // axis-aligned.
            const float a = p.angle * 0.017453292f;
            s = std::sin(a);
            c = std::cos(a);
        }
        // A frame outside the table shows the nearest frame.
        int32_t frame = static_cast<int32_t>(p.frame);
        if (frame < 0 || m_frameCount == 0)
            frame = 0;
        else if (static_cast<uint32_t>(frame) >= m_frameCount)
            frame = static_cast<int32_t>(m_frameCount - 1);
        // The frame's corners straight from the texture's frames: a
        // renderer spawned while the level runs copies no table.
        const glm::vec2* corners = m_frameCount ? m_texture->frameCoordinates(static_cast<unsigned>(frame)) : nullptr;
        for (uint32_t k = 0; k < VerticesPerParticle; ++k) {
            // Scaled per axis before rotation: scale (2, 1) takes the corner (½, ½) to (1, ½).
            float lx = QuadCorners[k][0] * p.scale.x;
            float ly = QuadCorners[k][1] * p.scale.y;
            if (m_settings.rotate) {
                // Counter-clockwise rotation of the scaled corner about the particle's position.
                const float rx = lx * c - ly * s;
                ly = lx * s + ly * c;
                lx = rx;
            }
            // Each vertex looks up its frame corner through QuadCornerOfVertex, so six vertices
            // share the frame's four corners.
            const glm::vec2 uv = corners ? corners[QuadCornerOfVertex[k]] : glm::vec2(0.0f);
            writeVertex(out, floats, p.position.x + lx, p.position.y + ly, uv.x, uv.y, p.color);
            out += floats;
        }
        ++written;
        // Follows the link in emission order, or steps to the next store slot.
        index = linked ? p.next : index + 1;
    }
    // A keep-order list shorter than the live count (switched on while
    // particles lived): the rest are degenerate quads.
    for (uint32_t k = written * VerticesPerParticle; k < vertexCount; ++k) {
        // All vertices at the origin with alpha 0: zero-area triangles that show nothing.
        writeVertex(out, floats, 0.0f, 0.0f, 0.0f, 0.0f, glm::vec4(0.0f));
        out += floats;
    }
}

} // namespace VRN

/*
 * Draws a ring of notch quads around the node, rebuilt every frame. Each update first checks the
 * texture, the notch count, camera visibility, the vertex layout and the frame indices. It then
 * reserves notches × 6 vertices from the render manager into m_run, and updateFrame fills each
 * notch through setRect. setRect takes the positions from notchCorners and the texture coordinates
 * from the active or inactive frame. m_run points into the reserved span only between registerFace
 * and the end of update, so setRect writes nothing at any other time.
 */
#include "components/rendering/ProgressCircle.h"

#include "componentsystem/ComponentRows.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <cmath>
#include <cstdint>

namespace VRN {

VRN_REGISTER_COMPONENT(ProgressCircle, SpriteRendererBase, UPDATE_RENDER)

namespace {

// Primitive mode written into the render key at allocation. Each notch is two separate triangles
// of three vertices, with no shared indices.
constexpr uint32_t Triangles = 4;
constexpr float TwoPi = 6.28318530717958647692f;
// Corner of the frame for each of a notch's six vertices (p0, q0, p1, p1,
// q0, q1).
constexpr uint32_t cornerOfVertex[ProgressCircle::VerticesPerNotch] = {3, 2, 1, 1, 2, 0};
// Which of notchCorners' points (p0, p1, q1, q0) each vertex takes.
constexpr uint32_t pointOfVertex[ProgressCircle::VerticesPerNotch] = {0, 3, 1, 1, 3, 2};

} // namespace

void ProgressCircle::describe(ComponentRows<ProgressCircle>& rows)
{
    rows.settings<&ProgressCircle::m_settings>()
        // Each notch is a quad of the face, drawn and set every frame.
        .bind<&Settings::notches>(PropertyType::u32, "notches", "atMost=1024")
        .bind<&Settings::activeNotches>(PropertyType::u32, "activeNotches");
}

void ProgressCircle::init(void* data, InitStage stage)
{
    SpriteRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // Allocation resets the counts and clears the run, so a reused slot never writes through
        // an old frame's pointer.
        m_settings = Settings();
        m_run = nullptr;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, Triangles);
    } else if (stage == INIT_DEF_APPLIED) {
        // Once the definition is applied, the material is kept only if it has x, y, u, v vertices;
        // otherwise "textured" is used.
        chooseMaterial(FloatsPerVertex, Symbols::textured);
    }
}

void ProgressCircle::notchCorners(uint32_t i, uint32_t n, float radius, glm::vec2 out[4])
{
    // Angle 0 points straight up because x takes the sine. For i=0, n=4, radius 1: p0=(-0.707,
    // 0.707), p1=(0.707, 0.707), e=(1.414, 0), normal=(0, 1.414). The outer corners then lie 1.414
    // further out, so each notch is a square standing on its chord.
    const float step = TwoPi / static_cast<float>(n);
    const float a0 = (static_cast<float>(i) - 0.5f) * step;
    const float a1 = (static_cast<float>(i) + 0.5f) * step;
    const glm::vec2 p0 = radius * glm::vec2(std::sin(a0), std::cos(a0));
    const glm::vec2 p1 = radius * glm::vec2(std::sin(a1), std::cos(a1));
    const glm::vec2 e = p1 - p0;
    const glm::vec2 normal(-e.y, e.x);
    out[0] = p0;
    out[1] = p1;
    out[2] = p1 + normal;
    out[3] = p0 + normal;
}

void ProgressCircle::setRect(uint32_t i)
{
    // Without a reserved run, or past the notch count, a write would land outside the span
    // registerFace handed out.
    if (!m_run || i >= m_settings.notches)
        return;
    glm::vec2 points[4];
    // The sprite width serves as the ring's radius.
    notchCorners(i, m_settings.notches, m_size.x, points);
    // An activeNotches at or above notches makes every notch active.
    const uint32_t quad = i < m_settings.activeNotches ? m_activeQuad : m_inactiveQuad;
    const glm::vec2* corners = Singleton<TextureManager>::instance()->frameCoordinates(quad);
    // Each notch owns 6 × 4 = 24 floats, so notch 2 starts at float 48. The size_t cast keeps the
    // product from wrapping in 32 bits.
    float* vertex = m_run + static_cast<std::size_t>(i) * VerticesPerNotch * FloatsPerVertex;
    for (uint32_t k = 0; k < VerticesPerNotch; ++k, vertex += FloatsPerVertex) {
        const glm::vec2& position = points[pointOfVertex[k]];
        const glm::vec2& uv = corners[cornerOfVertex[k]];
        vertex[0] = position.x;
        vertex[1] = position.y;
        vertex[2] = uv.x;
        vertex[3] = uv.y;
    }
}

void ProgressCircle::updateFrame()
{
    for (uint32_t i = 0; i < m_settings.notches; ++i)
        setRect(i);
}

void ProgressCircle::update(UpdateStage)
{
    if (!visible() || !m_texture || m_texture->frames.empty())
        return;
    if (m_settings.notches == 0 || !isInAnyCamera(1.2f))
        return;
    // setRect always writes four floats a vertex; a key of another layout would be read wrongly.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex)
        return;
    // Counted in 64 bits so that a large count set through setNotches, which has no 1024 cap, is
    // refused rather than wrapped.
    const uint64_t count = static_cast<uint64_t>(m_settings.notches) * VerticesPerNotch;
    if (count > UINT32_MAX)
        return;
    // A texture of one frame shows it for the inactive notches too, as a
    // sprite asked for a frame its texture lacks shows frame 0.
    const auto& frames = m_texture->frames;
    TextureManager* textures = Singleton<TextureManager>::instance();
    m_activeQuad = frames[0];
    m_inactiveQuad = frames.size() > 1 ? frames[1] : frames[0];
    // Both frame indices must lie inside the manager's table before frameCoordinates is read for
    // them.
    if (m_activeQuad >= textures->frameCount() || m_inactiveQuad >= textures->frameCount())
        return;
    // On success registerFace points m_run at count reserved vertices; on failure nothing is drawn
    // this frame.
    if (!Singleton<RenderManager>::instance()->registerFace(m_renderInfo, &m_run, static_cast<uint32_t>(count)))
        return;
    updateFrame();
    // Cleared so that no later call writes into a span that belongs to this frame only.
    m_run = nullptr;
}

} // namespace VRN

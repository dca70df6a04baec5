/*
 * Bezel draws a texture as a nine-cell frame around its node: the corner cells keep the margin's
 * size, the edge cells stretch along one axis and the centre along both. Its 54 four-float
 * vertices are cached, rebuilt by updateFrame only while dirty, and filed unchanged each visible
 * frame. Each rebuild may first grow the bezel to its content plus padding. LinkPointRenderer is a
 * sprite that always passes false to its base's setActive. When its node is render-dirty, it
 * scales to a fifth of its parent's smaller side and cancels the parent's rotation.
 */
#include "components/rendering/Bezel.h"

#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(Bezel, SpriteRendererBase, UPDATE_RENDER)
// Stage 256: an active marker (an editing tool's) is posed before the node
// update of the frame.
VRN_REGISTER_COMPONENT(LinkPointRenderer, SpriteRenderer, UPDATE_256)

namespace {

constexpr uint32_t BezelStrip = 5;
constexpr uint32_t BezelTriangles = 4;

// One layout warning per component; forgotten for it at allocation so it can warn again.
LogOnce bezelLayoutReported;

} // namespace

// ---- Bezel -----------------------------------------------------------------------

void Bezel::describe(ComponentRows<Bezel>& rows)
{
    rows.settings<&Bezel::m_settings>()
        .bind<&Settings::margin>(PropertyType::V2f, "margin")
        .bind<&Settings::padding>(PropertyType::V2f, "padding");
}

void Bezel::init(void* data, InitStage stage)
{
    SpriteRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        bezelLayoutReported.forget(this);
        m_settings = Settings();
        // Grid zeroed and marked dirty, so the first drawn update builds it before filing.
        std::fill(std::begin(m_vertices), std::end(m_vertices), 0.0f);
        m_dirty = true;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, BezelStrip);
        RenderMask::setPrimitiveMode(m_renderInfo.mask, BezelTriangles);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    } else if (stage == INIT_DEF_APPLIED) {
        chooseMaterial(FloatsPerVertex, Symbols::textured);
    } else if (stage == INIT_TREE_BUILT) {
        // First fit, once the node tree and so its bounding box exist.
        fitToContent();
    }
}

void Bezel::fitToContent()
{
    if (!owner)
        return;
    const Node::Box& box = owner->boundingBox();
    const float bw = box.width();
    const float bh = box.height();
    const glm::vec2 s = size();
    // Only ever grows to its content.
    if (bw * bw + bh * bh > s.x * s.x + s.y * s.y)
        setSize(glm::vec2(bw + 2.0f * m_settings.padding.x, bh + 2.0f * m_settings.padding.y));
}

void Bezel::updateFrame()
{
    fitToContent();
    const glm::vec2 s = size();
    const float W = s.x;
    const float H = s.y;
    const float mx = m_settings.margin.x;
    const float my = m_settings.margin.y;
    const float TW = m_texture ? static_cast<float>(m_texture->width) : 0.0f;
    const float TH = m_texture ? static_cast<float>(m_texture->height) : 0.0f;
    // Cells run left to right along x, row by row up from y = 0, each pairing a node-unit place
    // with a texel rectangle. For W = 20, H = 10, margin 2 and a 16 x 16 texture, the centre
    // covers x 2..18 and y 2..8, but texels 2..14 both ways.
    const struct {
        float x, y, w, h;
        glm::vec4 rect;
    } cells[Cells] = {
        {0, 0, mx, my, {0, 0, mx, my}},
        {mx, 0, W - 2 * mx, my, {mx, 0, TW - 2 * mx, my}},
        {W - mx, 0, mx, my, {TW - mx, 0, mx, my}},
        {0, my, mx, H - 2 * my, {0, my, mx, TH - 2 * my}},
        {mx, my, W - 2 * mx, H - 2 * my, {mx, my, TW - 2 * mx, TH - 2 * my}},
        {W - mx, my, mx, H - 2 * my, {TW - mx, my, mx, TH - 2 * my}},
        {0, H - my, mx, my, {0, TH - my, mx, my}},
        {mx, H - my, W - 2 * mx, my, {mx, TH - my, TW - 2 * mx, my}},
        {W - mx, H - my, mx, my, {TW - mx, TH - my, mx, my}},
    };
    for (uint32_t cell = 0; cell < Cells; ++cell)
        setRect(cell, cells[cell].x, cells[cell].y, cells[cell].w, cells[cell].h, cells[cell].rect);
    m_dirty = false;
}

void Bezel::setRect(uint32_t cell, float x, float y, float w, float h, const glm::vec4& rect)
{
    if (cell >= Cells)
        return;
    // The frame's corners: 0 left-bottom, 1 left-top, 2 right-bottom, 3
    // right-top; a whole-texture frame without a texture.
    glm::vec2 c[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    TextureManager* textures = Singleton<TextureManager>::instance();
    // The texture manager's frame corners replace the whole-texture ones only when a texture is
    // set and the frame index is in range.
    if (m_texture && m_frameQuad < textures->frameCount()) {
        const glm::vec2* corners = textures->frameCoordinates(m_frameQuad);
        std::copy(corners, corners + 4, c);
    }
    const glm::vec2 s = size();
    const float TW = m_texture ? static_cast<float>(m_texture->width) : 0.0f;
    const float TH = m_texture ? static_cast<float>(m_texture->height) : 0.0f;
    const float tw = TW * (c[2].x - c[1].x);
    const float th = TH * (c[2].y - c[1].y);
    // A texture without texels gives the frame's own corners.
    const float us = tw != 0.0f ? rect.z / tw : 1.0f;
    const float uo = tw != 0.0f ? rect.x / tw : 0.0f;
    const float vs = th != 0.0f ? rect.w / th : 1.0f;
    const float vo = th != 0.0f ? rect.y / th : 0.0f;
    // Maps a frame corner into the cell's texel rectangle, as a fraction of the frame. With a
    // whole 16-texel texture and a rect at x 2, 12 wide, u runs from 0.125 to 0.875.
    auto map = [&](const glm::vec2& corner) { return glm::vec2(corner.x * us + uo, corner.y * vs + vo); };
    // Centred on the node: a cell at (0, 0) starts at minus half the bezel's size.
    const float X0 = x - s.x / 2;
    const float Y0 = y - s.y / 2;
    const float X1 = x + w - s.x / 2;
    const float Y1 = y + h - s.y / 2;
    // Two triangles share the (X0, Y1)-(X1, Y0) diagonal; the minimum corner takes frame corner 1
    // and the maximum corner takes frame corner 2.
    const struct {
        float x, y;
        glm::vec2 uv;
    } vertices[VerticesPerCell] = {
        {X0, Y0, map(c[1])}, {X1, Y0, map(c[3])}, {X0, Y1, map(c[0])},
        {X0, Y1, map(c[0])}, {X1, Y0, map(c[3])}, {X1, Y1, map(c[2])},
    };
    // Each cell owns 24 floats; cell 4, the centre, starts at float 96.
    float* out = m_vertices + cell * VerticesPerCell * FloatsPerVertex;
    for (const auto& vertex : vertices) {
        *out++ = vertex.x;
        *out++ = vertex.y;
        *out++ = vertex.uv.x;
        *out++ = vertex.uv.y;
    }
}

void Bezel::update(UpdateStage)
{
    if (!visible() || !m_texture || !isInAnyCamera())
        return;
    // The cache is laid out as x, y, u, v, so a material of any other vertex size is skipped, with
    // one warning.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex) {
        if (bezelLayoutReported.first(this)) {
            const char* name = material();
            VRN_COMPONENT_LOG(Warning, "material \"%s\" has %u floats a vertex, not 4; it is not drawn",
                              name ? name : "", RenderMask::getVertexSize(m_renderInfo.mask));
        }
        return;
    }
    if (m_dirty)
        updateFrame();
    Singleton<RenderManager>::instance()->registerFace(m_renderInfo, static_cast<const float*>(m_vertices),
                                                       VertexCount);
}

// ---- LinkPointRenderer -----------------------------------------------------------

void LinkPointRenderer::describe(ComponentRows<LinkPointRenderer>&) {}

void LinkPointRenderer::init(void* data, InitStage stage)
{
    SpriteRenderer::init(data, stage);
    if (stage == INIT_DEF_APPLIED) {
        // Applied after the base's own stage-1 work, so these values win over the record's.
        setTexture(FixedSymbolize("linkPoint"));
        setSize(glm::vec2(2.0f));
        setLayerZ(15);
        setActive(false);
        setMaterial(Symbols::textured);
    }
}

// The argument is dropped; the base is always told false.
void LinkPointRenderer::setActive(bool) { SpriteRenderer::setActive(false); }

void LinkPointRenderer::onEditorToggled(void* flag)
{
    if (flag)
        setActive(*static_cast<const bool*>(flag));
}

void LinkPointRenderer::update(UpdateStage stage)
{
    Node* parent = owner ? owner->parent() : nullptr;
    // Runs only after the node's render state changes, not every frame.
    if (parent && owner->isRenderDirty()) {
        std::vector<Component*> spatial;
        parent->getComponentsThatImplement(&spatial, static_cast<unsigned>(Spatial2d::_info.id));
        if (!spatial.empty()) {
            const glm::vec2 s = static_cast<Spatial2d*>(spatial.front())->size();
            // A fifth of the parent's smaller side: a 50 x 30 parent gives a 6 x 6 marker.
            const float side = 0.2f * std::min(s.x, s.y);
            owner->setScale(glm::vec2(side));
        }
        // Upright whatever the parent's rotation.
        const glm::mat3x2& m = parent->transformation();
        // With uniform positive scale, atan2 of the axes' second components gives the parent's
        // angle; negated, it cancels that angle.
        owner->setRotation(-std::atan2(m[0][1], m[1][1]));
        owner->setBoundingBoxDirty(false, true);
    }
    SpriteRenderer::update(stage);
}

} // namespace VRN

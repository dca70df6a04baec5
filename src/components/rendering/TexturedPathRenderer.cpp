/*
 * Turns a Path on the same node into textured triangle fans. At tree build the path is found and
 * cut into convex pieces by onEdited, and rebuild turns each piece into an x, y, u, v array. The
 * setters and onEdited only mark the arrays dirty. update rebuilds them when dirty and hands each
 * non-empty array to the render manager. A renderer with no path, no texture or no camera seeing
 * it files nothing.
 */
#include "components/rendering/TexturedPathRenderer.h"

#include "components/geometry/Path.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "platform/Logger.h"

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(TexturedPathRenderer, SpriteRendererBase, UPDATE_RENDER)

namespace {

constexpr uint32_t TexturedPathStrip = 5;
constexpr uint32_t TexturedPathFan = 6;

// Renderers whose material has another vertex layout, said once each.
LogOnce texturedPathLayoutReported;

} // namespace

void TexturedPathRenderer::describe(ComponentRows<TexturedPathRenderer>& rows)
{
    rows.bind<&Def::scale, &TexturedPathRenderer::scale, &TexturedPathRenderer::setScale>(PropertyType::V2f, "scale")
        .bind<&Def::offset, &TexturedPathRenderer::offset, &TexturedPathRenderer::setOffset>(PropertyType::V2f,
                                                                                               "offset")
        .bind<&Def::relativeScale, &TexturedPathRenderer::relativeScale, &TexturedPathRenderer::setRelativeScale>(
            PropertyType::boolType, "relativeScale");
}

void TexturedPathRenderer::init(void* data, InitStage stage)
{
    SpriteRendererBase::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        // A recycled renderer may report the layout mismatch again.
        texturedPathLayoutReported.forget(this);
        m_path = nullptr;
        m_polygons.clear();
        m_arrayCount = 0;
        m_polygonCount = 0;
        m_settings = Settings();
        m_dirty = true;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, TexturedPathStrip);
        RenderMask::setPrimitiveMode(m_renderInfo.mask, TexturedPathFan);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    } else if (stage == INIT_DEF_APPLIED) {
        // Asks for a material with FloatsPerVertex (4) floats per vertex; update refuses to draw
        // with any other layout.
        chooseMaterial(FloatsPerVertex, Symbols::textured);
    } else if (stage == INIT_TREE_BUILT) {
        m_path = findRendererPath(*this);
        // Without a path, m_path stays null, so onEdited and update both return early and nothing
        // is drawn.
        if (!m_path) {
            const char* wanted = name();
            VRN_COMPONENT_LOG(Warning, "no Path%s%s%s on the node; nothing is drawn", wanted ? " named \"" : "",
                              wanted ? wanted : "", wanted ? "\"" : "");
            return;
        }
        // Cuts the path first so that rebuild has pieces to fill.
        onEdited(nullptr);
        // The vertex arrays take their room now, not in the first frame the
        // path is seen.
        rebuild();
    }
}

void TexturedPathRenderer::onEdited(void*)
{
    if (!m_path)
        return;
    m_polygonCount = m_path->getConvexPolygons(&m_polygons, ConvexFill::MaxPieces);
    m_dirty = true;
    // This only hides a renderer that is left with no pieces; it never turns visibility on, so a
    // renderer hidden here stays hidden until it is set visible elsewhere.
    setVisible(visible() && m_polygonCount >= 1);
}

void TexturedPathRenderer::setScale(const glm::vec2& scale)
{
    m_settings.scale = scale;
    m_dirty = true;
}

void TexturedPathRenderer::setOffset(const glm::vec2& offset)
{
    m_settings.offset = offset;
    m_dirty = true;
}

void TexturedPathRenderer::setRelativeScale(bool relative)
{
    m_settings.relativeScale = relative;
    m_dirty = true;
}

void TexturedPathRenderer::rebuild()
{
    float sx = m_settings.scale.x;
    // v is flipped by the negated y scale. With scale (2, 2) and offset (0, 0), vertex (1, 1)
    // gives u = 1 / 2 + 0.5 = 1 and v = 1 / -2 + 0.5 = 0. With relativeScale and a 10 x 4 path,
    // the divisors become 20 and -8.
    float sy = -m_settings.scale.y;
    if (m_settings.relativeScale && m_path) {
        const glm::vec2 size = m_path->size();
        sx *= size.x;
        sy *= size.y;
    }
    // The arrays keep their room from one rebuild to the next.
    if (m_arrays.size() < m_polygons.size())
        m_arrays.resize(m_polygons.size());
    // The arrays are only grown, never shrunk, so their storage is reused. m_arrayCount, not
    // m_arrays.size(), tells update how many arrays are current, and the arrays past it are
    // emptied.
    m_arrayCount = static_cast<uint32_t>(m_polygons.size());
    for (std::size_t i = m_polygons.size(); i < m_arrays.size(); ++i)
        m_arrays[i].clear();
    for (std::size_t i = 0; i < m_polygons.size(); ++i) {
        const b2Polygon& piece = m_polygons[i];
        std::vector<float>& array = m_arrays[i];
        array.clear();
        // Takes the smallest of the stated vertex count (a negative count counts as 0) and the
        // lengths of the two coordinate lists, so reading stops at the end of the shortest.
        const std::size_t count = std::min({static_cast<std::size_t>(std::max(piece.vertexCount, 0)), piece.x.size(),
                                            piece.y.size()});
        for (std::size_t k = 0; k < count; ++k) {
            const float x = piece.x[k];
            const float y = piece.y[k];
            array.push_back(x);
            array.push_back(y);
            array.push_back(x / sx + 0.5f + m_settings.offset.x);
            array.push_back(y / sy + 0.5f + m_settings.offset.y);
        }
    }
    m_dirty = false;
}

void TexturedPathRenderer::update(UpdateStage)
{
    if (!m_path || !m_texture || !isInAnyCamera())
        return;
    // The arrays hold 4 floats per vertex, so a material with another vertex size is skipped, and
    // this is reported once per renderer.
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex) {
        if (texturedPathLayoutReported.first(this)) {
            const char* name = material();
            VRN_COMPONENT_LOG(Warning, "material \"%s\" has %u floats a vertex, not 4; it is not drawn",
                              name ? name : "", RenderMask::getVertexSize(m_renderInfo.mask));
        }
        return;
    }
    if (m_dirty)
        rebuild();
    RenderManager* renderManager = Singleton<RenderManager>::instance();
    for (uint32_t i = 0; i < m_arrayCount; ++i) {
        const std::vector<float>& array = m_arrays[i];
        // A piece without at least one full vertex is not filed; the vertex count passed is the
        // float count divided by 4.
        if (array.size() >= FloatsPerVertex)
            renderManager->registerFace(m_renderInfo, array.data(),
                                        static_cast<uint32_t>(array.size() / FloatsPerVertex));
    }
}

} // namespace VRN

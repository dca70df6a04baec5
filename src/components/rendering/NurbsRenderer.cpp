#include "components/rendering/NurbsRenderer.h"

#include "components/rendering/Bezel.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(NurbsRenderer, RenderBase2D, UPDATE_RENDER)

namespace {

constexpr uint32_t CurveLineStrip = 3;
constexpr uint32_t CurveTriangleStrip = 5;

LogOnce curveLayoutReported;

} // namespace

void NurbsRenderer::describe(ComponentRows<NurbsRenderer>& rows)
{
    rows.bind<&Def::lod, &NurbsRenderer::m_lod>(PropertyType::u16, "lod")
        .bind<&Def::degree, &NurbsRenderer::m_degree>(PropertyType::u8, "degree")
        .bind<&Def::drawFilledRect, &NurbsRenderer::m_drawFilledRect>(PropertyType::boolType, "drawFilledRect")
        .bind<&Def::fillDistance, &NurbsRenderer::m_fillDistance>(PropertyType::f32, "fillDistance");
}

void NurbsRenderer::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        curveLayoutReported.forget(this);
        m_order = 4;
        m_controlNodes.clear();
        m_points.clear();
        m_samples.clear();
        m_sampleCount = 0;
    } else if (stage == INIT_DEF_APPLIED) {
        RenderMask::setPrimitiveMode(m_renderInfo.mask, m_drawFilledRect ? CurveTriangleStrip : CurveLineStrip);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask, 100);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // Degree 255 wraps the order to 0, which draws nothing.
        m_order = static_cast<uint8_t>(m_degree + 1);
        std::vector<Component*> markers;
        owner->getComponentsOfChildren(&markers, static_cast<unsigned>(LinkPointRenderer::_info.id), true, false);
        for (Component* marker : markers)
            if (marker->owner)
                m_controlNodes.push_back(marker->owner->handle);
        m_points.resize(m_controlNodes.size());
    }
}

float NurbsRenderer::getStandardKnot(uint32_t i) const
{
    const int32_t p = m_degree;
    const int32_t n = static_cast<int32_t>(m_points.size());
    const int32_t t = std::min(static_cast<int32_t>(i) - p, n - p);
    return t > 0 ? static_cast<float>(t) : 0.0f;
}

float NurbsRenderer::coxDeBoor(float u, uint32_t i, uint32_t k) const
{
    if (k == 0)
        return 0.0f;
    if (k == 1)
        return getStandardKnot(i) <= u && u < getStandardKnot(i + 1) ? 1.0f : 0.0f;
    const float ti = getStandardKnot(i);
    const float tik1 = getStandardKnot(i + k - 1);
    const float ti1 = getStandardKnot(i + 1);
    const float tik = getStandardKnot(i + k);
    float left = 0.0f;
    float right = 0.0f;
    if (tik1 - ti > 0.0f)
        left = (u - ti) / (tik1 - ti) * coxDeBoor(u, i, k - 1);
    if (tik - ti1 > 0.0f)
        right = (tik - u) / (tik - ti1) * coxDeBoor(u, i + 1, k - 1);
    return left + right;
}

void NurbsRenderer::getOutpoint(float u, glm::vec2* out) const
{
    if (!out)
        return;
    for (uint32_t i = 0; i < m_points.size(); ++i) {
        const float basis = coxDeBoor(u, i, m_order);
        if (basis > BasisThreshold)
            *out += basis * m_points[i];
    }
}

void NurbsRenderer::readControlPoints()
{
    // Markers whose node is gone are left out.
    m_points.clear();
    for (uint64_t handle : m_controlNodes)
        if (const Node* node = Node::getNode(handle))
            m_points.push_back(node->worldPosition());
}

uint32_t NurbsRenderer::computeSamples()
{
    m_sampleCount = 0;
    const uint32_t n = static_cast<uint32_t>(m_points.size());
    const uint32_t p = m_degree;
    // Fewer markers than the order leave every basis value of the curve at
    // 0; a single sample has no parameter step; order 0 is a wrapped degree.
    if (m_order == 0 || n < p + 1 || m_lod == 0)
        return 0;
    const uint32_t count = static_cast<uint32_t>(m_lod) * n;
    if (count < 2)
        return 0;
    if (m_samples.size() < count)
        m_samples.resize(count);
    const float uMax = static_cast<float>(n - p);
    for (uint32_t s = 0; s < count; ++s) {
        const float u = s + 1 == count ? uMax - 0.001f : static_cast<float>(s) * uMax / static_cast<float>(count - 1);
        glm::vec2 point(0.0f);
        getOutpoint(u, &point);
        m_samples[s] = point;
    }
    m_sampleCount = count;
    return count;
}

void NurbsRenderer::update(UpdateStage)
{
    if (!isInAnyCamera())
        return;
    if (RenderMask::getVertexSize(m_renderInfo.mask) != FloatsPerVertex) {
        if (curveLayoutReported.first(this)) {
            const char* name = material();
            VRN_COMPONENT_LOG(Warning, "material \"%s\" has %u floats a vertex, not 2; it is not drawn",
                              name ? name : "", RenderMask::getVertexSize(m_renderInfo.mask));
        }
        return;
    }
    readControlPoints();
    const uint32_t count = computeSamples();
    if (count == 0)
        return;
    RenderManager* renderManager = Singleton<RenderManager>::instance();
    float* out = nullptr;
    if (!m_drawFilledRect) {
        if (!renderManager->registerFace(m_renderInfo, &out, count) || !out)
            return;
        for (uint32_t s = 0; s < count; ++s) {
            *out++ = m_samples[s].x;
            *out++ = m_samples[s].y;
        }
        return;
    }
    // The band lies on the left of the chord; a closed curve has none.
    const glm::vec2 d = m_samples[count - 1] - m_samples[0];
    const float length = glm::length(d);
    if (!(length > 0.0f))
        return;
    const glm::vec2 q = m_fillDistance * glm::vec2(-d.y, d.x) / length;
    if (!renderManager->registerFace(m_renderInfo, &out, 2 * count) || !out)
        return;
    for (uint32_t s = 0; s < count; ++s) {
        *out++ = m_samples[s].x;
        *out++ = m_samples[s].y;
        *out++ = m_samples[s].x + q.x;
        *out++ = m_samples[s].y + q.y;
    }
}

} // namespace VRN

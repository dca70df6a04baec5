/*
 * Draws a B-spline through the world positions of the child nodes that carry link point markers.
 * Level load records the markers' node handles. Each visible frame rereads their positions,
 * samples the curve lod times per marker and files the samples as a line strip. With
 * drawFilledRect set, it files pairs forming a band beside the curve instead. Sampling uses
 * clamped uniform knots, finds each parameter's knot span, computes the basis values nonzero there
 * in one band, then sums the weighted control points.
 */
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
#include <array>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(NurbsRenderer, RenderBase2D, UPDATE_RENDER)

namespace {

constexpr uint32_t CurveLineStrip = 3;
constexpr uint32_t CurveTriangleStrip = 5;

LogOnce curveLayoutReported;
LogOnce curveDegreeReported;
LogOnce curveSamplesReported;

} // namespace

void NurbsRenderer::describe(ComponentRows<NurbsRenderer>& rows)
{
    rows.settings<&NurbsRenderer::m_settings>()
        .bind<&Settings::lod>(PropertyType::u16, "lod")
        .bind<&Settings::degree>(PropertyType::u8, "degree")
        .bind<&Settings::drawFilledRect>(PropertyType::boolType, "drawFilledRect")
        .bind<&Settings::fillDistance>(PropertyType::f32, "fillDistance");
}

void NurbsRenderer::init(void* data, InitStage stage)
{
    RenderBase2D::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        curveLayoutReported.forget(this);
        curveDegreeReported.forget(this);
        curveSamplesReported.forget(this);
        // Order from the default degree until level load reads the configured one.
        m_order = orderOf(Settings().degree);
        m_controlNodes.clear();
        m_points.clear();
        m_samples.clear();
        m_sampleCount = 0;
    } else if (stage == INIT_DEF_APPLIED) {
        // The primitive mode is chosen once here from drawFilledRect.
        const uint32_t mode = m_settings.drawFilledRect ? CurveTriangleStrip : CurveLineStrip;
        RenderMask::setPrimitiveMode(m_renderInfo.mask, mode);
        Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_order = orderOf(m_settings.degree);
        std::vector<Component*> markers;
        // Markers are gathered once; readControlPoints resolves their handles each frame.
        owner->getComponentsOfChildren(&markers, static_cast<unsigned>(LinkPointRenderer::_info.id), true, false);
        for (Component* marker : markers)
            if (marker->owner)
                m_controlNodes.push_back(marker->owner->handle);
        m_points.resize(m_controlNodes.size());
    }
}

float NurbsRenderer::getStandardKnot(uint32_t i) const
{
    const int32_t p = m_settings.degree;
    const int32_t n = static_cast<int32_t>(m_points.size());
    // Knot i is i - p clamped to [0, n - p]. With p = 2 and n = 5, knots 0 to 7 are 0, 0, 0, 1, 2,
    // 3, 3, 3.
    const int32_t t = std::min(static_cast<int32_t>(i) - p, n - p);
    return t > 0 ? static_cast<float>(t) : 0.0f;
}

bool NurbsRenderer::knotSpan(float u, int64_t* span) const
{
    // Knots are p + 1 zeros, 1 .. n - p - 1, then n - p: the span of u in
    // [0, n - p) starts at knot p + floor(u), and no other holds u.
    const int64_t p = m_settings.degree;
    const int64_t n = static_cast<int64_t>(m_points.size());
    if (!(u >= 0.0f) || !(static_cast<double>(u) < static_cast<double>(n - p)))
        return false;
    // With p = 2, n = 5 and u = 1.4, j = 3, whose knots 1 and 2 enclose u.
    const int64_t j = p + static_cast<int64_t>(std::floor(u));
    const auto knot = [this](int64_t i) { return getStandardKnot(static_cast<uint32_t>(i)); };
    if (!(knot(j) <= u && u < knot(j + 1)))
        return false;
    *span = j;
    return true;
}

void NurbsRenderer::basisBand(float u, int64_t span, int64_t lowest, uint32_t k, float* band) const
{
    // The recursion's own formulas, one order at a time; a value outside the
    // band is 0 there, so the results are the recursion's to the bit.
    const auto knot = [this](int64_t i) { return getStandardKnot(static_cast<uint32_t>(i)); };
    const int64_t width = span - lowest + 1;
    for (int64_t r = 0; r < width; ++r)
        band[r] = 0.0f;
    // band[r] holds the basis value of index lowest + r. At order 1 only the span's own value is
    // 1.
    band[width - 1] = 1.0f;
    for (int64_t m = 2; m <= static_cast<int64_t>(k); ++m) {
        // Ascending i reads band[i + 1] before it is overwritten, so it still holds order m - 1.
        // Only indices span - m + 1 to span can be nonzero at order m.
        for (int64_t i = std::max(lowest, span - m + 1); i <= span; ++i) {
            const float ti = knot(i);
            const float tik1 = knot(i + m - 1);
            const float ti1 = knot(i + 1);
            const float tik = knot(i + m);
            const float below = band[i - lowest];
            const float above = i < span ? band[i + 1 - lowest] : 0.0f;
            float left = 0.0f;
            float right = 0.0f;
            // A zero-length knot interval contributes 0 instead of a division by zero.
            if (tik1 - ti > 0.0f)
                left = (u - ti) / (tik1 - ti) * below;
            if (tik - ti1 > 0.0f)
                right = (tik - u) / (tik - ti1) * above;
            band[i - lowest] = left + right;
        }
    }
}

float NurbsRenderer::coxDeBoor(float u, uint32_t i, uint32_t k) const
{
    if (k == 0)
        return 0.0f;
    int64_t span = 0;
    // N(i, k) is nonzero only for spans i to i + k - 1; outside that range it is 0 without
    // computing.
    if (!knotSpan(u, &span) || span < static_cast<int64_t>(i) || span >= static_cast<int64_t>(i) + k)
        return 0.0f;
    const int64_t width = span - static_cast<int64_t>(i) + 1;
    std::vector<float> band(static_cast<size_t>(width));
    basisBand(u, span, i, k, band.data());
    return band[0];
}

void NurbsRenderer::getOutpoint(float u, glm::vec2* out) const
{
    // The result is added to *out, so the caller starts from zero, as computeSamples does.
    if (!out || m_order == 0)
        return;
    int64_t span = 0;
    if (!knotSpan(u, &span))
        return;
    const int64_t n = static_cast<int64_t>(m_points.size());
    // The band runs from span - m_order + 1, clipped to 0, up to span, so it is at most m_order
    // wide.
    const int64_t lowest = std::max<int64_t>(0, span - m_order + 1);
    const int64_t highest = std::min<int64_t>(span, n - 1);
    if (highest < lowest)
        return;
    std::array<float, 256> band;
    basisBand(u, span, lowest, m_order, band.data());
    for (int64_t i = lowest; i <= highest; ++i) {
        const float basis = band[static_cast<size_t>(i - lowest)];
        if (basis > BasisThreshold)
            *out += basis * m_points[static_cast<size_t>(i)];
    }
}

void NurbsRenderer::readControlPoints()
{
    // Markers whose node is gone are left out.
    m_points.clear();
    // Positions are rebuilt each frame so moved markers reshape the curve; markers whose node is
    // gone drop out.
    for (uint64_t handle : m_controlNodes)
        if (const Node* node = Node::getNode(handle))
            m_points.push_back(node->worldPosition());
}

uint32_t NurbsRenderer::computeSamples()
{
    m_sampleCount = 0;
    const uint32_t n = static_cast<uint32_t>(m_points.size());
    const uint32_t p = m_settings.degree;
    // Fewer markers than the order leave every basis value of the curve at
    // 0; a single sample has no parameter step; order 0 is a wrapped degree.
    if (m_order == 0 || n < p + 1 || m_settings.lod == 0)
        return 0;
    if (p > MaxDegree) {
        if (curveDegreeReported.first(this))
            VRN_COMPONENT_LOG(Warning, "degree %u is more than the largest %u; the curve is not drawn",
                              static_cast<unsigned>(p), static_cast<unsigned>(MaxDegree));
        return 0;
    }
    uint32_t lod = m_settings.lod;
    // The product is taken in 64 bits so it cannot wrap; the lod is lowered to MaxSamples / n, at
    // least 1.
    if (static_cast<uint64_t>(lod) * n > MaxSamples) {
        lod = std::max(1u, MaxSamples / n);
        if (curveSamplesReported.first(this))
            VRN_COMPONENT_LOG(Warning, "lod %u over %u markers gives more than %u samples; lod %u is used",
                              static_cast<unsigned>(m_settings.lod), static_cast<unsigned>(n),
                              static_cast<unsigned>(MaxSamples), static_cast<unsigned>(lod));
    }
    const uint32_t count = lod * n;
    if (count < 2)
        return 0;
    // The sample array only grows; m_sampleCount says how many entries are current.
    if (m_samples.size() < count)
        m_samples.resize(count);
    const float uMax = static_cast<float>(n - p);
    for (uint32_t s = 0; s < count; ++s) {
        // With n = 5, p = 2 and lod = 2: count is 10, u steps by 3 / 9, and the last u is 2.999
        // instead of 3, since knotSpan rejects u = n - p.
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
    // Two floats per vertex is the only layout this renderer writes.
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
    if (!m_settings.drawFilledRect) {
        if (!renderManager->registerFace(m_renderInfo, &out, count) || !out)
            return;
        // In line-strip mode each sample is one vertex.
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
    // q is the chord rotated a quarter turn left and scaled to fillDistance: chord (10, 0) with
    // fillDistance 2 gives q = (0, 2).
    const glm::vec2 q = m_settings.fillDistance * glm::vec2(-d.y, d.x) / length;
    if (!renderManager->registerFace(m_renderInfo, &out, 2 * count) || !out)
        return;
    // Each sample gives the curve point and then its shifted copy: 2 * count vertices that form
    // the band as a triangle strip.
    for (uint32_t s = 0; s < count; ++s) {
        *out++ = m_samples[s].x;
        *out++ = m_samples[s].y;
        *out++ = m_samples[s].x + q.x;
        *out++ = m_samples[s].y + q.y;
    }
}

} // namespace VRN

#pragma once
// A smooth curve through the link-point markers below its node: a clamped
// uniform B-spline (every control point weighs 1) of the markers' world
// positions, sampled every frame and drawn as a line strip or as a band of
// fillDistance on one side of the chord from its first to its last sample.
// The vertices are world positions under the render info's transform: they
// land on the markers when useNodeTransform is off (or the node's transform
// is the identity). The camera test looks at the node's own box, so level
// data gives the renderer a size that covers the markers.
#include "components/rendering/RenderBase2D.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class NurbsRenderer : public RenderBase2D {
    VRN_COMPONENT(NurbsRenderer)
public:
    struct Settings {
        // Samples per marker.
        uint16_t lod = 3;
        uint8_t degree = 3;
        bool drawFilledRect = false;
        float fillDistance = 10.0f;
    };
    struct Def : RenderBase2D::Def, Settings {};
    static constexpr uint32_t FloatsPerVertex = 2;
    // Basis values at or below this are left out of a sample.
    static constexpr float BasisThreshold = 0.001f;
    // Beyond these a curve costs more than a frame can give: a higher
    // degree draws nothing, more samples lower the lod (both logged once).
    static constexpr uint32_t MaxDegree = 16;
    static constexpr uint32_t MaxSamples = 16384;

    // Stage 1: line strip, or triangle strip for the band. Stage 3: the
    // order and the markers below the node.
    void init(void* data, InitStage stage) override;
    // Samples the curve from the markers' current positions and files it.
    void update(UpdateStage stage);

    // Knot t_i of the clamped uniform vector for the present markers.
    float getStandardKnot(uint32_t i) const;
    // Basis value N(i, k)(u), by the Cox-de Boor recursion (as a table over
    // the one knot span holding u, so in time quadratic in k).
    float coxDeBoor(float u, uint32_t i, uint32_t k) const;
    // Adds the curve point at u to *out (the caller clears it).
    void getOutpoint(float u, glm::vec2* out) const;

    // Samples of the last draw (lod times the markers), for the checks of
    // the curve's shape; empty when nothing was drawn.
    const std::vector<glm::vec2>& samples() const { return m_samples; }
    uint32_t sampleCount() const { return m_sampleCount; }
    uint32_t controlCount() const { return static_cast<uint32_t>(m_points.size()); }
    const std::vector<glm::vec2>& controlPoints() const { return m_points; }
    uint8_t order() const { return m_order; }

    // Reads the markers' world positions (done by every draw).
    void readControlPoints();
    // The samples for the present control points; their number (0 when the
    // inputs give no curve: too few markers, lod 0, a single sample, order 0).
    uint32_t computeSamples();

    const Settings& settings() const { return m_settings; }

private:
    // The curve's order for a degree (255 wraps to 0, which draws nothing).
    static uint8_t orderOf(uint8_t degree) { return static_cast<uint8_t>(degree + 1); }

    // The knot span j holding u (t_j <= u < t_j+1); false when u lies in none.
    bool knotSpan(float u, int64_t* span) const;
    // band[r] := N(lowest + r, k)(u) for lowest .. j, the basis values of
    // order k that the span j reaches (lowest at least j - k + 1).
    void basisBand(float u, int64_t span, int64_t lowest, uint32_t k, float* band) const;

    Settings m_settings;
    uint8_t m_order = orderOf(Settings().degree);
    std::vector<uint64_t> m_controlNodes; // node handles, in collection order
    std::vector<glm::vec2> m_points;
    // Kept from frame to frame: no allocation once it has grown.
    std::vector<glm::vec2> m_samples;
    uint32_t m_sampleCount = 0;
};

} // namespace VRN

#pragma once
// A gauge of small square notches standing on a circle around the node:
// the first activeNotches show frame 0 of the texture, the rest frame 1.
// The geometry is written every frame straight into the vertices the render
// manager reserves, from the two counts and the width (the ring's radius).
#include "components/rendering/SpriteRendererBase.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VRN {

class ProgressCircle : public SpriteRendererBase {
    VRN_COMPONENT(ProgressCircle)
public:
    struct Settings {
        uint32_t notches = 10;
        uint32_t activeNotches = 0;
    };
    struct Def : SpriteRendererBase::Def, Settings {};

    static constexpr uint32_t FloatsPerVertex = 4; // x, y, u, v
    static constexpr uint32_t VerticesPerNotch = 6;

    // Stage 0: separate triangles. Stage 1: "textured" unless a named
    // material of x, y, u, v vertices is set.
    void init(void* data, InitStage stage) override;
    void deInit() override {}

    // Stage 512: files the ring when visible, textured, with notches and
    // inside a camera's view enlarged by 1.2.
    void update(UpdateStage stage);
    // The six vertices of notch i into the run reserved this frame.
    void setRect(uint32_t i);
    void updateFrame();

    // Notch i of n on the circle of the radius, clockwise from straight up:
    // the chord's ends p0, p1 and the outer corners q1, q0, in that order.
    static void notchCorners(uint32_t i, uint32_t n, float radius, glm::vec2 out[4]);

    const Settings& settings() const { return m_settings; }
    uint32_t notches() const { return m_settings.notches; }
    void setNotches(uint32_t notches) { m_settings.notches = notches; }
    uint32_t activeNotches() const { return m_settings.activeNotches; }
    void setActiveNotches(uint32_t active) { m_settings.activeNotches = active; }

private:
    Settings m_settings;
    float* m_run = nullptr; // valid only inside the update that reserved it
    // Frame-table entries of the active and inactive frames for this frame.
    uint32_t m_activeQuad = 0;
    uint32_t m_inactiveQuad = 0;
};

} // namespace VRN

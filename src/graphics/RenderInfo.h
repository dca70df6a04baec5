#pragma once
// What a render component hands the render manager for one draw. A render
// component keeps one and refills it; the node manager keeps its layer field
// and model transform in step with the component's node.
#include <glm/mat3x2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace VRN {

// What the renderer calls around a draw that carries it (render components).
class RenderHook {
public:
    virtual void onPreRender() {}
    virtual void onPostRender() {}

protected:
    ~RenderHook() = default;
};

struct RenderInfo {
    uint32_t indexStart = 0;
    uint32_t indexCount = 0; // 0: a non-indexed draw
    // Columns: image of the unit x vector, of the unit y vector, translation.
    glm::mat3x2 transform = glm::mat3x2(1.0f);
    glm::vec4 blendColor = glm::vec4(1.0f);
    uint64_t mask = 0; // the render key (RenderMask)
    // Render hook: onPreRender/onPostRender run around the draw; may be null.
    RenderHook* component = nullptr;
};

// Not indexed, the identity transform, white, key 0, no render hook.
inline RenderInfo DefaultRenderInfo() { return RenderInfo{}; }

} // namespace VRN

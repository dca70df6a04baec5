#pragma once
// PLACEHOLDER: replaced by the window and its OpenGL context (keep these names).
namespace VRN {
class RenderContext {
public:
    void init() {}
    void preDraw() {}
    void postDraw() {}
    void shutdown() {}
};
} // namespace VRN

#pragma once
// Actions on one render component: fades of its blend colour or alpha,
// blinking, resizing, and setting its frame, colour, alpha or size at once.
// The component is held by handle and looked up at every touch, so one
// destroyed meanwhile is simply no longer touched while the action still
// runs out its time.
#include "core/actions/ActionBase.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace VRN {
class RenderBase2D;
}

namespace VRN::Actions {

// The render component of the handle, or null when it is gone (or is no
// render component).
RenderBase2D* resolveRenderComponent(PoolHandle component);

class Fade : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Fade(PoolHandle component, float duration, const glm::vec4& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    PoolHandle m_component;
    glm::vec4 m_from{1.0f};
    glm::vec4 m_to;
    glm::vec4 m_delta{0.0f};
};

// Fades the alpha only; red, green and blue stay whatever they are.
class FadeAlpha : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    FadeAlpha(PoolHandle component, float duration, float to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    PoolHandle m_component;
    float m_from = 1.0f;
    float m_to;
    float m_delta = 0.0f;
};

// Switches the alpha to 0 and back `blinks` times (each period begins
// hidden) and leaves the alpha it had at start.
class Blink : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Blink(PoolHandle component, float duration, uint32_t blinks);
    void start() override;
    void step(float t) override;
    void finish() override;
    void reverse() override {}

private:
    void setAlpha(float alpha) const;

    PoolHandle m_component;
    uint32_t m_blinks;
    float m_alpha = 1.0f;
};

class Scale : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Scale(PoolHandle component, float duration, const glm::vec2& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    PoolHandle m_component;
    glm::vec2 m_from{0.0f};
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
};

// The component must be a sprite renderer.
class SetFrame : public Oneshot {
public:
    static ActionClassInfo _info;
    SetFrame(PoolHandle component, uint32_t frame);
    void trigger() override;

private:
    PoolHandle m_component;
    uint32_t m_frame;
};

class SetBlendColor : public Oneshot {
public:
    static ActionClassInfo _info;
    SetBlendColor(PoolHandle component, const glm::vec4& color);
    void trigger() override;

private:
    PoolHandle m_component;
    glm::vec4 m_color;
};

class SetAlpha : public Oneshot {
public:
    static ActionClassInfo _info;
    SetAlpha(PoolHandle component, float alpha);
    void trigger() override;

private:
    PoolHandle m_component;
    float m_alpha;
};

class SetSize : public Oneshot {
public:
    static ActionClassInfo _info;
    SetSize(PoolHandle component, const glm::vec2& size);
    void trigger() override;

private:
    PoolHandle m_component;
    glm::vec2 m_size;
};

} // namespace VRN::Actions

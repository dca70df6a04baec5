/*
 * Implements the actions on one render component. Every touch resolves the handle through the
 * component manager and checks that the component still implements the needed base type:
 * RenderBase2D, or SpriteRendererBase for SetFrame. When the check fails, the touch does nothing.
 * Tweens record the current value in start and keep a delta, then set from + t * delta in step.
 * One-shots apply their value in trigger.
 */
#include "components/actions/SpriteActions.h"

#include "componentsystem/ComponentManager.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteRendererBase.h"
#include "core/Singleton.h"

#include <cmath>
#include <utility>

namespace VRN::Actions {

VRN_REGISTER_ACTION(Fade)
VRN_REGISTER_ACTION(FadeAlpha)
VRN_REGISTER_ACTION(Blink)
VRN_REGISTER_ACTION(Scale)
VRN_REGISTER_ACTION(SetFrame)
VRN_REGISTER_ACTION(SetBlendColor)
VRN_REGISTER_ACTION(SetAlpha)
VRN_REGISTER_ACTION(SetSize)

namespace {

// Returns null when the handle no longer resolves, when the component has no type info, or when
// its type does not implement the base. Callers can cast the result without checking the type
// again.
Component* resolveImplementing(PoolHandle handle, uint32_t baseTypeId)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Component* component = components->resolveHandle(handle);
    if (!component || !component->info || !components->implements(component->info->id, baseTypeId, true))
        return nullptr;
    return component;
}

// Reads the whole blend colour and writes it back with only alpha changed, so red, green and blue
// are kept.
void setAlphaOf(RenderBase2D* component, float alpha)
{
    glm::vec4 colour = component->blendColor();
    colour.a = alpha;
    component->setBlendColor(colour);
}

} // namespace

RenderBase2D* resolveRenderComponent(PoolHandle component)
{
    return static_cast<RenderBase2D*>(resolveImplementing(component, RenderBase2D::_info.id));
}

// ---- Fade ---------------------------------------------------------------------

Fade::Fade(PoolHandle component, float duration, const glm::vec4& to)
    : FiniteTimeAction(duration)
    , m_component(component)
    , m_to(to)
{
}

void Fade::start()
{
    FiniteTimeAction::start();
    // With the component gone at start, m_from keeps its last value (at first all ones, opaque
    // white). The delta is still computed from it.
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        m_from = component->blendColor();
    m_delta = m_to - m_from;
}

void Fade::step(float t)
{
    FiniteTimeAction::step(t);
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        component->setBlendColor(m_from + t * m_delta);
}

// Swapping the ends makes a reverse run back over the same range. Example: a fade from white to
// (1,0,0,1) then runs from red to white.
void Fade::reverse()
{
    reversed = !reversed;
    std::swap(m_from, m_to);
    m_delta = m_to - m_from;
}

// ---- FadeAlpha ------------------------------------------------------------------

FadeAlpha::FadeAlpha(PoolHandle component, float duration, float to)
    : FiniteTimeAction(duration)
    , m_component(component)
    , m_to(to)
{
}

void FadeAlpha::start()
{
    FiniteTimeAction::start();
    // Only the alpha is recorded. The colour channels are read fresh on each step by setAlphaOf.
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        m_from = component->blendColor().a;
    m_delta = m_to - m_from;
}

void FadeAlpha::step(float t)
{
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        setAlphaOf(component, m_from + t * m_delta);
    FiniteTimeAction::step(t);
}

void FadeAlpha::reverse()
{
    reversed = !reversed;
    std::swap(m_from, m_to);
    m_delta = m_to - m_from;
}

// ---- Blink ------------------------------------------------------------------------

Blink::Blink(PoolHandle component, float duration, uint32_t blinks)
    : FiniteTimeAction(duration)
    , m_component(component)
    , m_blinks(blinks)
{
}

void Blink::start()
{
    FiniteTimeAction::start();
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        m_alpha = component->blendColor().a;
}

void Blink::setAlpha(float alpha) const
{
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        setAlphaOf(component, alpha);
}

// Example with blinks = 2: the period is 0.5. At t = 0.1 the phase is 0.1, below 0.25, so the
// component is hidden. At t = 0.3 the phase is 0.3, so it is visible. At t = 0.6 the phase is 0.1,
// so it is hidden again.
void Blink::step(float t)
{
    // Without blinks the period is endless: never hidden.
    bool hidden = false;
    if (m_blinks > 0) {
        const float period = 1.0f / static_cast<float>(m_blinks);
        // The phase is t modulo the period, done with floor so that it stays in [0, period).
        const float phase = t - std::floor(t / period) * period;
        hidden = phase < period * 0.5f;
    }
    setAlpha(hidden ? 0.0f : m_alpha);
    FiniteTimeAction::step(t);
}

// At t = 1 the phase is 0, which counts as hidden. Restoring the alpha recorded at start here
// keeps the component from ending invisible.
void Blink::finish()
{
    finished = true;
    setAlpha(m_alpha);
}

// ---- Scale ---------------------------------------------------------------------------

Scale::Scale(PoolHandle component, float duration, const glm::vec2& to)
    : FiniteTimeAction(duration)
    , m_component(component)
    , m_to(to)
{
}

void Scale::start()
{
    FiniteTimeAction::start();
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        m_from = component->size();
    m_delta = m_to - m_from;
}

void Scale::step(float t)
{
    FiniteTimeAction::step(t);
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        component->setSize(m_from + t * m_delta);
}

// Jumps the component to the target size at once, and makes the size it had at that moment the new
// target. m_from and m_delta stay until the next start recomputes them. With the component gone,
// only the flag flips.
void Scale::reverse()
{
    reversed = !reversed;
    RenderBase2D* component = resolveRenderComponent(m_component);
    if (!component)
        return;
    const glm::vec2 current = component->size();
    component->setSize(m_to);
    m_to = current;
}

// ---- One-shots ---------------------------------------------------------------------------

SetFrame::SetFrame(PoolHandle component, uint32_t frame)
    : m_component(component)
    , m_frame(frame)
{
}

void SetFrame::trigger()
{
    // The cast happens only after resolveImplementing has confirmed that the component implements
    // SpriteRendererBase.
    if (Component* sprite = resolveImplementing(m_component, SpriteRendererBase::_info.id))
        static_cast<SpriteRendererBase*>(sprite)->setFrame(m_frame);
}

SetBlendColor::SetBlendColor(PoolHandle component, const glm::vec4& color)
    : m_component(component)
    , m_color(color)
{
}

void SetBlendColor::trigger()
{
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        component->setBlendColor(m_color);
}

SetAlpha::SetAlpha(PoolHandle component, float alpha)
    : m_component(component)
    , m_alpha(alpha)
{
}

void SetAlpha::trigger()
{
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        setAlphaOf(component, m_alpha);
}

SetSize::SetSize(PoolHandle component, const glm::vec2& size)
    : m_component(component)
    , m_size(size)
{
}

void SetSize::trigger()
{
    if (RenderBase2D* component = resolveRenderComponent(m_component))
        component->setSize(m_size);
}

} // namespace VRN::Actions

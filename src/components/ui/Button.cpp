/*
 * Connects each button to the global key, pad and mouse signals once its definition is applied and
 * leaves them on deInit. Each handler compares the input with its settings and emits the
 * configured event, scoped by the owner's path. Mouse input passes only when the pixel, mapped
 * through the default camera, falls inside a box that has extent.
 */
#include "components/ui/Button.h"

#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"

namespace VRN {

VRN_REGISTER_COMPONENT(Button, Component, UPDATE_NONE)

void Button::describe(ComponentRows<Button>& rows)
{
    rows.settings<&Button::m_settings>()
        .bind<&Settings::button>(PropertyType::u32, "button")
        .bind<&Settings::key>(PropertyType::u32, "key")
        .bind<&Settings::pressedEvent>(PropertyType::symbol, "pressedEvent")
        .bind<&Settings::releasedEvent>(PropertyType::symbol, "releasedEvent");
}

void Button::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage != INIT_DEF_APPLIED)
        return;
    // One connection per button however often the definition is applied.
    InputEvents::OnKeyDown.connectMethod<Button, &Button::onKeyDown>(this);
    InputEvents::OnKeyUp.connectMethod<Button, &Button::onKeyUp>(this);
    InputEvents::OnGamepadButtonPressed.connectMethod<Button, &Button::onGamepadButtonPressed>(this);
    InputEvents::OnGamepadButtonReleased.connectMethod<Button, &Button::onGamepadButtonReleased>(this);
    InputEvents::OnMouseDown.connectMethod<Button, &Button::onMouseDown>(this);
    InputEvents::OnMouseUp.connectMethod<Button, &Button::onMouseUp>(this);
}

void Button::deInit()
{
    // The signals hold a pointer to this object; leaving them here keeps a freed or reused pool
    // slot from receiving input.
    Component::deInit();
    InputEvents::OnKeyDown.disconnect(this);
    InputEvents::OnKeyUp.disconnect(this);
    InputEvents::OnGamepadButtonPressed.disconnect(this);
    InputEvents::OnGamepadButtonReleased.disconnect(this);
    InputEvents::OnMouseDown.disconnect(this);
    InputEvents::OnMouseUp.disconnect(this);
}

void Button::emit(const char* name)
{
    // A missing owner, path or event name is passed as an empty string, so emitEvent never
    // receives null from here.
    const char* path = owner ? owner->pathName() : nullptr;
    Singleton<EventManager>::instance()->emitEvent(path ? path : "", name ? name : "", this);
}

void Button::onKeyDown(Key::Code code, bool, bool, bool)
{
    // The enum is compared as its number with the u32 setting (default 13); alt, control and shift
    // are not read.
    if (static_cast<uint32_t>(code) == m_settings.key)
        emit(m_settings.pressedEvent);
}

void Button::onKeyUp(Key::Code code, bool, bool, bool)
{
    if (static_cast<uint32_t>(code) == m_settings.key)
        emit(m_settings.releasedEvent);
}

void Button::onGamepadButtonPressed(unsigned int, Joy::Button button)
{
    // A press on any pad counts, because the pad input number is not read.
    if (static_cast<uint32_t>(button) == m_settings.button)
        emit(m_settings.pressedEvent);
}

void Button::onGamepadButtonReleased(unsigned int, Joy::Button button)
{
    if (static_cast<uint32_t>(button) == m_settings.button)
        emit(m_settings.releasedEvent);
}

void Button::onMouseDown(unsigned int x, unsigned int y, Mouse::Button)
{
    // Every mouse button counts, and press and release are tested separately, so a release over
    // the node emits releasedEvent even if the press began elsewhere.
    if (hits(x, y))
        emit(m_settings.pressedEvent);
}

void Button::onMouseUp(unsigned int x, unsigned int y, Mouse::Button)
{
    if (hits(x, y))
        emit(m_settings.releasedEvent);
}

bool Button::hits(unsigned int x, unsigned int y) const
{
    const Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    if (!camera || !owner)
        return false;
    // The pixel is mapped to world space first; bboxIncludes also takes the camera.
    const glm::vec2 world = camera->screenToWorld(glm::vec2(static_cast<float>(x), static_cast<float>(y)));
    // A node without extent has no area to click (its empty box sits at the
    // origin): otherwise every button on such a node would answer a click
    // there.
    if (!owner->boundingBox().hasExtent())
        return false;
    return owner->bboxIncludes(world, camera);
}

} // namespace VRN

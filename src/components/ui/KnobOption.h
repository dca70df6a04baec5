#pragma once
// One choice of a radial knob. The option knows its notch and whether it is
// enabled; it animates its own node and render component when the knob (or
// data, or a menu) sends it a named event. Its animations go into one queue
// of its own, so they play one after another in the order asked for.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace VRN {

class RenderBase2D;

namespace Actions {
class FiniteTimeAction;
class Queue;
} // namespace Actions

class KnobOption : public Component {
    VRN_COMPONENT(KnobOption)
public:
    struct Settings {
        int32_t id = -1;
    };
    struct Def : Component::Def, Settings {};

    // Colours of the option's renderer.
    static constexpr glm::vec4 kHidden{1.0f, 1.0f, 1.0f, 0.0f};
    static constexpr glm::vec4 kResting{0.65f, 0.65f, 0.65f, 1.0f};
    static constexpr glm::vec4 kHighlighted{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kDisabled{0.3f, 0.3f, 0.3f, 1.0f};
    static constexpr glm::vec4 kFadedOut{0.3f, 0.3f, 0.3f, 0.0f};
    // Game seconds from level start until the option shows.
    static constexpr float kFadeInDelay = 1.5f;

    void init(void* data, InitStage stage) override;
    void deInit() override;

    // True on a disabled option: enabled again, back to resting grey. False
    // on an enabled one: disabled grey. No change of state: nothing.
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // Appends the action to the queue while enabled; otherwise it is dropped
    // (deleted). The flag has no effect.
    void runAction(Actions::FiniteTimeAction* action, bool unused = false);

    // Event handlers; the payload is ignored.
    void onHighlighted(void*);
    void onDeHighlighted(void*);
    void onSelected(void*);
    void onDeSelected(void*);
    void fadeIn(void*);
    void fadeOut(void*);
    void onDisable(void*);
    void moveToCenter(void*);
    void moveBack(void*);
    void onActionComplete(void*) {}

    RenderBase2D* renderer() const { return m_renderer; }
    Actions::Queue* actionQueue() const { return m_actionQueue; }
    // The notch the option stands for.
    int32_t id() const { return m_settings.id; }
    // Resting place in the parent's space, written by the knob's layout.
    glm::vec2 homePosition{0.0f, 0.0f};

private:
    // The animation built only while enabled.
    void queueFade(float duration, const glm::vec4& colour, int ease);
    void queueMove(const glm::vec2& to);
    void append(Actions::ActionBase* action);
    void releaseQueue();

    Settings m_settings;
    RenderBase2D* m_renderer = nullptr;
    Actions::Queue* m_actionQueue = nullptr;
    ActionHandle m_queueHandle; // set once the action manager runs the queue
    PoolHandle m_fadeInTask = Handle::make(Handle::SLOT_MASK, 0); // none
    bool m_enabled = true;
};

} // namespace VRN

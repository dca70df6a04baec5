#pragma once
// The radial selection widget of the menus. A widget is a small node tree: a
// parent whose box sets the widget's size, and as its children the node of
// the Knob (the pointer, drawn by a render component beside it), "ring",
// optionally "label", and one node per choice carrying a KnobOption. One
// player steers it with the left stick or the direction pad of the gamepad
// in the slot "playerID": the pointer turns toward the stick at a bounded
// rate and the nearest option lights up; select (14) picks it, back (13)
// undoes a pick that stays. It tells the game what happened through node
// events with the Knob as payload; all animation is done with actions.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"
#include "input/Joy.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {

class KnobOption;
class Node;
class RenderBase2D;

class Knob : public Component {
    VRN_COMPONENT(Knob)
    static void staticInitialise();
public:
    struct Settings {
        Settings();
        const char* pressedEvent = nullptr;
        const char* releasedEvent = nullptr;
        const char* selectedEvent = nullptr;
        const char* unselectedEvent = nullptr;
        int32_t playerID = 0;
        uint32_t notches = 3;
        float padding = 20.0f;
        bool closeOnSelected = false;
        bool selectionStays = false;
    };
    struct Def : Component::Def, Settings {};

    // Fastest turn of the pointer, radians per game second.
    static constexpr float kMaxTurnRate = 10.8f;
    static constexpr Joy::Button kSelectButton = Joy::Cross;
    static constexpr Joy::Button kBackButton = Joy::Circle;

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // Showing an inactive knob fades it in, once its tree is built.
    void setActive(bool active) override;
    void update(UpdateStage stage);

    void fadeIn(void* = nullptr);
    void fadeOut(void* = nullptr);
    void fadeAllOut(void* = nullptr);
    void setLocked(float seconds);
    void layoutOptions();
    bool canSelect() const;
    void selectNotch();
    void unselectNotch();
    void animateKnobSelection();
    void getClosestNotch(float angle);
    void onGamepadButtonPressed(unsigned pad, Joy::Button button);
    void onGamepadButtonReleased(unsigned pad, Joy::Button button);
    void onFinishedAction(void*);

    bool selected() const { return m_selected; }
    bool locked() const { return m_locked; }
    RenderBase2D* renderer() const { return m_renderer; }
    Node* ring() const { return m_ring; }
    const std::vector<KnobOption*>& options() const { return m_options; }
    const Settings& settings() const { return m_settings; }
    // The slot of the pad that steers the knob; read again on activation.
    void setPlayerID(int32_t playerID) { m_settings.playerID = playerID; }

    // The input number of the pad in slot playerID (all ones: none).
    uint32_t gamepad = 0;
    int32_t currentNotch = -1;
    int32_t selectedNotch = -1;

private:
    Node* parentNode() const;
    Node* label() const;
    KnobOption* optionOfNotch(int32_t notch) const;
    // Hands the action to the action manager and remembers it, so that it
    // can be taken back when the knob goes.
    void run(Actions::ActionBase* action);
    void onBack();

    Settings m_settings;
    bool m_selected = false;
    bool m_locked = false;
    bool m_connected = false;
    RenderBase2D* m_renderer = nullptr;
    Node* m_ring = nullptr;
    glm::vec2 m_ringScale{1.0f, 1.0f};
    glm::vec2 m_nodeScale{1.0f, 1.0f};
    std::vector<KnobOption*> m_options;
    std::vector<ActionHandle> m_actions;
    // The pick's scaling of the ring and the knob's node; a fade-out that
    // follows takes it back, or the longer pick would leave the ring framing
    // the option after the fade-out has shrunk it.
    ActionHandle m_pickScaling[2];
};

} // namespace VRN

/*
 * Runs the menu showcase level with a scripted gamepad backend. The backend is installed in the
 * GamePadHandler singleton before the LevelHarness is built, and it is removed only after the
 * harness is destroyed. start loads the level, plugs one scripted pad and runs frames until the
 * input manager counts it. The other helpers set that pad's stick and buttons through its channel,
 * advance time in frames and look up knob components by node path. stick and button need start to
 * have run first, because channel is only assigned by plug.
 */
#pragma once
// The menu showcase as `level=50` opens it, with a scripted Sixaxis pad as
// input 0 (player slot 0's, the left widget's). Nothing is sent by hand:
// the level's own wiring fades the widgets in.
#include "support/LevelHarness.h"

#include "components/rendering/RenderBase2D.h"
#include "components/ui/Knob.h"
#include "components/ui/KnobOption.h"
#include "input/GamepadHandler.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"

#include <memory>

namespace TestSupport {

class MenuShowcase {
public:
    explicit MenuShowcase(LevelHarness::Backend backend)
    {
        auto scripted = std::make_unique<VRN::Gamepad::ScriptedGamepadBackend>();
        // Ownership of the backend moves to the handler; pads keeps a non-owning pointer so the
        // helpers can still drive it.
        pads = scripted.get();
        VRN::Singleton<VRN::GamePadHandler>::instance()->setBackend(std::move(scripted));
        run = std::make_unique<LevelHarness>(backend);
    }
    ~MenuShowcase()
    {
        // The harness is destroyed before the backend is detached, so the level's teardown still
        // runs with the scripted backend in place.
        run.reset();
        VRN::Singleton<VRN::GamePadHandler>::instance()->setBackend(nullptr);
    }

    // Loads the level and plugs the pad.
    bool start()
    {
        if (!run->loadLevel("Showcase.menu")) {
            ADD_FAILURE() << "no level Showcase.menu";
            return false;
        }
        VRN::Singleton<VRN::InputManager>::instance()->checkGamepads(); // as the engine's start-up
        channel = pads->plug(0x054C, 616, 17, 43);
        for (unsigned axis = VRN::Joy::PressureUp; axis <= VRN::Joy::PressureLeft; ++axis)
            pads->setAxis(channel, axis, -1.0f);
        // Gives pad detection at most 40 frames; the count is then required to be exactly one.
        for (int i = 0; i < 40 && VRN::Singleton<VRN::InputManager>::instance()->gamepadCount() == 0; ++i)
            run->frame();
        const unsigned pads = VRN::Singleton<VRN::InputManager>::instance()->gamepadCount();
        EXPECT_EQ(pads, 1u) << "the scripted pad is found";
        return pads == 1;
    }

    void seconds(double s)
    {
        const int frames = static_cast<int>(s * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i)
            run->frame();
    }
    void stick(float x, float y)
    {
        pads->setAxis(channel, VRN::Joy::LeftStickX, x);
        // Y is negated before it is written: stick(0.866f, -0.5f) sets LeftStickY to 0.5.
        pads->setAxis(channel, VRN::Joy::LeftStickY, -y);
    }
    void button(VRN::Joy::Button b, bool down) { pads->setButton(channel, static_cast<unsigned>(b), down); }

    static VRN::Knob* knob(const char* path)
    {
        VRN::Node* node = LevelHarness::node(path);
        return node ? node->getComponent<VRN::Knob>() : nullptr;
    }
    static VRN::KnobOption* option(const char* path)
    {
        VRN::Node* node = LevelHarness::node(path);
        return node ? node->getComponent<VRN::KnobOption>() : nullptr;
    }
    static glm::vec4 colour(const char* path)
    {
        VRN::KnobOption* o = option(path);
        // Returns (-1, -1, -1, -1) when the option or its renderer is missing, so a comparison
        // with any real colour fails instead of crashing.
        return o && o->renderer() ? o->renderer()->blendColor() : glm::vec4(-1.0f);
    }

    std::unique_ptr<LevelHarness> run;
    VRN::Gamepad::ScriptedGamepadBackend* pads = nullptr;
    unsigned channel = 0;
};

} // namespace TestSupport

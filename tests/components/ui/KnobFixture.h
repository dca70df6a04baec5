#pragma once
// A knob widget built from XML and run by the engine's frame on a fake
// clock: actions and delayed events in game time, the GL layer recording,
// gamepads from the scripted backend bound to player slots.
#include "graphics/RenderFixture.h"

#include "Varnel.h"
#include "components/rendering/RenderBase2D.h"
#include "components/ui/Knob.h"
#include "components/ui/KnobOption.h"
#include "core/actions/ActionManager.h"
#include "input/GamepadHandler.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "support/FakeClock.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VRN::KnobTests {

using namespace VRN::RenderTests;

constexpr unsigned kSony = 0x054C;
constexpr unsigned kSixaxis = 616; // buttons and axes in the engine's layout
constexpr float kPi = 3.14159265f;

// Counts the events of a node scope it listens to.
struct EventLog {
    struct Listener {
        EventLog* log;
        std::string name;
        void on(void* payload)
        {
            log->names.push_back(name);
            log->payloads.push_back(payload);
        }
    };
    void listen(const char* scope, const char* name)
    {
        auto listener = std::make_unique<Listener>(Listener{this, std::string(scope) + "." + name});
        Singleton<EventManager>::instance()->registerEvent(scope, name)->connectMethod<Listener, &Listener::on>(
            listener.get());
        listeners.push_back(std::move(listener));
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : names)
            n += s == name ? 1 : 0;
        return n;
    }
    void clear()
    {
        names.clear();
        payloads.clear();
    }
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<std::string> names;
    std::vector<void*> payloads;
};

class KnobFixture : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        loadStandardMaterials();
        auto backend = std::make_unique<Gamepad::ScriptedGamepadBackend>();
        pads = backend.get();
        Singleton<GamePadHandler>::instance()->setBackend(std::move(backend));
        input()->init();
        input()->checkGamepads();
        clock.set(1000.0);
        engine.startClocks();
        frame(); // the action manager's clocks catch up
    }

    void TearDown() override
    {
        nodes()->deleteAll();
        Singleton<ActionManager>::instance()->killAll();
        input()->shutdown();
        Singleton<GamePadHandler>::instance()->setBackend(nullptr);
        RenderFixture::TearDown();
    }

    static InputManager* input() { return Singleton<InputManager>::instance(); }
    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }

    void frame(double seconds = 1.0 / 60.0)
    {
        clock.advance(seconds);
        engine.update();
    }
    void run(double seconds)
    {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i)
            frame();
    }

    // A Sixaxis pad plugged and found; its channel.
    unsigned plugPad()
    {
        const unsigned channel = pads->plug(kSony, kSixaxis, 17, 43);
        for (unsigned axis = Joy::PressureUp; axis <= Joy::PressureLeft; ++axis)
            pads->setAxis(channel, axis, -1.0f); // no pressure
        for (int i = 0; i < 40 && input()->gamepadCount() == 0; ++i)
            input()->update();
        EXPECT_GT(input()->gamepadCount(), 0u);
        return channel;
    }
    // The left stick with y pointing up, as the knob reads it.
    void stick(unsigned channel, float x, float y)
    {
        pads->setAxis(channel, Joy::LeftStickX, x);
        pads->setAxis(channel, Joy::LeftStickY, -y);
    }
    static void press(unsigned input, Joy::Button button) { InputEvents::OnGamepadButtonPressed.emit(input, button); }
    static void release(unsigned input, Joy::Button button)
    {
        InputEvents::OnGamepadButtonReleased.emit(input, button);
    }

    // A widget "<prefix>" of a 600 x 600 box: the knob node "<prefix>knob"
    // with a 10 x 10 pointer, a 2 x 2 ring, a label, and `count` options
    // "<prefix>o<i>" of 100 x 100 with ids 0 to count - 1 (with sharedNames,
    // "knob" and "o<i>", as every widget of a menu names them). Stages 0 to
    // 4, then (unless told otherwise) "fadeIn" on the knob's node path.
    Knob* makeWidget(const std::string& prefix, const std::string& knobAttributes, int count = 3,
                     bool fadeIn = true, bool sharedNames = false)
    {
        const std::string own = sharedNames ? "" : prefix;
        std::string xml = "<node name=\"" + prefix + "\" layer=\"main\"><Sizer size=\"600 600\"/>";
        xml += "<node name=\"" + own + "knob\"><RectRenderer size=\"10 10\"/><Knob " + knobAttributes + "/></node>";
        xml += "<node name=\"ring\"><RectRenderer size=\"2 2\"/></node>";
        xml += "<node name=\"label\" position=\"0 -250\"><RectRenderer size=\"60 10\"/></node>";
        for (int i = 0; i < count; ++i)
            xml += "<node name=\"" + own + "o" + std::to_string(i) + "\"><RectRenderer size=\"100 100\"/>"
                   "<KnobOption id=\"" + std::to_string(i) + "\"/></node>";
        xml += "</node>";
        Node* root = load(xml.c_str());
        EXPECT_NE(root, nullptr);
        if (!root)
            return nullptr;
        root->callInit(nullptr, INIT_LEVEL_LOADED);
        root->callInit(nullptr, INIT_LEVEL_STARTED);
        const std::string knobPath = prefix + "." + own + "knob";
        // As the level's demultiplexer does at level start.
        if (fadeIn)
            Singleton<EventManager>::instance()->emitEvent(knobPath.c_str(), "fadeIn", nullptr);
        Node* knobNode = Node::find(knobPath.c_str());
        return knobNode ? knobNode->getComponent<Knob>() : nullptr;
    }

    // By path: "w.wo1".
    static KnobOption* option(const std::string& path)
    {
        Node* node = Node::find(path.c_str());
        return node ? node->getComponent<KnobOption>() : nullptr;
    }
    static glm::vec4 colourOf(const std::string& path)
    {
        KnobOption* o = option(path);
        return o && o->renderer() ? o->renderer()->blendColor() : glm::vec4(-1.0f);
    }

    FakeClock clock;
    Varnel engine;
    Gamepad::ScriptedGamepadBackend* pads = nullptr;
};

inline bool near(const glm::vec4& a, const glm::vec4& b, float tolerance = 0.03f)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace VRN::KnobTests

#pragma once
// A level of the sample data, run by the engine's own frame on a fake
// clock: in a real window (GL suites, under Xvfb) or with the recording GL
// layer and no window. The suite links the game (GAME), whose registry gives
// the level indices that `level=N` uses.
//
//     LevelHarness run(LevelHarness::Backend::Recording);
//     ASSERT_TRUE(run.loadLevel("Showcase.renderers"));
//     run.frame();
//     for (const LevelHarness::Face& face : run.faces()) ...
//
// Each frame lists the faces filed in it (key fields, vertex count,
// transform, colour, the component that filed it); keys, mouse buttons and
// pad buttons are raised as the input layer raises them, without devices.
#include "frame/DefaultGame.h"
#include "frame/MatchLevel.h"
#include "EngineManagers.h"
#include "Varnel.h"
#include "audio/SoundManager.h"
#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"
#include "graphics/Renderer.h"
#include "input/GamepadHandler.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "platform/OpenGL/recording/GLRecorder.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "platform/sound/null/NullOutput.h"
#include "platform/window/RenderContext.h"
#include "support/FakeClock.h"
#include "support/WindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class LevelHarness {
public:
    enum class Backend { Window, Recording };

    // One filed face of the last frame.
    struct Face {
        uint64_t key = 0;
        uint32_t layer = 0;
        uint32_t layerZ = 0;
        uint32_t texture = 0;      // GL name
        uint32_t materialSlot = 0;
        uint32_t primitiveMode = 0;
        bool labelBucket = false;  // key field 12
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        glm::mat3x2 transform{1.0f};
        glm::vec4 colour{1.0f};
        const VRN::RenderInfo* info = nullptr; // the filing component's
    };

    Backend backend() const { return m_backend; }

    explicit LevelHarness(Backend backend)
        : m_backend(backend)
    {
        m_clock.set(1000.0);
        if (backend == Backend::Recording) {
            m_recorder = std::make_unique<VRN::GLRecorder>();
            m_recorder->locationsFromSources = true;
        } else {
            VRN::RenderContext* context = VRN::Singleton<VRN::RenderContext>::instance();
            if (!context->isOpen()) {
                context->setWindowed(true);
                context->init();
                // The software rasterizer's time grows with the pixels (a
                // desktop-sized window made these suites five times slower).
                context->setDimensions(640.0f, 360.0f);
            }
            context->setFramePacing(false, 0);
        }
        VRN::Singleton<VRN::ComponentManager>::instance()->recreatePools();
        // The mixer runs on the fake clock, not on a thread of its own: a
        // voice ends after the frames that play it, whatever the machine's
        // load, so a sound event that starts only when its voice has ended
        // draws its random numbers in the same frames on every run.
        auto sound = std::make_unique<VRN::Audio::NullOutput>(VRN::Audio::NullOutput::Mode::Offline);
        m_sound = sound.get();
        VRN::Singleton<VRN::SoundManager>::instance()->setOutput(std::move(sound));
        for (const char* name : managerNames())
            if (const VRN::EngineManager* manager = VRN::findEngineManager(name); manager && manager->init)
                manager->init(m_engine);
        registerGameLevels();
        // A match's rules panel halts the game until a player closes it:
        // tests that want it ask for it.
        VarnelGames::MatchLevel::skipHints(true);
        VRN::Singleton<VRN::RenderManager>::instance()->setFaceObserver(&observe, this);
        // Actions and tasks read game time from the installed clock: the
        // engine's, whatever other engine objects came and went before.
        VRN::GameClock::install(&m_engine);
        m_engine.startClocks();
    }

    ~LevelHarness()
    {
        for (int key = 0; key < VRN::Key::COUNT; ++key)
            VRN::Singleton<VRN::InputManager>::instance()->setKeyDown(static_cast<VRN::Key::Code>(key), false);
        VRN::Singleton<VRN::RenderManager>::instance()->setFaceObserver(nullptr, nullptr);
        VRN::Singleton<VRN::RenderManager>::instance()->setDrawObserver(nullptr, nullptr);
        VRN::Singleton<VRN::SceneManager>::instance()->unloadCurrentScene();
        const std::vector<const char*> names = managerNames();
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            if (const VRN::EngineManager* manager = VRN::findEngineManager(*it); manager && manager->shutdown)
                manager->shutdown();
        VRN::Singleton<VRN::NodeManager>::instance()->deleteAll();
        VRN::Singleton<VRN::NodeManager>::instance()->initScene(0);
        VRN::Singleton<VRN::ComponentManager>::instance()->recreatePools();
        VRN::Singleton<VRN::EventManager>::instance()->clear();
        VRN::ClearSymbols();
        if (m_pads)
            VRN::Singleton<VRN::GamePadHandler>::instance()->setBackend(nullptr);
    }

    LevelHarness(const LevelHarness&) = delete;
    LevelHarness& operator=(const LevelHarness&) = delete;

    bool hasWindow() const { return VRN::Singleton<VRN::RenderContext>::instance()->hasDisplay(); }
    VRN::GLRecorder* recorder() const { return m_recorder.get(); }
    VRN::Varnel& engine() { return m_engine; }

    // The level by its index in the game's registry (as `level=N`), or by
    // its full name; it is loaded in the next frame, which this runs.
    bool loadLevel(uint32_t index) { return states()->loadLevel(index) && (frame(), true); }
    bool loadLevel(const char* fullName) { return states()->loadLevel(fullName) && (frame(), true); }

    // One frame after `seconds` of real time (0.05 s at most become ticks of
    // 1/300 s); the faces it files replace the last frame's list.
    void frame(double seconds = 1.0 / 60.0)
    {
        m_faces.clear();
        m_clock.advance(seconds);
        m_engine.update();
        mixFor(seconds);
    }
    // Frames of 1/60 s until n ticks have run.
    void ticks(unsigned n)
    {
        const unsigned target = m_engine.tickCount() + n;
        while (m_engine.tickCount() < target)
            frame(std::min(1.0 / 60.0, (target - m_engine.tickCount()) / 300.0 + 1e-7));
    }

    // Frames of 1/60 s of real time (or `frameSeconds`, for long waits)
    // until `seconds` of game time have passed: a slow motion stretches the
    // wait as it stretches the game's own timers (a paused game gives up
    // after a minute of frames). Returns the game time the frames gave, the
    // sum of their frame steps.
    double play(double seconds, double frameSeconds = 1.0 / 60.0)
    {
        double played = 0.0;
        for (int i = 0; played < seconds - 1e-6 && i < 3600 + int(seconds * 600.0); ++i) {
            frame(frameSeconds);
            played += m_engine.frameTime();
        }
        return played;
    }

    const std::vector<Face>& faces() const { return m_faces; }

    // Called in every frame once the cameras have drawn, before the swap
    // (where a window's pixels can be read); null for none.
    void onDrawn(void (*callback)(void* context), void* context)
    {
        VRN::Singleton<VRN::RenderManager>::instance()->setDrawObserver(callback, context);
    }
    // The window's pixels as drawn so far (RGBA rows from the bottom, no row
    // padding), for an onDrawn callback; returns the window's size.
    static glm::ivec2 readWindowPixels(std::vector<uint8_t>& rgba) { return TestSupport::readWindowPixels(rgba); }
    // The faces filed by the render components of the node of that path.
    std::vector<Face> facesOf(const char* nodePath) const
    {
        std::vector<Face> out;
        VRN::Node* owner = node(nodePath);
        if (!owner)
            return out;
        std::vector<VRN::Component*> components;
        owner->getComponentsThatImplement(&components, static_cast<unsigned>(VRN::RenderBase2D::_info.id));
        for (const Face& face : m_faces)
            for (VRN::Component* component : components)
                if (face.info == &static_cast<VRN::RenderBase2D*>(component)->renderInfo())
                    out.push_back(face);
        return out;
    }

    static VRN::Node* node(const char* path) { return VRN::Singleton<VRN::NodeManager>::instance()->getNode(path); }

    // Input as the window and pad layers raise it.
    void keyDown(VRN::Key::Code key, bool control = false, bool alt = false, bool shift = false)
    {
        VRN::Singleton<VRN::InputManager>::instance()->setKeyDown(key, true);
        VRN::InputEvents::OnKeyDown.emit(key, alt, control, shift);
        VRN::InputEvents::OnKeyPressed.emit(key, alt, control, shift);
    }
    void keyUp(VRN::Key::Code key, bool control = false, bool alt = false, bool shift = false)
    {
        VRN::Singleton<VRN::InputManager>::instance()->setKeyDown(key, false);
        VRN::InputEvents::OnKeyUp.emit(key, alt, control, shift);
        VRN::InputEvents::OnKeyReleased.emit(key, alt, control, shift);
    }
    void mouseDown(unsigned x, unsigned y, VRN::Mouse::Button button) { VRN::InputEvents::OnMouseDown.emit(x, y, button); }
    void mouseUp(unsigned x, unsigned y, VRN::Mouse::Button button) { VRN::InputEvents::OnMouseUp.emit(x, y, button); }
    // The keyboard pad over a scripted backend, as the game's start-up adds
    // it to the platform's pads (other pads can be plugged on the backend
    // returned); run until the first device scan has found it.
    VRN::Gamepad::ScriptedGamepadBackend* plugKeyboardPad()
    {
        auto backend = std::make_unique<VRN::Gamepad::ScriptedGamepadBackend>();
        m_pads = backend.get();
        VRN::Singleton<VRN::GamePadHandler>::instance()->setBackend(std::move(backend));
        VRN::InputManager* input = VRN::Singleton<VRN::InputManager>::instance();
        input->checkGamepads();
        m_pads->plugKeyboard(input->keySource());
        for (unsigned i = 0; i < VRN::GamePadHandler::kDetectInterval && input->gamepadCount() == 0; ++i)
            frame();
        return m_pads;
    }
    // A scripted Sixaxis, then the keyboard pad, over a scripted backend (the
    // pad lists first: it takes the first gamepad slot); run until the first
    // device scan has found both. Returns the pad's channel.
    unsigned plugPadAndKeyboard()
    {
        auto backend = std::make_unique<VRN::Gamepad::ScriptedGamepadBackend>();
        m_pads = backend.get();
        VRN::Singleton<VRN::GamePadHandler>::instance()->setBackend(std::move(backend));
        VRN::InputManager* input = VRN::Singleton<VRN::InputManager>::instance();
        input->checkGamepads();
        const unsigned pad = plugSixaxis();
        m_pads->plugKeyboard(input->keySource());
        for (unsigned i = 0; i < VRN::GamePadHandler::kDetectInterval + 2 && input->gamepadCount() < 2; ++i)
            frame();
        return pad;
    }
    // A scripted Sixaxis, its pressures at rest, on the scripted backend of
    // plugKeyboardPad; run until the next device scan has found it. Returns
    // its channel.
    unsigned plugPad()
    {
        const unsigned pad = plugSixaxis();
        for (unsigned i = 0; i < VRN::GamePadHandler::kDetectInterval + 2; ++i)
            frame();
        return pad;
    }
    VRN::Gamepad::ScriptedGamepadBackend* pads() const { return m_pads; }
    void padDown(unsigned input, VRN::Joy::Button button) { VRN::InputEvents::OnGamepadButtonPressed.emit(input, button); }
    void padUp(unsigned input, VRN::Joy::Button button) { VRN::InputEvents::OnGamepadButtonReleased.emit(input, button); }

private:
    // What the engine starts besides the kernel registries, the log, the
    // component manager (the test main starts those) and the window (above).
    static std::vector<const char*> managerNames()
    {
        return {"PropertyReferenceManager", "RenderManager",   "ConfigurationManager", "Box2dManager",
                "InputManager",             "TaskManager",     "ActionManager",        "SoundManager",
                "MusicManager",             "TextureManager",  "AnimationManager",     "FontManager",
                "GameStateManager"};
    }

    static VRN::GameStateManager* states() { return VRN::Singleton<VRN::GameStateManager>::instance(); }

    unsigned plugSixaxis()
    {
        const unsigned pad = m_pads->plug(0x054C, 616, 17, 43);
        for (unsigned axis = VRN::Joy::PressureUp; axis <= VRN::Joy::PressureLeft; ++axis)
            m_pads->setAxis(pad, axis, -1.0f); // pressures at rest
        return pad;
    }

    // Mixes the frame's share of samples into our own silent output; not
    // when a test has put its own output in place (it reads its samples).
    void mixFor(double seconds)
    {
        VRN::Audio::System* mixer = VRN::Singleton<VRN::SoundManager>::instance()->system();
        if (!mixer || mixer->output() != m_sound)
            return;
        m_soundDue += seconds * m_sound->sampleRate();
        const auto frames = static_cast<unsigned>(m_soundDue);
        m_soundDue -= frames;
        m_sound->render(frames);
        m_sound->clearSamples();
    }

    // The game's levels, in the game's order (the registry lists the states
    // it kept from an earlier run again).
    static void registerGameLevels()
    {
        VarnelGames::DefaultGame game;
        game.init();
    }

    static void observe(void* context, const VRN::RenderInfo& renderInfo, const VRN::FaceInfo& info,
                        uint32_t vertexCount)
    {
        auto* self = static_cast<LevelHarness*>(context);
        using VRN::RenderMask;
        Face face;
        face.key = info.mask;
        face.layer = RenderMask::layer(info.mask);
        face.layerZ = RenderMask::layerZ(info.mask);
        face.texture = RenderMask::texture(info.mask);
        face.materialSlot = RenderMask::materialSlot(info.mask);
        face.primitiveMode = RenderMask::primitiveMode(info.mask);
        face.labelBucket = RenderMask::getMaskValue(info.mask, RenderMask::SeparateBuffer) != 0;
        face.vertexCount = vertexCount;
        face.indexCount = info.indexCount;
        face.transform = info.transform;
        face.colour = info.blendColor;
        face.info = &renderInfo;
        self->m_faces.push_back(face);
    }

    Backend m_backend;
    VRN::Gamepad::ScriptedGamepadBackend* m_pads = nullptr;
    FakeClock m_clock;
    VRN::Audio::NullOutput* m_sound = nullptr; // owned by the sound manager once it starts
    double m_soundDue = 0.0;
    std::unique_ptr<VRN::GLRecorder> m_recorder;
    VRN::Varnel m_engine;
    std::vector<Face> m_faces;
};

} // namespace TestSupport

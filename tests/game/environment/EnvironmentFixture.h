#pragma once
// A fresh physics world on a game clock set by hand, with the level's
// collision categories, its templates parsed from text, and the engine's own
// tick followed, as a frame of its own, by the frame's stages, tasks and
// actions. Node events are journaled with the game time they came at.
#include "components/box2d/PhysicsFixture.h"
#include "core/EventManager.h"
#include "core/NodeManager.h"
#include "core/TemplateManager.h"
#include "core/actions/ActionManager.h"
#include "core/tasks/TaskManager.h"
#include "support/EngineTick.h"
#include "support/ManualGameClock.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

class EnvironmentFixture : public PhysicsFixture {
protected:
    static constexpr float Tick = 1.0f / 300.0f;

    void SetUp() override
    {
        PhysicsFixture::SetUp();
        actions()->killAll();
        actions()->update();
        tasks()->init(256);
        tasks()->setTimeSource(nullptr);
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
            <lightning value="5"/><log value="6"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        physics()->setGravity({0.0f, 0.0f});
        heard.clear();
    }

    void TearDown() override
    {
        actions()->killAll();
        tasks()->killAll();
        clearScene();
        templates()->clear();
        PhysicsFixture::TearDown();
        m_listeners.clear();
    }

    static VRN::ActionManager* actions() { return VRN::Singleton<VRN::ActionManager>::instance(); }
    static VRN::TaskManager* tasks() { return VRN::Singleton<VRN::TaskManager>::instance(); }
    static VRN::TemplateManager* templates() { return VRN::Singleton<VRN::TemplateManager>::instance(); }
    static VRN::NodeManager* nodes() { return VRN::Singleton<VRN::NodeManager>::instance(); }
    static VRN::EventManager* events() { return VRN::Singleton<VRN::EventManager>::instance(); }

    static void parseTemplates(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        ASSERT_NE(document.RootElement(), nullptr) << xml;
        templates()->parseScene(document.RootElement()->FirstChildElement(), "global");
    }

    // One tick of the engine, then its frame's stages, tasks and actions.
    void step()
    {
        tickOnly();
        frameAfterTick();
    }
    // The two halves of a step, for a case that reads what the tick's
    // stages saw before the frame's tasks change it.
    void tickOnly()
    {
        clock.advance(Tick);
        TestSupport::engineTick();
    }
    void frameAfterTick()
    {
        TestSupport::engineFrameStages();
        tasks()->update();
        actions()->update();
    }
    void run(float seconds)
    {
        const int ticks = int(seconds / Tick + 0.5f);
        for (int i = 0; i < ticks; ++i)
            step();
    }

    struct Heard {
        std::string name;
        float at;
        void* payload;
    };
    // Journals "<scope>.<name>" (or the global name for no scope).
    void listen(const char* scope, const char* name)
    {
        const std::string full = scope ? std::string(scope) + "." + name : std::string(name);
        auto* listener = new Listener{this, name};
        m_listeners.emplace_back(listener);
        events()->getEvent(full.c_str())->connectMethod<Listener, &Listener::fired>(listener);
    }
    std::vector<std::string> heardNames() const
    {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            out.push_back(h.name);
        return out;
    }

    ManualGameClock clock;
    std::vector<Heard> heard;

private:
    struct Listener {
        EnvironmentFixture* fixture;
        std::string name;
        void fired(void* payload) { fixture->heard.push_back({name, fixture->clock.gameTime, payload}); }
    };
    std::vector<std::unique_ptr<Listener>> m_listeners;
};

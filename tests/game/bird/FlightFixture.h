#pragma once
// A bird in a small physics world (gravity (0, -9.81)) with the collision
// categories of the game, a wind grid on demand, the bird's parts built from
// XML as the template gives them, and its node events journaled by name.
#include "bird/BirdFlyingMovement.h"
#include "bird/BirdFoldMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "components/box2d/GridFixture.h"
#include "components/spatial/NodeAnimator.h"
#include "core/stateMachine/StateMachine.h"
#include "core/tasks/TaskManager.h"
#include "support/EngineTick.h"

#include <box2d/b2_body.h>

#include <memory>
#include <string>
#include <vector>

class FlightFixture : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
            <water value="4"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        tasks()->init(64);
        tasks()->setTimeSource(&FlightFixture::now);
        s_clock = &clock;
    }

    void TearDown() override
    {
        clearScene();
        tasks()->killAll();
        tasks()->setTimeSource(nullptr);
        s_clock = nullptr;
        m_entries.clear();
        GridFixture::TearDown();
    }

    // A fresh world and scene for the next case of a table.
    void restart()
    {
        TearDown();
        bird = nullptr;
        body = nullptr;
        flying = nullptr;
        fold = nullptr;
        SetUp();
    }

    static VRN::TaskManager* tasks() { return VRN::Singleton<VRN::TaskManager>::instance(); }
    static float now() { return s_clock ? s_clock->now : 0.0f; }

    template <class T>
    static T* add(VRN::Node* node, const char* xml)
    {
        return TestSupport::addFromXml<T>(node, xml);
    }

    // The bird's root node with body, pilot, animator, state machine and the
    // flight components (given by their XML, none for an empty text); the
    // stages of a level load then run, so it idles in the air.
    void buildBird(const std::string& flyingXml = "<BirdFlyingMovement/>",
                   const std::string& foldXml = "<BirdFoldMovement/>", const std::string& extraXml = "",
                   bool withBody = true)
    {
        bird = make("hoopoe");
        bird->setPosition(glm::vec2(3.0f, 3.0f));
        pilot = add<VarnelGames::Pilot>(bird, "<Pilot/>");
        if (withBody) {
            body = add<VRN::Box2dBody>(bird,
                R"(<Box2dBody bodyType="dynamic" linearDamping="0" angularDamping="0" allowSleep="false"/>)");
            add<VRN::Path>(bird, "<Path points=\"0.5 0, 0 0.5, -0.5 0, 0 -0.5\"/>");
            add<VRN::Box2dFixture>(bird, R"(<Box2dFixture shapeType="circle" density="1" collisionCategory="player"/>)");
        }
        animator = add<VRN::NodeAnimator>(bird, "<NodeAnimator/>");
        if (!flyingXml.empty())
            flying = add<VarnelGames::BirdFlyingMovement>(bird, flyingXml.c_str());
        if (!foldXml.empty())
            fold = add<VarnelGames::BirdFoldMovement>(bird, foldXml.c_str());
        if (!extraXml.empty())
            addExtra(extraXml);
        machine = add<VarnelGames::BirdStateMachine>(bird, "<BirdStateMachine/>");
        bird->callInit(nullptr, VRN::INIT_TREE_BUILT);
        bird->callInit(nullptr, VRN::INIT_LEVEL_LOADED);
        bird->callInit(nullptr, VRN::INIT_LEVEL_STARTED);
    }
    virtual void addExtra(const std::string&) {}

    const char* state() const { return machine->stateMachine()->currentStateName(); }
    VRN::State* stateNamed(const char* name) const { return machine->stateMachine()->getState(name); }
    glm::vec2 velocity() const
    {
        const b2Vec2 v = body->body()->GetLinearVelocity();
        return {v.x, v.y};
    }
    void setVelocity(glm::vec2 v) { body->body()->SetLinearVelocity(b2Vec2(v.x, v.y)); }
    float gravityScale() const { return body->body()->GetGravityScale(); }
    // Model mass over the Box2D mass: what a "mass" force is scaled by, per
    // unit of the body's own mass.
    float massRatio() const { return body->modelMass() / body->mass(); }

    // Ticks of the engine: every stage of the bird's parts and the step.
    static void tick(int n = 1) { TestSupport::engineTick(n); }
    // Game time moves on and due tasks run.
    void advance(float seconds)
    {
        clock.now += seconds;
        tasks()->update();
    }

    void send(const char* name, void* payload = nullptr)
    {
        VRN::Singleton<VRN::EventManager>::instance()->emitEvent("hoopoe", name, payload);
    }
    // Counts "hoopoe.<name>".
    int* count(const char* name)
    {
        auto entry = std::make_unique<Counter>();
        VRN::Singleton<VRN::EventManager>::instance()->getEvent("hoopoe", name)
            ->connectMethod<Counter, &Counter::fired>(entry.get());
        m_entries.push_back(std::move(entry));
        return &m_entries.back()->count;
    }

    VRN::Node* bird = nullptr;
    VarnelGames::Pilot* pilot = nullptr;
    VRN::Box2dBody* body = nullptr;
    VRN::NodeAnimator* animator = nullptr;
    VarnelGames::BirdFlyingMovement* flying = nullptr;
    VarnelGames::BirdFoldMovement* fold = nullptr;
    VarnelGames::BirdStateMachine* machine = nullptr;

private:
    struct Counter {
        int count = 0;
        void fired(void*) { ++count; }
    };
    std::vector<std::unique_ptr<Counter>> m_entries;
    static inline TestClock* s_clock = nullptr;
};

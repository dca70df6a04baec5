#pragma once
// Emitters with affectors loaded from level XML, a frame time set by hand,
// and a helper that runs one frame of affectors (stage 32, then 64).
#include "ParticleFixture.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "core/GameClock.h"

#include <string>

namespace VRN::RenderTests {

// The frame time the affectors read, set by each test.
class FrameClock final : public GameClock {
public:
    float currentTime() const override { return 0.0f; }
    double frameTime() const override { return frame; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}

    double frame = 0.0;
};

class AffectorFixture : public ParticleFixture {
protected:
    void SetUp() override
    {
        ParticleFixture::SetUp();
        GameClock::install(&clock);
        Singleton<Box2dManager>::instance()->shutdown();
        Singleton<Box2dManager>::instance()->init();
    }

    void TearDown() override
    {
        GameClock::install(nullptr);
        ParticleFixture::TearDown();
        Singleton<Box2dManager>::instance()->shutdown();
    }

    // A kinematic body on a root node of that name, moving at the velocity.
    Box2dBody* bodyNode(const char* name, glm::vec2 velocity = {0.0f, 0.0f})
    {
        const std::string xml = std::string("<node name=\"") + name + "\" layer=\"main\" position=\"0 -20\">"
            + "<Box2dBody bodyType=\"kinematic\"/></node>";
        Node* node = load(xml.c_str());
        nodes()->update();
        Box2dBody* body = first<Box2dBody>(node);
        EXPECT_NE(body, nullptr);
        if (body)
            body->setVelocity(velocity);
        return body;
    }

    // The level-loaded stage of the node's components, as a level load runs it.
    static void levelLoaded(ParticleSystem* system) { system->owner->callInit(nullptr, INIT_LEVEL_LOADED); }

    // A system with no camera to see it: it stops emitting.
    static void outOfView(ParticleSystem* system)
    {
        EXPECT_TRUE(system->owner->setProperty("ParticleSystem", "needsCamera", true));
        system->update(UPDATE_16);
        EXPECT_FALSE(system->inView());
    }

    // A system holding n live particles that no longer emits.
    ParticleSystem* systemWith(uint32_t n, const std::string& attributes, const std::string& affectors)
    {
        ParticleSystem* system = loadSystem("emissionRate=\"100\" lifetime=\"2\" " + attributes, affectors);
        for (int i = 0; i < 300 && system->particleCount() < n; ++i)
            ticks(system, 1);
        system->setEnabled(false);
        EXPECT_EQ(system->particleCount(), n);
        return system;
    }

    static void frame()
    {
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_32);
        Singleton<ComponentManager>::instance()->updateComponents(UPDATE_64);
    }

    static void expectColor(const glm::vec4& got, const glm::vec4& want, const std::string& what)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], want[c], 1e-5f) << what << " channel " << c;
    }

    FrameClock clock;
};

} // namespace VRN::RenderTests

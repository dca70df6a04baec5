/*
 * A player's bird is built component by component in a fresh physics world whose game clock and
 * task queue are driven by hand. SetUp starts the task clock, loads collision categories, turns
 * gravity off, and resets the session to single player with a colour for the stats slot of
 * character 1; TearDown undoes this in reverse. bird() assembles the node tree, adds the character
 * and any extra XML components, and then runs building, loading and level-start init in that
 * order. Node-scoped events are recorded into a string journal, and at() moves the clock to an
 * absolute time, runs due tasks, and ticks the engine once.
 */
#pragma once
// A player's bird as the game's template builds it (pilot, body with its
// "torsoMain" fixture, sprites, effect children, the character, its
// indicator, respawn and health), in a fresh world, on a game clock set by
// hand; the bird's node events journaled by name.
#include "bird/Pilot.h"
#include "bird/PlayableCharacter.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/tasks/TaskManager.h"
#include "components/box2d/PhysicsFixture.h"
#include "components/spatial/AnimationFixture.h"
#include "session/SessionManager.h"
#include "support/EngineTick.h"
#include "support/TaskClock.h"

#include <algorithm>
#include <string>
#include <vector>

class LifeFixture : public PhysicsFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        startTaskClock(tasks(), 64);
        // The categories are configured before loadConfiguration so the physics world reads them.
        configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
            <beacon value="3"/><creature value="4"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        physics()->setGravity({0.0f, 0.0f});
        // The session is cleared first, and the mode flags are then set explicitly so
        // single-player, non-ruridur behaviour holds whatever clear leaves.
        session()->clear();
        session()->isMultiplayer = false;
        session()->ruridurMode = false;
        const float green[4] = {0.2f, 0.8f, 0.3f, 1.0f};
        // The stats slot is indexed by character, and slot 1 matches the default characterID of 1,
        // so the bird's colour is this green.
        std::copy(green, green + 4, session()->stats[1].colour);
    }

    void TearDown() override
    {
        // The scene is cleared while the task clock still runs, and the physics fixture is torn
        // down last.
        clearScene();
        stopTaskClock(tasks());
        session()->isMultiplayer = false;
        session()->ruridurMode = false;
        PhysicsFixture::TearDown();
    }

    static VRN::TaskManager* tasks() { return VRN::Singleton<VRN::TaskManager>::instance(); }
    static VarnelGames::SessionManager* session() { return VRN::Singleton<VarnelGames::SessionManager>::instance(); }

    // The bird "player2" (character 1) with the character's attributes
    // given; extra components' XML goes on the root too. Stages 2 to 4 run.
    VarnelGames::PlayableCharacter* bird(const std::string& attributes = "characterID=\"1\" playerID=\"0\"",
                                         const std::string& extra = "<IndicatePosition indicatorNodeName=\"indicator\"/>"
                                                                    "<Respawn/><Health/>",
                                         glm::vec2 at = {0.0f, 0.0f})
    {
        // Children such as the wing, the effects and the indicator are created before the
        // PlayableCharacter and the extras are added, and all are in place before build.
        birdNode = make("player2");
        birdNode->setPosition(at);
        TestSupport::addFromXml<VarnelGames::Pilot>(birdNode, "<Pilot/>");
        addBody(birdNode);
        addCircle(birdNode, 0.25f, false, "name=\"torsoMain\" collisionCategory=\"player\" density=\"1\"");
        sprite(birdNode, "torsoSprite");
        sprite(birdNode, "respawnSprite");
        sprite(birdNode, "respawnBackgroundSprite");
        sprite(birdNode, "dashTriangleSprite");
        sprite(birdNode, "chargeDashGlow");
        sprite(make("wingFront", birdNode), "wingSprite");
        for (const char* effect : {"fireEffect", "smokeEffect", "flickeringGlow"})
            TestSupport::addFromXml<VRN::ParticleSystem>(make(effect, birdNode),
                                                         "<ParticleSystem enabled=\"false\" needsCamera=\"false\"/>");
        VRN::Node* indicator = make("indicator", birdNode);
        sprite(indicator, "arrow");
        TestSupport::addFromXml<VRN::BitmapFontLabel>(make("outsideCountdown", indicator), "<BitmapFontLabel/>");
        auto* character = TestSupport::addFromXml<VarnelGames::PlayableCharacter>(
            birdNode, ("<PlayableCharacter " + attributes + "/>").c_str());
        addExtra(extra);
        build(birdNode);
        loaded(birdNode);
        // The bird is initialised as if its level had just started, after building and loading.
        birdNode->callInit(nullptr, VRN::INIT_LEVEL_STARTED);
        return character;
    }

    void addExtra(const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(("<extra>" + xml + "</extra>").c_str());
        // Wrapping in <extra> lets several sibling components parse as one document. Each
        // element's tag names the component type, an unknown type fails the assertion, and an
        // empty string adds nothing.
        for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
            VRN::Component* component = birdNode->addComponent(e->Value(), nullptr);
            ASSERT_NE(component, nullptr) << e->Value();
            component->loadFromXml(e);
        }
    }

    static VRN::SpriteRenderer* sprite(VRN::Node* node, const char* name)
    {
        return TestSupport::addFromXml<VRN::SpriteRenderer>(node,
                                                            ("<SpriteRenderer name=\"" + std::string(name) + "\"/>").c_str());
    }
    VRN::SpriteRenderer* spriteNamed(const char* name) const
    {
        std::vector<VRN::Component*> all;
        // Searches the bird and all its children; only named renderers are compared, and the first
        // with the given name wins, or nullptr.
        birdNode->getComponentsOfChildren(&all, static_cast<unsigned>(VRN::SpriteRenderer::_info.id), true, true);
        for (VRN::Component* c : all)
            if (c->name() && std::string(c->name()) == name)
                return static_cast<VRN::SpriteRenderer*>(c);
        return nullptr;
    }

    // Journals the bird's node events of these names, in emit order.
    void listen(std::initializer_list<const char*> names, bool global = false)
    {
        for (const char* name : names)
            events.listen(global ? name : (std::string(birdNode->pathName()) + "." + name).c_str(), &journal);
    }
    std::vector<std::string> heard() const
    {
        std::vector<std::string> out;
        for (const std::string& entry : journal)
            out.push_back(entry.find('.') == std::string::npos ? entry : entry.substr(entry.find('.') + 1));
        return out;
    }
    void send(const char* name) { VRN::Singleton<VRN::EventManager>::instance()->emitEvent(birdNode->pathName(), name, nullptr); }

    // Game time moves to t; due tasks run; then one tick of the engine.
    void at(float t)
    {
        // The clock is set to the absolute time t rather than advanced by t, so calls must give
        // rising times.
        clock() = t;
        tasks()->update();
        TestSupport::engineTick();
    }

    VRN::Node* birdNode = nullptr;
    std::vector<std::string> journal;
    EventLog events;
};

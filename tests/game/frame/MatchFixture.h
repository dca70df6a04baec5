#pragma once
// A match entered as the player menu starts one: by its mode and arena name
// (not by a registry index, which moves whenever a level is registered),
// with the birds of the characters asked for seated by the level, run by
// the engine's frame on the fake clock.
#include "support/LevelHarness.h"

#include "Varnel.h"
#include "bird/PlayableCharacter.h"
#include "components/box2d/Box2dBody.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "frame/MatchLevel.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A mode's arena: the registry's group and the level's own name.
struct Arena {
    const char* mode;
    const char* name;

    std::string fullName() const { return std::string(mode) + "." + name; }
};

inline constexpr Arena kTagDoublepit{"Tag", "mp_doublepit"};
inline constexpr Arena kTagSummit{"Tag", "mp_summit"};
inline constexpr Arena kDominationSummit{"Domination", "mp_summit"};
inline constexpr Arena kKingSummit{"King", "mp_summit"};
inline constexpr Arena kRuridurFourStone{"Ruridur", "mp_4stone"};

class MatchFixture : public ::testing::Test {
protected:
    void SetUp() override { session()->init(); }
    void TearDown() override
    {
        session()->init();
        if (auto* engine = dynamic_cast<VRN::Varnel*>(VRN::GameClock::get()))
            engine->setTimeScale(1.0f);
    }

    static VarnelGames::SessionManager* session() { return VRN::Singleton<VarnelGames::SessionManager>::instance(); }
    static VRN::GameStateManager* states() { return VRN::Singleton<VRN::GameStateManager>::instance(); }

    // The arena with the birds of these characters, player ids in order; the
    // first frame of the round has run.
    bool enter(const Arena& arena, const std::vector<uint32_t>& characters)
    {
        using VarnelGames::SessionManager;
        for (uint32_t p = 0; p < SessionManager::characterCount; ++p)
            session()->participants[p] = p < characters.size() ? characters[p] : SessionManager::none;
        session()->numPlayers = static_cast<uint32_t>(characters.size());
        if (!states()->loadLevel(arena.mode, arena.name))
            return false;
        run.frame();
        run.frame();
        const char* current = states()->currentStateName();
        EXPECT_EQ(std::string(current ? current : ""), arena.fullName());
        return level() != nullptr;
    }
    // Characters 0 to n - 1.
    bool enter(const Arena& arena, uint32_t players)
    {
        std::vector<uint32_t> characters;
        for (uint32_t p = 0; p < players; ++p)
            characters.push_back(p);
        return enter(arena, characters);
    }
    // The index `level=N` starts the arena by.
    static uint32_t indexOf(const Arena& arena)
    {
        auto* state = dynamic_cast<VRN::LevelState*>(states()->getState(arena.fullName().c_str()));
        EXPECT_NE(state, nullptr) << arena.fullName() << " is registered";
        return state ? state->levelIndex : ~0u;
    }

    void seconds(double s)
    {
        for (int i = 0; i < int(s * 60.0 + 0.5); ++i)
            run.frame();
    }

    static VarnelGames::MatchLevel* level() { return levelAs<VarnelGames::MatchLevel>(); }
    // The running match's rules as the mode's own class.
    template <class Rules>
    static Rules* rules()
    {
        return level() ? level()->template rulesAs<Rules>() : nullptr;
    }
    template <class T>
    static T* levelAs()
    {
        return dynamic_cast<T*>(states()->currentLevel());
    }
    static VarnelGames::PlayableCharacter* bird(uint32_t character)
    {
        return session()->getPlayableCharacter(character);
    }
    static void moveBird(uint32_t character, glm::vec2 to)
    {
        bird(character)->owner->getComponent<VRN::Box2dBody>()->setModelPosition(to);
    }
    static void holdBird(uint32_t character, glm::vec2 at)
    {
        auto* body = bird(character)->owner->getComponent<VRN::Box2dBody>();
        body->setModelPosition(at);
        body->setVelocity(glm::vec2(0.0f));
    }
    // The bird hovers beside the loose beacon's hook until its sucker has
    // drawn the hook in and handed the beacon over.
    void grabBeacon(uint32_t character)
    {
        VarnelGames::Beacon* beacon = VarnelGames::Beacon::get();
        ASSERT_NE(beacon, nullptr);
        ASSERT_NE(beacon->hook(), nullptr);
        VRN::Node* holder = bird(character)->owner;
        for (int i = 0; i < 240 && beacon->holder() != holder; ++i) {
            holdBird(character, beacon->hook()->worldPosition() + glm::vec2(2.0f, 0.0f));
            run.frame();
        }
        ASSERT_EQ(beacon->holder(), holder) << "the bird carries the beacon; held by "
                                            << (beacon->attachedTo() ? beacon->attachedTo() : "-");
    }

    // The win's digits drawn in the last frame over the screen's lower edge
    // and not faded out, "3", "2", "1" in that order ("" for none).
    std::string digitsOnScreen() const
    {
        std::string shown;
        for (const char digit : {'3', '2', '1'})
            if (digitOpacity(digit) > 0.02f)
                shown += digit;
        return shown;
    }
    // The opacity a digit was drawn with on the screen in the last frame, 0
    // when it was not.
    float digitOpacity(char digit) const
    {
        const std::string name = std::string("winCountDown") + digit;
        VRN::Node* node = VRN::Node::find(name.c_str());
        if (!node || !node->active() || node->boundingBox().y1 <= 0.0f)
            return 0.0f;
        float alpha = 0.0f;
        for (const auto& face : run.facesOf(name.c_str()))
            alpha = std::max(alpha, face.colour.a);
        return alpha;
    }

    TestSupport::LevelHarness run{TestSupport::LevelHarness::Backend::Recording};
};

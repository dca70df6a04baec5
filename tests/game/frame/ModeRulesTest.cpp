// Each mode's rules through their interface: the group they name, the
// session mode and rules panel they set, and the rank order their score
// gives on a small set of statistics; and every registered match level
// holds the rules of its own group.
#include "frame/MatchLevel.h"
#include "frame/ModeRules.h"
#include "session/SessionManager.h"
#include "frame/modes/DominationRules.h"
#include "frame/modes/KingRules.h"
#include "frame/modes/RuridurRules.h"
#include "frame/modes/TagRules.h"

#include "core/EventManager.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameStateManager.h"
#include "support/LevelHarness.h"
#include "support/ManualGameClock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace VarnelGames;

struct RulesCase {
    const char* name;
    std::unique_ptr<ModeRules> (*make)();
    SessionManager::Mode mode;
    const char* title;
    // Statistics written as the mode's round writes them.
    void (*play)(SessionManager&);
    int32_t scores[3];
    uint32_t ranks[3];
};

template <class Rules> std::unique_ptr<ModeRules> make()
{
    return std::make_unique<Rules>();
}

TEST(ModeRules, EachModeNamesItsGroupAndRanksTheBirdsByItsScore)
{
    const RulesCase cases[] = {
        {"Tag", &make<TagRules>, SessionManager::Tag, "Game Of Tag",
         [](SessionManager& s) {
             s.addDeath(0);
             s.addDeath(1);
         },
         {-1, -1, 0},
         {1, 2, 0}},
        {"Domination", &make<DominationRules>, SessionManager::Domination, "Domination",
         [](SessionManager& s) {
             s.stats[1].dominationScore = 7.9f;
             s.stats[2].dominationScore = 8.0f;
             s.addDeath(2);
         },
         {0, 7, 8},
         {2, 1, 0}},
        {"King", &make<KingRules>, SessionManager::King, "KING",
         [](SessionManager& s) {
             s.stats[0].kingScore = 1.2345f;
             s.stats[1].kingScore = 0.5f;
             s.addRuridur(2);
         },
         {1234, 500, 0},
         {0, 1, 2}},
        {"Ruridur", &make<RuridurRules>, SessionManager::Ruridur, "Ruridur",
         [](SessionManager& s) {
             s.addRuridur(1);
             s.stats[2].kingScore = 3.0f;
         },
         {0, 1, 0},
         {1, 0, 2}},
    };
    ManualGameClock clock;
    SessionManager session;
    for (const RulesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ModeRules> rules = c.make();
        EXPECT_STREQ(rules->name(), c.name);
        EXPECT_EQ(rules->sessionMode(), c.mode);
        EXPECT_STREQ(rules->title(), c.title);
        EXPECT_GT(std::strlen(rules->helpText()), 0u);

        session.clear();
        for (uint32_t i = 0; i < 3; ++i)
            session.stats[i].playerId = i;
        session.scoring = rules.get();
        c.play(session);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(session.getRank(i), c.ranks[i]) << i;
            EXPECT_EQ(session.stats[i].score, c.scores[i]) << i;
        }
        EXPECT_EQ(session.getRank(3), SessionManager::none) << "a bird without a player id keeps its rank";

        // The winner ranks first whatever its score.
        int character = 0;
        session.setWinner(reinterpret_cast<PlayableCharacter*>(&character), 2, "Blue");
        EXPECT_EQ(session.getRank(2), 0u);
        EXPECT_EQ(session.stats[2].score, SessionManager::winnerScore);
    }
    VRN::Singleton<VRN::EventManager>::instance()->clear();
}

// The registry names the rules of each match level: the level's group is
// its rules' name, and only the modes' groups hold match levels.
TEST(ModeRules, EveryRegisteredMatchLevelHoldsTheRulesOfItsGroup)
{
    TestSupport::LevelHarness run{TestSupport::LevelHarness::Backend::Recording};
    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    const char* modes[] = {"Tag", "Domination", "King", "Ruridur"};
    uint32_t matches = 0;
    for (uint32_t index = 0; index < states->levelCount(); ++index) {
        SCOPED_TRACE(states->levelName(index));
        auto* level = dynamic_cast<VRN::LevelState*>(states->getState(states->levelName(index)));
        ASSERT_NE(level, nullptr);
        auto* match = dynamic_cast<MatchLevel*>(level);
        bool modeGroup = false;
        for (const char* mode : modes)
            modeGroup = modeGroup || std::strcmp(level->group, mode) == 0;
        EXPECT_EQ(match != nullptr, modeGroup);
        if (match) {
            EXPECT_STREQ(match->rules().name(), level->group);
            ++matches;
        }
    }
    EXPECT_EQ(matches, 11u);
}

} // namespace

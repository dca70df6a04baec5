// Each mode's rules through their interface: the group they name, their
// place on the mode knob, players, seating, round time and rules panel, and
// the rank order their score gives on what the mode counted and a small set
// of statistics; every registered match level holds the rules of its own
// group, and the session knows one mode per group.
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

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VarnelGames;

struct RulesCase {
    const char* name;
    std::unique_ptr<ModeRules> (*make)();
    int32_t knobPlace;
    bool petrifierFirst;
    const char* title;
    // The mode's counts and the statistics written as its round writes them.
    void (*play)(SessionManager&, ModeRules&);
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
        {"Tag", &make<TagRules>, 1, false, "Game Of Tag",
         [](SessionManager& s, ModeRules&) {
             s.addDeath(0);
             s.addDeath(1);
         },
         {-1, -1, 0},
         {1, 2, 0}},
        {"Domination", &make<DominationRules>, 0, false, "Domination",
         [](SessionManager& s, ModeRules& rules) {
             static_cast<DominationRules&>(rules).candleTime[1] = 7.9f;
             static_cast<DominationRules&>(rules).candleTime[2] = 8.0f;
             s.addDeath(2);
         },
         {0, 7, 8},
         {2, 1, 0}},
        {"King", &make<KingRules>, 2, false, "KING",
         [](SessionManager& s, ModeRules& rules) {
             static_cast<KingRules&>(rules).carryTime[0] = 1.2345f;
             static_cast<KingRules&>(rules).carryTime[1] = 0.5f;
             s.addRuridur(2);
         },
         {1234, 500, 0},
         {0, 1, 2}},
        {"Ruridur", &make<RuridurRules>, -1, true, "Ruridur",
         [](SessionManager& s, ModeRules&) {
             s.addRuridur(1);
             s.addDeath(2);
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
        EXPECT_EQ(rules->knobFace().place, c.knobPlace);
        EXPECT_EQ(rules->petrifierSeatedFirst(), c.petrifierFirst);
        EXPECT_EQ(rules->minPlayers(), 2u);
        EXPECT_EQ(rules->roundTime(), 300.0f);
        EXPECT_STREQ(rules->title(), c.title);
        EXPECT_GT(std::strlen(rules->helpText()), 0u);

        session.clear();
        for (uint32_t i = 0; i < 3; ++i)
            session.stats[i].playerId = i;
        session.match = rules.get();
        c.play(session, *rules);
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

// The game hands the session one mode per match group of its registry, in
// the order the registry first names them, each the rules of a match level
// of that group; the mode knob takes those with a place, by place.
TEST(ModeRules, TheSessionKnowsOneModePerMatchGroupAndTheKnobListsThemByPlace)
{
    TestSupport::LevelHarness run{TestSupport::LevelHarness::Backend::Recording};
    const SessionManager* session = VRN::Singleton<SessionManager>::instance();
    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    std::vector<std::string> groups;
    for (uint32_t index = 0; index < states->levelCount(); ++index) {
        auto* match = dynamic_cast<MatchLevel*>(states->getState(states->levelName(index)));
        if (match && std::find(groups.begin(), groups.end(), match->group) == groups.end())
            groups.emplace_back(match->group);
    }
    ASSERT_EQ(session->matchModes.size(), groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        ASSERT_NE(session->matchModes[i], nullptr);
        EXPECT_EQ(session->matchModes[i]->name(), groups[i]) << i;
    }
    std::vector<std::string> knob;
    for (const MatchMode* mode : MatchMode::onKnob(session->matchModes))
        knob.emplace_back(mode->name());
    EXPECT_EQ(knob, (std::vector<std::string>{"Domination", "Tag", "King"}));
}

} // namespace

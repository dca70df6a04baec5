/*
 * Keeps two owned lists, achievements and scoreboards, with each entry behind a unique_ptr so that
 * pointers handed to callers stay valid while other entries are added or erased. Achievements come
 * from registerAchievement, or from loadConfiguration reading one XML element, and are addressed
 * by position. Scoreboards are addressed by name. Names are compared as pointers, so a lookup
 * matches only when the caller passes the same interned symbol that was stored. addScore keeps
 * each board sorted as it inserts, which lets limitScoreboard and getBestUserScore simply work
 * from the front of the list.
 */
#include "stats/StatisticsManager.h"

#include "core/Symbols.h"
#include "platform/Logger.h"
#include "utils/XmlUtils.h"

#include <algorithm>
#include <tinyxml.h>

namespace VRN {

StatisticsManager::StatisticsManager() = default;
StatisticsManager::~StatisticsManager() = default;

// Returns the new entry's position, which stays correct only until an earlier entry is removed.
// The name pointer is stored as given, not copied, and a null description becomes an empty string.
uint32_t StatisticsManager::registerAchievement(const char* name, const char* description, int32_t maxValue)
{
    auto achievement = std::make_unique<Achievement>();
    achievement->name = name;
    achievement->maxValue = maxValue;
    achievement->description = description ? description : "";
    m_achievements.push_back(std::move(achievement));
    return static_cast<uint32_t>(m_achievements.size() - 1);
}

bool StatisticsManager::loadConfiguration(const TiXmlElement* element)
{
    if (!element)
        return false;
    // Achievements outlive levels, so their names must not be level symbols.
    const char* name = FixedSymbolize(element->Attribute("name"));
    if (!name) {
        VRN_LOG(Warning, "StatisticsManager: achievement element on line %d has no name; ignored",
                         XmlUtils::row(element));
        return false;
    }
    int maxValue = 0;
    // A missing attribute gives TIXML_NO_ATTRIBUTE and leaves maxValue at 0, so only a value that
    // does not parse as an integer is reported.
    if (element->QueryIntAttribute("maxValue", &maxValue) == TIXML_WRONG_TYPE) {
        VRN_LOG(Warning, "StatisticsManager: achievement %s has a maxValue that is not an integer; using 0", name);
        maxValue = 0;
    }
    registerAchievement(name, element->Attribute("description"), maxValue);
    return true;
}

// Erasing shifts every later achievement down one place, so an index obtained earlier from
// registerAchievement or achievementIndex may then name a different entry.
void StatisticsManager::removeAchievement(uint32_t index)
{
    if (index < m_achievements.size())
        m_achievements.erase(m_achievements.begin() + index);
}

uint32_t StatisticsManager::achievementIndex(const char* name) const
{
    for (size_t i = 0; i < m_achievements.size(); ++i) {
        if (m_achievements[i]->name == name)
            return static_cast<uint32_t>(i);
    }
    return InvalidIndex;
}

const StatisticsManager::Achievement* StatisticsManager::getAchievement(uint32_t index) const
{
    return index < m_achievements.size() ? m_achievements[index].get() : nullptr;
}

uint32_t StatisticsManager::addScoreboard(const char* name, Scores::ScoreboardOrder order)
{
    auto board = std::make_unique<Scoreboard>();
    board->name = name;
    board->order = order;
    m_scoreboards.push_back(std::move(board));
    return static_cast<uint32_t>(m_scoreboards.size() - 1);
}

const StatisticsManager::Scoreboard* StatisticsManager::findScoreboard(const char* name) const
{
    for (const auto& board : m_scoreboards) {
        if (board->name == name)
            return board.get();
    }
    return nullptr;
}

StatisticsManager::Scoreboard* StatisticsManager::getScoreboard(const char* name)
{
    return const_cast<Scoreboard*>(findScoreboard(name));
}

void StatisticsManager::removeScoreboard(const char* name)
{
    const auto found = std::find_if(m_scoreboards.begin(), m_scoreboards.end(),
        [name](const std::unique_ptr<Scoreboard>& board) { return board->name == name; });
    if (found != m_scoreboards.end())
        m_scoreboards.erase(found);
}

void StatisticsManager::addScore(const char* scorer, int32_t score, const char* board)
{
    Scoreboard* target = getScoreboard(board);
    if (!target)
        return;
    const bool highestFirst = target->order == Scores::HighestFirst;
    // Example: HighestFirst with scores 90, 70, 50 and a new 70. The first entry with score <= 70
    // is the old 70 at position 1, so the list becomes 90, 70 (new), 70, 50. When no entry
    // qualifies, the iterator is end and the score is appended.
    const auto position = std::find_if(target->scores.begin(), target->scores.end(),
        [&](const Scores::UserScore& entry) { return highestFirst ? entry.score <= score : entry.score >= score; });
    target->scores.insert(position, Scores::UserScore{scorer ? scorer : "", score});
}

// A maximum of 0 empties the board, and a board already at or under the maximum is left unchanged.
void StatisticsManager::limitScoreboard(const char* board, uint32_t maximum)
{
    Scoreboard* target = getScoreboard(board);
    if (target && target->scores.size() > maximum)
        target->scores.resize(maximum);
}

std::vector<Scores::UserScore> StatisticsManager::getScores(const char* board) const
{
    const Scoreboard* source = findScoreboard(board);
    return source ? source->scores : std::vector<Scores::UserScore>();
}

// The buffer form leaves the buffer as it is: callers read the list form.
uint32_t StatisticsManager::getScores(Scores::UserScore*, uint32_t, const char*) const
{
    return 0;
}

int32_t StatisticsManager::getBestUserScore(Scores::UserScore& out, const char* board) const
{
    const Scoreboard* source = findScoreboard(board);
    if (!source || source->scores.empty())
        return -1;
    out = source->scores.front();
    return out.score;
}

// No scorer has a best score of their own: callers read the board's first
// entry (getBestUserScore).
int32_t StatisticsManager::getBestScore(const char*, const char*) const
{
    return 0;
}

void StatisticsManager::clear()
{
    m_achievements.clear();
    m_scoreboards.clear();
}

} // namespace VRN

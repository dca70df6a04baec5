#pragma once
// Achievements and scoreboards kept in memory, reached through
// Singleton<StatisticsManager>. Achievement and board names are symbols and
// are compared by address.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace VRN {

namespace Scores {

enum ScoreboardOrder : int32_t {
    HighestFirst = 0,
    // Any other value keeps the lowest score first.
    LowestFirst = 1,
};

struct UserScore {
    std::string name;
    int32_t score = 0;
};

} // namespace Scores

class StatisticsManager {
public:
    static constexpr uint32_t InvalidIndex = 0xFFFFFFFFu;

    struct Achievement {
        const char* name = nullptr; // symbol
        int32_t maxValue = 0;
        std::string description;
    };

    struct Scoreboard {
        const char* name = nullptr; // symbol
        Scores::ScoreboardOrder order = Scores::HighestFirst;
        std::vector<Scores::UserScore> scores;
    };

    StatisticsManager();
    ~StatisticsManager();
    StatisticsManager(const StatisticsManager&) = delete;
    StatisticsManager& operator=(const StatisticsManager&) = delete;

    uint32_t registerAchievement(const char* name, const char* description, int32_t maxValue);
    // Registers the achievement described by the attributes "name" (required),
    // "description" and "maxValue" (an integer, 0 when absent). False, with a
    // log line, when the element has no name.
    bool loadConfiguration(const TiXmlElement* element);
    // An index beyond the list does nothing.
    void removeAchievement(uint32_t index);
    // The first achievement with that name, or InvalidIndex.
    uint32_t achievementIndex(const char* name) const;
    uint32_t achievementCount() const { return static_cast<uint32_t>(m_achievements.size()); }
    // Null beyond the list.
    const Achievement* getAchievement(uint32_t index) const;

    uint32_t addScoreboard(const char* name, Scores::ScoreboardOrder order);
    // The first board with that name, or null.
    Scoreboard* getScoreboard(const char* name);
    void removeScoreboard(const char* name);
    uint32_t scoreboardCount() const { return static_cast<uint32_t>(m_scoreboards.size()); }

    // The operations below do nothing (or answer "none") for an unknown board.

    // Inserts before the first entry that does not come before the new score,
    // so a new score goes before equal ones.
    void addScore(const char* scorer, int32_t score, const char* board);
    // Keeps the first maximum scores.
    void limitScoreboard(const char* board, uint32_t maximum);
    std::vector<Scores::UserScore> getScores(const char* board) const;
    // Does nothing: copies no entry and returns 0.
    uint32_t getScores(Scores::UserScore* buffer, uint32_t count, const char* board) const;
    // Copies the board's first entry and returns its score; -1 when the board
    // is empty or unknown (out untouched).
    int32_t getBestUserScore(Scores::UserScore& out, const char* board) const;
    // Always 0, whoever the scorer and whatever the board.
    int32_t getBestScore(const char* scorer, const char* board) const;
    // Boards are kept in order by addScore; nothing to do.
    void sortScoreboard() {}

    void clear();

private:
    const Scoreboard* findScoreboard(const char* name) const;

    std::vector<std::unique_ptr<Achievement>> m_achievements;
    std::vector<std::unique_ptr<Scoreboard>> m_scoreboards;
};

} // namespace VRN

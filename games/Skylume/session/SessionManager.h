#pragma once
// The game's memory across levels: who plays which of the five birds with
// which controller, the mode chosen in the menus, the timing of the current
// level's session, each bird's statistics, titles and ranks, the shards
// returned to pedestals, the shard and arrival place carried into the next
// level, and each area's hour of day. One instance for the run
// (Singleton<SessionManager>), started through the manager table; levels
// clear it on entry, the event "clearGame" arms a full reset for the next
// entry. Main thread only.
//
// Character ids (0 to 4) come from level data: an id above 4 is refused
// with a log line and changes nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace VarnelGames {

class MatchMode;
class PlayableCharacter;
class Shard;

class SessionManager {
public:
    static constexpr uint32_t characterCount = 5;
    static constexpr uint32_t none = 0xFFFFFFFFu;
    static constexpr int32_t winnerScore = 100000000;

    // What the game is about: the menus, the campaign, on to the mode menu,
    // or a match (of the mode `match`).
    enum Mode : uint32_t {
        Menus = 0,
        Campaign = 1,
        ToMultiplayerMenu = 2,
        Match = 3,
    };

    // Titles given at the end of a session.
    enum Title : uint32_t {
        NoTitle = 0,
        MostDeaths = 1,
        FewestDeaths = 2,
        MostDashes = 3,
        MostDrops = 4,
        MostSnatches = 5,
        MostFires = 7,
    };

    // One shard across level loads; equal when all three symbols are.
    struct ShardLevelInfo {
        const char* sourceLevel = nullptr; // full state name where it first appeared
        const char* nodeName = nullptr;
        const char* templateName = nullptr;
        bool operator==(const ShardLevelInfo&) const = default;
    };

    struct CharacterStats {
        uint32_t index = 0;
        float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int32_t score = 0;
        uint32_t title = 0;
        uint32_t rank = 0;
        uint32_t health = 0;
        double totalFireDuration = 0.0;
        double totalDashDuration = 0.0;
        double totalDropDuration = 0.0;
        uint32_t playerId = 0;
        uint32_t respawns = 0;
        uint32_t deaths = 0;
        uint32_t dashes = 0;
        uint32_t drops = 0;
        uint32_t snatches = 0;
        uint32_t detaches = 0;
        uint32_t fires = 0;
        uint32_t petrifies = 0;
        double fireDuration = 0.0;
        double dashDuration = 0.0;
        double dropDuration = 0.0;
        double fireStart = 0.0;
        double dashStart = 0.0;
        double dropStart = 0.0;
    };

    SessionManager();
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Lifecycle.
    void init();
    // Per-level reset, first thing on every level entry; a full reset when
    // "clearGame" came since the last one.
    void clear();
    void clearGame();
    void prepareToClearGame(void* data);
    void load() {}
    void save() {}
    void onHeatEvent(uint32_t, uint32_t, const float*) {}

    // Session timing (game time).
    void startSession();
    void stopSession();

    // Birds. The character registers itself with its own character id.
    void registerPlayableCharacter(uint32_t characterId, PlayableCharacter* character);
    PlayableCharacter* getPlayableCharacter(uint32_t characterId) const;
    // The bird of each participant, by player id; null for an empty place.
    void getPlayableCharacters(std::vector<PlayableCharacter*>& out) const;
    // The winner with its character id and "characterName" (null: none).
    void setWinner(PlayableCharacter* character, uint32_t characterId, const char* name);

    // Statistics; the position arguments are not used.
    void addRespawn(uint32_t characterId);
    void addDeath(uint32_t characterId, const float* position = nullptr);
    void addKilledDeath(uint32_t characterId, const float* position = nullptr);
    void addFireDeath(uint32_t characterId, const float* position = nullptr);
    void addOutofScreenDeath(uint32_t characterId, const float* position = nullptr);
    void addSnatch(uint32_t characterId, const float* position = nullptr);
    void addDetach(uint32_t characterId, const float* position = nullptr);
    void addRuridur(uint32_t characterId, const float* position = nullptr);
    void startFire(uint32_t characterId, const float* position = nullptr);
    void stopFire(uint32_t characterId, const float* position = nullptr);
    void startDash(uint32_t characterId, const float* position = nullptr);
    void stopDash(uint32_t characterId, const float* position = nullptr);
    void startDrop(uint32_t characterId, const float* position = nullptr);
    void stopDrop(uint32_t characterId, const float* position = nullptr);

    // Scores.
    void assignTitles();
    // Recomputes the scores by the match's mode and the ranks first, when a
    // match is running; none for an id above 4.
    uint32_t getRank(uint32_t characterId);
    void sortByScore();
    const char* getTitle(uint32_t characterId) const;
    std::string getSummary(uint32_t characterId) const;
    std::string getSummary() const;

    // Shards, by their infos.
    void setCarriedShard(const ShardLevelInfo* shard);
    // Records a shard delivered to the current level's pedestal, once per
    // pedestal level.
    void addReturnedShard(const ShardLevelInfo& shard);
    // Makes room, while the level loads, for the shard's return to the
    // current level's pedestal: the return itself then allocates nothing.
    void prepareReturnedShard(const ShardLevelInfo& shard);
    bool isShardInPedestal(const ShardLevelInfo& shard, const char* level) const;
    bool isShardReturned(const ShardLevelInfo& shard) const;
    uint32_t numReturnedShards(const char* level) const;
    uint32_t numReturnedShards() const;
    uint32_t numShardsInPedestal(const char* level) const;
    uint32_t numShardsInPedestal() const;
    // The same for a shard component, by its identity (defined in
    // grab/Shard.cpp, beside the shard).
    void setCarriedShard(const Shard* shard);
    void addReturnedShard(const Shard& shard);
    bool isShardInPedestal(const Shard& shard, const char* level) const;
    bool isShardReturned(const Shard& shard) const;

    // Areas.
    void setAreaDaytime(const char* area, float hour);
    // -1 for an area without a stored hour.
    float areaDaytime(const char* area) const;

    // The stats record of the id; null (logged) above 4.
    CharacterStats* statsOf(uint32_t characterId, const char* operation);

    bool clearGamePending = false;
    std::map<const char*, std::vector<ShardLevelInfo>> shardsBySourceLevel;
    std::map<const char*, std::vector<ShardLevelInfo>> shardsByPedestalLevel;
    ShardLevelInfo carriedShard;
    const char* arrivalNodeName = nullptr;
    float arrivalHeight = 0.0f;
    std::map<const char*, float> areaDaytimes;
    PlayableCharacter* winner = nullptr;
    uint32_t winnerId = none;
    const char* winnerName = nullptr;
    PlayableCharacter* playableCharacters[characterCount] = {};
    const char* revisionText = nullptr;
    bool firstStart = true;
    float totalSessionTime = 0.0f;
    uint32_t sessionCount = 0;
    bool isMultiplayer = false;
    uint32_t maxPlayers = 5;
    uint32_t registeredCharacters = 5;
    uint32_t numPlayers = 0;
    uint32_t minPlayers = 1;
    bool ruridurMode = false;
    uint32_t participants[characterCount] = {none, none, none, none, none};
    uint32_t mode = Menus;
    // The mode of the match: the one chosen in the menus, then the running
    // match's own, set by its level for the round; null outside a match.
    const MatchMode* match = nullptr;
    // One per multiplayer mode of the game's registry, in registry order;
    // set at the game's start and kept across resets.
    std::vector<const MatchMode*> matchModes;
    float sessionStart = 0.0f;
    float sessionLength = 0.0f;
    uint16_t flapPromptDone = 0;
    uint32_t shardsInArea = 15;
    uint32_t returnedShards = 0;
    CharacterStats stats[characterCount];

private:
    void clearProgress();
    const char* currentLevel() const;
};

} // namespace VarnelGames

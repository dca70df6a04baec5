/*
 * Keeps the run's per-bird statistics, session timing, ranks and shard records, in public fields
 * that levels and menus read directly. Construction runs init(), which resets the per-level state
 * and the progress, then overwrites every stats record with defaults and the bird's colour. Each
 * level entry calls clear(), which also rejoins the "clearGame" event. That event only sets a
 * flag, and the next clear() turns it into clearGame(), which resets progress as well.
 * stopSession() closes a session by giving titles and adding its times to the totals; getRank()
 * rescores through the running match before reading a rank.
 */
#include "session/SessionManager.h"

#include "session/MatchMode.h"

#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Singleton.h"
#include "core/gameManagement/GameEvents.h"
#include "core/gameManagement/GameStateManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstdio>

namespace VarnelGames {

namespace {

// The birds' colours, 8-bit red, green and blue by character id.
constexpr unsigned char birdColours[SessionManager::characterCount][3] = {
    {255, 186, 0}, {0, 190, 63}, {15, 145, 255}, {203, 0, 48}, {194, 244, 252},
};

float gameTime()
{
    // Game time, not wall time, so every duration and session length here follows the game clock.
    return VRN::GameClock::get()->currentTime();
}

template <class... Args>
void appendf(std::string& out, const char* format, Args... args)
{
    char line[256];
    // snprintf returns the length the whole text would need, which can exceed the buffer; a
    // negative value means an encoding error.
    const int n = std::snprintf(line, sizeof line, format, args...);
    // Appends at most 255 characters, dropping the rest of a longer line; an error or an empty
    // result appends nothing.
    if (n > 0)
        out.append(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

// The lowest id holding the greatest (or, with fewest, the smallest) count;
// none when the greatest count is 0.
template <class Count>
uint32_t titleHolder(const SessionManager::CharacterStats (&stats)[SessionManager::characterCount], Count count,
                     bool fewest)
{
    uint32_t best = 0;
    for (uint32_t i = 1; i < SessionManager::characterCount; ++i) {
        // Strict comparisons keep the first id on ties. Example: deaths {2, 0, 5, 0, 1} give id 2
        // for most and id 1 for fewest.
        if (fewest ? count(stats[i]) < count(stats[best]) : count(stats[i]) > count(stats[best]))
            best = i;
    }
    // Only "most" can report none; "fewest" may name a bird whose count is 0.
    if (!fewest && count(stats[best]) == 0)
        return SessionManager::none;
    return best;
}

} // namespace

SessionManager::SessionManager()
{
    // All state is set here rather than relying on the header's member defaults.
    init();
}

SessionManager::~SessionManager()
{
    // The event registry may outlive this one; leave no connection behind.
    if (VRN::Singleton<VRN::EventManager>::exists())
        VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
}

// ---- Lifecycle --------------------------------------------------------------------------

void SessionManager::init()
{
    isMultiplayer = false;
    numPlayers = 0;
    ruridurMode = false;
    match = nullptr;
    minPlayers = 1;
    // Every player slot starts empty; the menus fill participants by player id with character ids.
    std::fill(std::begin(participants), std::end(participants), none);
    // Cleared before clear() so that this call takes the per-level path, not the full reset.
    clearGamePending = false;
    clear();
    clearProgress();
    registeredCharacters = 5;
    maxPlayers = 5;
    revisionText = nullptr;
    firstStart = true;
    // Zeroes what clear() has just set, until the next clear().
    for (uint32_t i = 0; i < characterCount; ++i) {
        stats[i] = CharacterStats();
        for (int c = 0; c < 3; ++c)
            stats[i].colour[c] = birdColours[i][c] / 255.0f;
        stats[i].colour[3] = 1.0f;
    }
}

void SessionManager::clear()
{
    // Events die with every level: the connection is made again at each entry.
    VRN::EventSignal* event = VRN::Singleton<VRN::EventManager>::instance()->getEvent(VRN::GameEvents::clearGame);
    // The isConnected check stops a second connection when clear() runs twice within one level, as
    // clearGame() does.
    if (event && !event->isConnected(this))
        event->connectMethod<SessionManager, &SessionManager::prepareToClearGame>(this);

    if (clearGamePending) {
        // clearGame() lowers the flag and calls clear() again, so that inner call takes the normal
        // per-level path below; the return skips doing that work twice.
        clearGame();
        return;
    }
    for (uint32_t i = 0; i < characterCount; ++i) {
        CharacterStats& s = stats[i];
        s.index = i;
        s.playerId = none;
        s.rank = none;
        // Every bird starts a level with 3 health and no score.
        s.health = 3;
        s.score = 0;
        s.fireDuration = s.dashDuration = s.dropDuration = 0.0;
        s.respawns = s.deaths = s.dashes = s.drops = s.snatches = s.detaches = s.fires = s.petrifies = 0;
        playableCharacters[i] = nullptr;
    }
    sessionStart = 0.0f;
    sessionLength = 0.0f;
    winner = nullptr;
    winnerId = none;
    winnerName = nullptr;
}

void SessionManager::clearGame()
{
    clearGamePending = false;
    clear();
    clearProgress();
}

void SessionManager::clearProgress()
{
    shardsInArea = 15;
    returnedShards = 0;
    flapPromptDone = 0;
    totalSessionTime = 0.0f;
    sessionCount = 0;
    shardsBySourceLevel.clear();
    shardsByPedestalLevel.clear();
    areaDaytimes.clear();
    carriedShard = ShardLevelInfo();
    arrivalNodeName = nullptr;
    arrivalHeight = 0.0f;
}

void SessionManager::prepareToClearGame(void*)
{
    clearGamePending = true;
}

// ---- Session timing ---------------------------------------------------------------------

void SessionManager::startSession()
{
    sessionStart = gameTime();
    firstStart = false;
}

void SessionManager::stopSession()
{
    // Needs startSession() first in the same level; otherwise sessionStart is the 0 set by
    // clear(), and the length is the whole game time.
    sessionLength = gameTime() - sessionStart;
    // Titles come from this session's counts, before the per-level durations are added to the run
    // totals.
    assignTitles();
    totalSessionTime += sessionLength;
    sessionCount += 1;
    for (CharacterStats& s : stats) {
        s.totalFireDuration += s.fireDuration;
        s.totalDashDuration += s.dashDuration;
        s.totalDropDuration += s.dropDuration;
    }
}

// ---- Birds ------------------------------------------------------------------------------

SessionManager::CharacterStats* SessionManager::statsOf(uint32_t characterId, const char* operation)
{
    // Ids 0 to 4 pass; anything else, including none, is logged with the operation's name and
    // yields null.
    if (characterId < characterCount)
        return &stats[characterId];
    VRN_LOG(Warning, "SessionManager: %s for character id %u refused: ids run from 0 to 4", operation, characterId);
    return nullptr;
}

void SessionManager::registerPlayableCharacter(uint32_t characterId, PlayableCharacter* character)
{
    // statsOf only validates and logs here; the record itself is not touched.
    if (!statsOf(characterId, "registerPlayableCharacter"))
        return;
    playableCharacters[characterId] = character;
    // Counts every successful registration, on top of the 5 that init() sets.
    registeredCharacters += 1;
}

PlayableCharacter* SessionManager::getPlayableCharacter(uint32_t characterId) const
{
    return characterId < characterCount ? playableCharacters[characterId] : nullptr;
}

void SessionManager::getPlayableCharacters(std::vector<PlayableCharacter*>& out) const
{
    out.clear();
    // numPlayers is written by the menus; the controller map has five places.
    const uint32_t count = std::min(numPlayers, characterCount);
    // Example: numPlayers 2 and participants {3, none, ...} give {bird 3, null}.
    for (uint32_t id = 0; id < count; ++id)
        out.push_back(participants[id] < characterCount ? playableCharacters[participants[id]] : nullptr);
}

void SessionManager::setWinner(PlayableCharacter* character, uint32_t characterId, const char* name)
{
    // Clearing with a null character skips the id check; a non-null character with a bad id leaves
    // the previous winner in place.
    if (character && !statsOf(characterId, "setWinner"))
        return;
    winner = character;
    winnerId = character ? characterId : none;
    winnerName = character ? name : nullptr;
}

// ---- Statistics -------------------------------------------------------------------------

void SessionManager::addRespawn(uint32_t id)
{
    if (CharacterStats* s = statsOf(id, "addRespawn"))
        s->respawns += 1;
}

void SessionManager::addDeath(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addDeath"))
        s->deaths += 1;
}

void SessionManager::addKilledDeath(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addKilledDeath"))
        s->deaths += 1;
}

void SessionManager::addFireDeath(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addFireDeath"))
        s->deaths += 1;
}

void SessionManager::addOutofScreenDeath(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addOutofScreenDeath"))
        s->deaths += 1;
}

void SessionManager::addSnatch(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addSnatch"))
        s->snatches += 1;
}

void SessionManager::addDetach(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addDetach"))
        s->detaches += 1;
}

void SessionManager::addRuridur(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "addRuridur"))
        s->petrifies += 1;
}

void SessionManager::startFire(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "startFire")) {
        s->fires += 1;
        s->fireStart = gameTime();
    }
}

void SessionManager::stopFire(uint32_t id, const float*)
{
    // The span from the latest startFire to now replaces the stored duration instead of adding to
    // it.
    if (CharacterStats* s = statsOf(id, "stopFire"))
        s->fireDuration = gameTime() - s->fireStart;
}

void SessionManager::startDash(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "startDash")) {
        s->dashes += 1;
        s->dashStart = gameTime();
    }
}

void SessionManager::stopDash(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "stopDash"))
        s->dashDuration = gameTime() - s->dashStart;
}

void SessionManager::startDrop(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "startDrop")) {
        s->drops += 1;
        s->dropStart = gameTime();
    }
}

void SessionManager::stopDrop(uint32_t id, const float*)
{
    if (CharacterStats* s = statsOf(id, "stopDrop"))
        s->dropDuration = gameTime() - s->dropStart;
}

// ---- Scores -----------------------------------------------------------------------------

void SessionManager::assignTitles()
{
    struct Pass {
        // A pointer to member, so one table entry selects which counter titleHolder reads.
        uint32_t CharacterStats::*count;
        bool fewest;
        Title title;
    };
    // A later pass overwrites an earlier pass's title for the same bird.
    constexpr Pass passes[] = {
        {&CharacterStats::deaths, false, MostDeaths},     {&CharacterStats::deaths, true, FewestDeaths},
        {&CharacterStats::dashes, false, MostDashes},     {&CharacterStats::drops, false, MostDrops},
        {&CharacterStats::snatches, false, MostSnatches}, {&CharacterStats::fires, false, MostFires},
    };
    for (const Pass& pass : passes) {
        const uint32_t holder =
            titleHolder(stats, [&pass](const CharacterStats& s) { return s.*(pass.count); }, pass.fewest);
        // No holder of a "most" title when every count is 0, so nothing is written for that pass.
        if (holder != none)
            stats[holder].title = pass.title;
    }
}

uint32_t SessionManager::getRank(uint32_t characterId)
{
    CharacterStats* record = statsOf(characterId, "getRank");
    if (!record)
        return none;
    // Without a match the stored rank is returned as it stands: none after clear(), or whatever
    // the last sort gave.
    if (match) {
        for (uint32_t id = 0; id < characterCount; ++id)
            stats[id].score = match->score(id, stats[id]);
        sortByScore();
    }
    return record->rank;
}

void SessionManager::sortByScore()
{
    // The winner's score is forced to 100000000, so it sorts to rank 0 ahead of any ordinary
    // score.
    if (winner && winnerId < characterCount)
        stats[winnerId].score = winnerScore;
    CharacterStats* taking[characterCount];
    uint32_t count = 0;
    for (CharacterStats& s : stats)
        if (s.playerId != none)
            taking[count++] = &s;
    // stable_sort keeps the lower id first among equal scores. Example: scores id0 5, id2 9, id3 5
    // give ranks 1, 0 and 2.
    std::stable_sort(taking, taking + count,
                     [](const CharacterStats* a, const CharacterStats* b) { return a->score > b->score; });
    // Birds that are not playing keep their previous rank.
    for (uint32_t place = 0; place < count; ++place)
        taking[place]->rank = place;
}

const char* SessionManager::getTitle(uint32_t) const
{
    return "";
}

std::string SessionManager::getSummary(uint32_t characterId) const
{
    std::string out;
    if (characterId >= characterCount) {
        VRN_LOG(Warning, "SessionManager: getSummary for character id %u refused: ids run from 0 to 4", characterId);
        return out;
    }
    const CharacterStats& s = stats[characterId];
    // A rank of none prints as -1 through the int cast.
    appendf(out, "Player %d: rank %d, score %d\n", static_cast<int>(characterId), static_cast<int>(s.rank), s.score);
    if (winner && winnerId == characterId)
        out += "Winner!!!\n";
    out += "\n";
    return out;
}

std::string SessionManager::getSummary() const
{
    std::string out = "Game Stats:\n";
    // Before the first finished session there is no average.
    const double average = sessionCount ? totalSessionTime / sessionCount : 0.0;
    appendf(out, "Session: length - %.1f, average length - %.1f, number of sessions %u\n",
            static_cast<double>(sessionLength), average, sessionCount);
    if (winner) {
        if (winnerName)
            appendf(out, "Winner: %s\n", winnerName);
        else
            appendf(out, "Winner: character %u\n", winnerId);
    }
    for (uint32_t id = 0; id < characterCount; ++id)
        out += getSummary(id);
    return out;
}

// ---- Shards -----------------------------------------------------------------------------

const char* SessionManager::currentLevel() const
{
    return VRN::Singleton<VRN::GameStateManager>::instance()->currentStateName();
}

void SessionManager::setCarriedShard(const ShardLevelInfo* shard)
{
    // A null shard resets the carried shard to one whose three fields are all null.
    carriedShard = shard ? *shard : ShardLevelInfo();
}

void SessionManager::addReturnedShard(const ShardLevelInfo& shard)
{
    const char* current = currentLevel();
    // Only the current pedestal level is checked, so a shard already here changes nothing,
    // including the count.
    if (isShardInPedestal(shard, current))
        return;
    // The map keys are pointers compared by address, so lookups need the same name pointers that
    // the state manager hands out.
    shardsBySourceLevel[shard.sourceLevel].push_back(shard);
    shardsByPedestalLevel[current].push_back(shard);
    returnedShards += 1;
}

void SessionManager::prepareReturnedShard(const ShardLevelInfo& shard)
{
    // More than any level holds, so that one load's preparations leave room
    // for all its returns.
    constexpr std::size_t ReturnsAhead = 32;
    // operator[] creates both map entries if they are missing, so later counts find an empty list
    // rather than no entry.
    for (std::vector<ShardLevelInfo>* shards : {&shardsBySourceLevel[shard.sourceLevel],
                                                &shardsByPedestalLevel[currentLevel()]})
        if (shards->capacity() < shards->size() + ReturnsAhead)
            shards->reserve(shards->size() + ReturnsAhead);
}

bool SessionManager::isShardInPedestal(const ShardLevelInfo& shard, const char* level) const
{
    auto it = shardsByPedestalLevel.find(level);
    return it != shardsByPedestalLevel.end() && std::find(it->second.begin(), it->second.end(), shard) != it->second.end();
}

bool SessionManager::isShardReturned(const ShardLevelInfo& shard) const
{
    // A linear search over every pedestal level.
    for (const auto& [level, shards] : shardsByPedestalLevel) {
        if (std::find(shards.begin(), shards.end(), shard) != shards.end())
            return true;
    }
    return false;
}

uint32_t SessionManager::numReturnedShards(const char* level) const
{
    auto it = shardsBySourceLevel.find(level);
    // Counts shards that first appeared in this level, wherever they were returned.
    return it == shardsBySourceLevel.end() ? 0u : static_cast<uint32_t>(it->second.size());
}

uint32_t SessionManager::numReturnedShards() const
{
    return numReturnedShards(currentLevel());
}

uint32_t SessionManager::numShardsInPedestal(const char* level) const
{
    auto it = shardsByPedestalLevel.find(level);
    // Counts shards delivered to this level's pedestal, whatever level they came from.
    return it == shardsByPedestalLevel.end() ? 0u : static_cast<uint32_t>(it->second.size());
}

uint32_t SessionManager::numShardsInPedestal() const
{
    return numShardsInPedestal(currentLevel());
}

// ---- Areas ------------------------------------------------------------------------------

void SessionManager::setAreaDaytime(const char* area, float hour)
{
    // A null area is ignored.
    if (area)
        areaDaytimes[area] = hour;
}

float SessionManager::areaDaytime(const char* area) const
{
    // A null area skips the lookup and takes the -1 result.
    auto it = area ? areaDaytimes.find(area) : areaDaytimes.end();
    return it == areaDaytimes.end() ? -1.0f : it->second;
}

} // namespace VarnelGames

/*
 * Runs the parts the beacon modes share around a MatchLevel. onEnter records the level, lays out
 * the per-rank HUD slots, connects respawn and beacon events, and starts a repeating task that
 * glides the player blocks into rank order through a preserved action queue. step then recentres
 * the camera and, until a win, redraws each block's respawn bars from respawnStart and the respawn
 * count held by the session. onWin and showEndPanel close the round, and onExit followed by
 * afterExit release the queue, the task and the level pointer in that order, while subclasses move
 * the lower bars for their score.
 */
#include "frame/modes/RespawnRules.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "grab/Beacon.h"
#include "life/Respawn.h"

#include "components/actions/NodeActions.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/SpriteRenderer.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"
#include "wind/WindEvents.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace VarnelGames {

namespace {

// The wait before a bird's n-th respawn comes, by its respawn count.
constexpr float kRespawnDelays[] = {0.0f, 1.5f, 2.75f, 4.0f, 6.5f, 7.75f, 9.0f, 12.5f, 13.75f, 15.0f};
// Respawn counts at or past this many all get the last delay.
constexpr uint32_t kDelayCount = sizeof kRespawnDelays / sizeof kRespawnDelays[0];
constexpr float kBlockStep = -55.0f;
constexpr float kHudInterval = 2.0f;

SessionManager* tagSession()
{
    return VRN::Singleton<SessionManager>::instance();
}

float tagTime()
{
    return VRN::GameClock::get()->currentTime();
}

VRN::TaskManager* tagTasks()
{
    return VRN::Singleton<VRN::TaskManager>::instance();
}

// A component of the panel's tree by its formatted name.
VRN::Component* panelPart(VRN::Node* panel, const char* format, uint32_t n)
{
    // Formatted names past 31 characters are cut off by snprintf; a name with no symbol yields
    // null without searching the panel.
    char name[32];
    std::snprintf(name, sizeof name, format, static_cast<unsigned>(n));
    const char* symbol = VRN::FindSymbol(name);
    return symbol ? panel->findComponent(symbol) : nullptr;
}

} // namespace

RespawnRules::~RespawnRules()
{
    // The rules die with their level, which the events may outlive.
    if (VRN::Singleton<VRN::EventManager>::exists())
        VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
}

float RespawnRules::delayForRespawns(uint32_t respawns)
{
    // Counts past the table reuse its last entry: 0 respawns wait 0 s, 3 wait 4.0 s, and 12 wait
    // 15.0 s, which equals respawnDelayMax.
    return kRespawnDelays[std::min(respawns, kDelayCount - 1)];
}

void RespawnRules::onEnter(MatchLevel& level)
{
    m_level = &level;
    const uint32_t blockCount = RespawnRules::blockCount;
    VRN::Node* hudContainer = level.hudContainer;
    SessionManager* session = tagSession();
    // Slot k lies (k + 1) * 55 units down, so rank 0 sits at -55 and rank 2 at -165; slots past
    // the player count stay at 0.
    for (uint32_t k = 0; k < blockCount; ++k)
        hudSlotY[k] = k < session->numPlayers ? static_cast<float>(k + 1) * kBlockStep : 0.0f;

    // The header's clock is the Ruridur round's minute; these modes run none.
    const char* clockName = VRN::FindSymbol("timer");
    if (VRN::Node* clock = hudContainer && clockName ? hudContainer->getChildBySymbol(clockName, false) : nullptr)
        clock->setActive(false);

    // A queue left from an earlier entry is released first, so only one runs; the new one is
    // marked preserved, and onExit or releaseHudQueue unmark it again so the level's action kill
    // deletes it.
    releaseHudQueue();
    hudQueue = new VRN::Actions::Queue();
    hudQueue->preserve(true);
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(hudQueue);

    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    const float now = tagTime();
    // Only registered characters, capped at the block count, get a respawnStarted connection, and
    // the names are one-based, so id 0 listens to player1.respawnStarted. Every id still gets a
    // fresh start time and a snapshot of its respawn count, which onRespawnStarted compares
    // against.
    const uint32_t registered = std::min(session->registeredCharacters, blockCount);
    for (uint32_t id = 0; id < blockCount; ++id) {
        respawnStart[id] = now;
        m_respawnsSeen[id] = session->stats[id].respawns;
        if (id >= registered)
            continue;
        char eventName[64];
        std::snprintf(eventName, sizeof eventName, "player%u.respawnStarted", id + 1);
        events->registerEvent(eventName)->connectMethod<RespawnRules, &RespawnRules::onRespawnStarted>(this);
    }
    events->registerEvent(LifeEvents::characterRespawn)->connectMethod<RespawnRules, &RespawnRules::onRespawn>(this);
    events->registerEvent(BirdEvents::indicatingRespawn)
        ->connectMethod<RespawnRules, &RespawnRules::onIndicatingRespawn>(this);
    // Reset to the default until a respawn supplies its own indicating duration.
    blinkWindow = 1.0f;

    // Any task from an earlier entry is killed before a new one is scheduled every 2 s; the direct
    // call starts the first glide now rather than after the first interval.
    cancelHudTask();
    hudTask = (new VRN::Task0(this, &RespawnRules::updateHUDsTask))->handle();
    tagTasks()->addTask(kHudInterval, hudTask, false, true);
    updateHUDs(nullptr);

    // With no node named beacon, both pointers stay null; the King mode reports this and checks it
    // before scoring.
    beaconNode = VRN::Node::find("beacon");
    beacon = beaconNode ? beaconNode->getComponent<Beacon>() : nullptr;
    events->registerEvent(WindEvents::beaconAttach)->connectMethod<RespawnRules, &RespawnRules::onTorchAttach>(this);
    events->registerEvent(WindEvents::beaconDetach)->connectMethod<RespawnRules, &RespawnRules::onTorchDetach>(this);
    for (PlayableCharacter* bird : level.roundBirds)
        level.hasBlock(bird->characterID());
}

float RespawnRules::matchStep()
{
    VRN::GameClock* clock = VRN::GameClock::get();
    // Paused or clockless frames credit nothing, and a long frame is capped, so a 0.2 s hitch
    // credits 0.05.
    if (!clock || clock->isPaused())
        return 0.0f;
    return static_cast<float>(std::min(clock->frameTime(), 0.05));
}

float RespawnRules::respawnDuration(const MatchLevel& level, uint32_t id) const
{
    // Sudden death has no wait, and neither do ids past the blocks.
    if (level.suddenDeath || id >= blockCount)
        return 0.0f;
    return delayForRespawns(tagSession()->stats[id].respawns);
}

float RespawnRules::respawnPercent(const MatchLevel& level, uint32_t id) const
{
    if (level.suddenDeath || id >= blockCount)
        return 0.0f;
    const float duration = respawnDuration(level, id);
    // A zero wait shows a full bar at once, as for a bird with no respawns yet; otherwise 2 s into
    // a 4 s wait gives 0.5.
    if (duration == 0.0f)
        return 1.0f;
    return std::clamp((tagTime() - respawnStart[id]) / duration, 0.0f, 1.0f);
}

void RespawnRules::step(MatchLevel& level)
{
    // The view stays on the birds through the fireworks too.
    static const std::vector<float> ones(blockCount, 1.0f);
    if (VRN::Camera2D* view = level.liveCamera())
        level.centerCameraAround(view, level.roundBirds, ones);
    // The rank task and the blocks end with a win (and with the level).
    if (!level.won)
        updateBars(level);
}

void RespawnRules::updateBars(MatchLevel& level)
{
    const float now = tagTime();
    for (PlayableCharacter* bird : level.roundBirds) {
        const uint32_t id = bird->characterID();
        if (!level.hasBlock(id))
            continue;
        const glm::vec4 colour = bird->color();
        const float d = respawnDuration(level, id);
        // The back bar's length scales with this bird's wait against the 15 s maximum: a 4 s wait
        // on a 100-unit bar gives 26.7 units, and the front bar moves along it by the elapsed
        // fraction.
        const float back = level.barLength * d / respawnDurationMax(level, id);
        level.hudUpper[id]->setPosition(glm::vec2(respawnPercent(level, id) * back, 0.0f));
        level.hudUpperBack[id]->setPosition(glm::vec2(back, 0.0f));
        // Dividing by 1.3 darkens every channel of the bird colour, alpha included, for the lower
        // bar.
        level.hudLowerSprite[id]->setBlendColor(colour / 1.3f);
        // Time left in the wait, floored just below minus the blink window so the value stays
        // bounded after the wait ends.
        const float remaining = std::max(-blinkWindow - FLT_EPSILON, d - (now - respawnStart[id]));
        float alpha;
        // In the last second of a wait the bar flashes between full and half opacity, flipping
        // every 1/15 s: 0.02 s left gives cos(0.3π) > 0 and alpha 1, while 0.05 s gives cos(0.75π)
        // < 0 and alpha 0.5. Otherwise it pulses smoothly between 0.5 and 1 once per second.
        if (d > -blinkWindow && remaining > 0.0f && remaining < 1.0f)
            alpha = std::cos(glm::two_pi<float>() * 7.5f * remaining) >= 0.0f ? 1.0f : 0.5f;
        else
            alpha = 0.75f + 0.25f * std::cos(glm::two_pi<float>() * remaining);
        level.hudUpperSprite[id]->setBlendColor(glm::vec4(colour.r, colour.g, colour.b, alpha));
    }
}

void RespawnRules::updateHUDs(void*)
{
    if (!m_level || !hudQueue || m_level->roundBirds.empty())
        return;
    MatchLevel& level = *m_level;
    SessionManager* session = tagSession();
    using namespace VRN::Actions;
    Parallel* moves = nullptr;
    for (PlayableCharacter* bird : level.roundBirds) {
        const uint32_t id = bird->characterID();
        if (!level.hasBlock(id))
            continue;
        uint32_t rank = session->getRank(id);
        if (rank >= blockCount)
            rank = 0;
        VRN::Node* block = level.playerHUDs[id];
        // Each block eases to its rank's slot over 1 s and keeps its x; all the moves go into one
        // Parallel appended to the HUD queue, so they run together as one batch.
        ActionBase* move =
            new EaseInOut(new MoveNodeTo(block, 1.0f, glm::vec2(block->position().x, hudSlotY[rank])), 0.0f);
        if (moves)
            moves->append(move);
        else
            moves = new Parallel(move, nullptr);
    }
    if (moves)
        hudQueue->append(moves);
}

void RespawnRules::onRespawnStarted(void* data)
{
    auto* respawn = static_cast<Respawn*>(data);
    PlayableCharacter* bird = respawn && respawn->owner ? respawn->owner->getComponent<PlayableCharacter>() : nullptr;
    if (!bird || bird->characterID() >= blockCount)
        return;
    const uint32_t id = bird->characterID();
    // A quick re-death adds no respawn: its wait keeps the earlier start.
    const uint32_t respawns = tagSession()->stats[id].respawns;
    // With 2 respawns seen and 3 now, the wait restarts; a second event still at 3 leaves the
    // start untouched.
    if (respawns != m_respawnsSeen[id])
        respawnStart[id] = tagTime();
    m_respawnsSeen[id] = respawns;
    // blinkWindow is shared by all birds, so the latest respawn's indicating duration applies to
    // every bar.
    blinkWindow = respawn->settings().indicatingDuration;
}

void RespawnRules::onIndicatingRespawn(void*)
{
    if (!m_level)
        return;
    // A bird about to return stops a running win countdown before the slowdown starts.
    if (m_level->winCountdown)
        m_level->cancelWinning(nullptr);
    m_level->activateBullettime(1.0f, 0.3f, false);
}

void RespawnRules::onTorchAttach(void* holder)
{
    // The view goes with a bird that takes the beacon; the stone it rests on
    // at the start leaves the view on the birds' centre.
    auto* node = static_cast<VRN::Node*>(holder);
    if (m_level && node && node->getComponent<PlayableCharacter>())
        m_level->attachCamera(holder);
}

void RespawnRules::onTorchDetach(void* data)
{
    if (m_level)
        m_level->detachCamera(data);
}

void RespawnRules::onWin(MatchLevel& level, VRN::Node* winner)
{
    for (PlayableCharacter* bird : level.roundBirds) {
        if (winner && winner->getComponent<PlayableCharacter>() == bird)
            bird->onLoose();
        // The round is decided: nobody dies during the fireworks.
        bird->spare();
        // Blocks are hidden and the rank task is cancelled, so the HUD stops moving once the round
        // is decided.
        if (bird->characterID() < blockCount && level.playerHUDs[bird->characterID()])
            level.playerHUDs[bird->characterID()]->setActive(false);
    }
    cancelHudTask();
}

void RespawnRules::showEndPanel(MatchLevel& level)
{
    VRN::Node* panel = VRN::Node::find("endPanel");
    if (!panel)
        return;
    PlayableCharacter* winner = nullptr;
    // The winner's bird is looked up directly, then by its type id among the node's components;
    // the portrait then shows frame characterID.
    if (VRN::Node* winnerNode = level.winnerNode) {
        winner = winnerNode->getComponent<PlayableCharacter>();
        if (!winner)
            winner = static_cast<PlayableCharacter*>(winnerNode->findComponent(PlayableCharacter::_info.id));
    }
    const char* portraits = VRN::FindSymbol("winnerPortraits");
    if (auto* sprite = dynamic_cast<VRN::SpriteRendererBase*>(portraits ? panel->findComponent(portraits) : nullptr))
        if (winner)
            sprite->setFrame(winner->characterID());
    SessionManager* session = tagSession();
    bool warned = false;
    for (PlayableCharacter* bird : level.roundBirds) {
        const uint32_t id = bird->characterID();
        const uint32_t rank = session->getRank(id);
        // Unranked birds are left off, and each ranked bird fills the panel row named by its rank,
        // for example number0, endstatsTitle0 and endstatsLabel0 for rank 0, tinted with its
        // colour.
        if (rank == SessionManager::none)
            continue;
        auto* number = dynamic_cast<VRN::SpriteRendererBase*>(panelPart(panel, "number%u", rank));
        auto* title = dynamic_cast<VRN::BitmapFontLabel*>(panelPart(panel, "endstatsTitle%u", rank));
        auto* label = dynamic_cast<VRN::BitmapFontLabel*>(panelPart(panel, "endstatsLabel%u", rank));
        // The warning is given once per call, and any parts that were found are still filled in.
        if ((!number || !title || !label) && !warned) {
            VRN_LOG(Warning, "MultiRespawnLevel: \"endPanel\" lacks \"number%u\", \"endstatsTitle%u\" or "
                    "\"endstatsLabel%u\"; that rank is not shown", rank, rank, rank);
            warned = true;
        }
        if (number) {
            number->setVisible(true);
            number->setFrame(rank);
            number->setBlendColor(bird->color());
        }
        if (title) {
            title->setVisible(true);
            title->setText(bird->characterName());
        }
        if (label) {
            label->setVisible(true);
            label->setText(session->getTitle(id));
        }
    }
}

void RespawnRules::cancelHudTask()
{
    // The handle is killed only while the task manager exists and still knows it; it is zeroed
    // either way, so a second call does nothing.
    if (hudTask && VRN::Singleton<VRN::TaskManager>::exists()) {
        if (tagTasks()->isValid(hudTask))
            tagTasks()->kill(hudTask);
    }
    hudTask = 0;
}

void RespawnRules::releaseHudQueue()
{
    // Unmarked, the queue goes with the level's other actions.
    if (hudQueue) {
        // The queue is also taken out of the action manager here, unlike onExit, which leaves
        // removal to the level's action kill.
        hudQueue->preserve(false);
        VRN::Singleton<VRN::ActionManager>::instance()->removeAction(hudQueue);
    }
    hudQueue = nullptr;
}

void RespawnRules::onExit(MatchLevel&)
{
    // Unmarked before the level's actions are killed, so that the kill
    // deletes it instead of forgetting it.
    if (hudQueue)
        hudQueue->preserve(false);
    // Dropped without removal; afterExit then cancels the task and clears the beacon and level
    // pointers.
    hudQueue = nullptr;
}

void RespawnRules::afterExit(MatchLevel&)
{
    cancelHudTask();
    beaconNode = nullptr;
    beacon = nullptr;
    m_level = nullptr;
}

} // namespace VarnelGames

/*
 * Runs the Ruridur round, in which participant 0 is the petrifier and the other participants form
 * a team that must outlast a round timer. onEnter wires the level: it turns off respawning for
 * every bird, connects the petrification, flail, leave and round-over events, activates the
 * level's petrify and reset components, and enables one random drop zone. Events then drive the
 * state that step and checkWinState read: flailHolders and the team birds' positions weight the
 * camera, teamIndex names the team's representative, and roundIsOver or an all-dead team decides
 * the winner. afterExit clears every pointer that the events and step rely on.
 */
#include "frame/modes/RuridurRules.h"

#include "bird/BirdEvents.h"
#include "frame/FrameEvents.h"
#include "frame/MatchLevel.h"

#include "bird/Pilot.h"
#include "bird/PlayableCharacter.h"
#include "components/actions/NodeActions.h"
#include "components/box2d/Box2dBody.h"
#include "components/logic/Timer.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/Task.h"
#include "grab/GrabEvents.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "grab/ResetPosition.h"
#include "grab/ShardDropZone.h"
#include "life/Ruridur.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstdlib>

namespace VarnelGames {

namespace {

SessionManager* ruridurSession()
{
    return VRN::Singleton<SessionManager>::instance();
}

template <class T> void allComponents(std::vector<VRN::Component*>& out)
{
    out.clear();
    VRN::Singleton<VRN::ComponentManager>::instance()->getComponents(out, T::_info.id);
}

VRN::BitmapFontLabel* labelOf(VRN::Node* panel, const char* child)
{
    VRN::Node* node = panel->getChildBySymbol(VRN::Symbolize(child), false);
    return node ? node->getComponentThatImplements<VRN::BitmapFontLabel>() : nullptr;
}

} // namespace

RuridurRules::~RuridurRules()
{
    // The rules die with their level, which the events may outlive.
    if (VRN::Singleton<VRN::EventManager>::exists())
        VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
}

const char* RuridurRules::helpText() const
{
    return "Flee from the petrifier. If they survive\none minute the birds win.\nFree your petrified friends\nby "
           "touching them.";
}

void RuridurRules::beforeEnter(MatchLevel&)
{
    ruridurSession()->maxPlayers = 5;
}

void RuridurRules::onEnter(MatchLevel& level)
{
    m_level = &level;
    SessionManager* session = ruridurSession();
    VRN::Node* hudContainer = level.hudContainer;
    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    VRN::Node* timerNode = hudContainer ? hudContainer->getChildBySymbol(VRN::Symbolize("timer"), false) : nullptr;
    // Without the timer the round never starts its clock or counts down, and step returns early.
    roundTimer = timerNode ? timerNode->getComponent<VRN::Timer>() : nullptr;
    if (!roundTimer)
        VRN_LOG(Warning, "RuridurLevel: no Timer on \"HUDContainer.timer\"; the round runs without its clock");
    roundIsOver = false;
    teamIndex = 0;
    teamBirds.clear();
    flailHolders.clear();

    // Participant 0 plays the petrifier; with no players there is none, and checkWinState then
    // names no winner for an all-dead team.
    petrifier = session->numPlayers > 0 ? session->getPlayableCharacter(session->participants[0]) : nullptr;
    if (petrifier) {
        // The petrifier does not respawn, and a shard kill on it triggers bullet time.
        petrifier->owner->setProperty("Respawn", "active", false);
        events->registerEvent(petrifier->owner->pathName(), BirdEvents::killedByShard)
            ->connectMethod<RuridurRules, &RuridurRules::onKilledByShard>(this);
    } else {
        VRN_LOG(Warning, "RuridurLevel: no bird for participant 0; the round runs without a petrifier");
    }

    VRN::RenderManager* render = VRN::Singleton<VRN::RenderManager>::instance();
    petrifierCamera = render->getAssertedCamera("camera2");
    if (!petrifierCamera)
        VRN_LOG(Warning, "RuridurLevel: no camera \"camera2\"; nothing follows the petrifier");
    else if (petrifier)
        petrifierCamera->setTrackNodeHandle(petrifier->owner->handle);

    // The rest, up to the character count, form the team in participant order; each has respawning
    // turned off and reports petrification and leaving through its own path-named events.
    // Participants without a bird are skipped, so teamBirds may be shorter than numPlayers - 1.
    for (uint32_t k = 1; k < session->numPlayers && k < SessionManager::characterCount; ++k) {
        PlayableCharacter* bird = session->getPlayableCharacter(session->participants[k]);
        if (!bird)
            continue;
        bird->owner->setProperty("Respawn", "active", false);
        teamBirds.push_back(bird);
        events->registerEvent(bird->owner->pathName(), LifeEvents::ruridur)
            ->connectMethod<RuridurRules, &RuridurRules::onRuridur>(this);
        events->registerEvent(bird->owner->pathName(), FrameEvents::goolLeave)
            ->connectMethod<RuridurRules, &RuridurRules::onGoolLeave>(this);
    }
    // Grab events come from the node named flail and feed flailHolders, which steers the camera
    // weights.
    events->registerEvent("flail", GrabEvents::attach)->connectMethod<RuridurRules, &RuridurRules::onPlayerGrabTarget>(this);
    events->registerEvent("flail", GrabEvents::detach)->connectMethod<RuridurRules, &RuridurRules::onPlayerReleaseTarget>(this);
    events->registerEvent(FrameEvents::roundOver)->connectMethod<RuridurRules, &RuridurRules::onRoundOver>(this);

    std::vector<VRN::Component*> found;
    allComponents<Ruridur>(found);
    // Each petrify component is switched on, and its owner's Stunnable invincibility is set to
    // last as long as a freeze.
    for (VRN::Component* component : found) {
        auto* petrify = static_cast<Ruridur*>(component);
        petrify->setActive(true);
        if (petrify->owner)
            petrify->owner->setProperty("Stunnable", "invincibleDuration", petrify->settings().stateFreezeDuration);
    }
    allComponents<ResetPosition>(found);
    for (VRN::Component* component : found)
        component->setActive(true);
    allComponents<ShardDropZone>(found);
    if (!found.empty()) {
        const std::size_t count = found.size();
        // rand() is scaled against 2147483647 into 0..count, and the top value is clamped; with 3
        // zones, rand() = 1000000000 gives 3e9 / 2147483647 ≈ 1.4, so zone 1 is enabled.
        std::size_t index = static_cast<std::size_t>(static_cast<double>(count) * std::rand() / 2147483647.0);
        if (index >= count)
            index = count - 1;
        static_cast<ShardDropZone*>(found[index])->setEnabled(true);
    }
    allComponents<Pilot>(found);
    // Every Pilot has its grab events turned off for this mode.
    for (VRN::Component* component : found)
        static_cast<Pilot*>(component)->setGrabEventsEnabled(false);

    // Weights start equal, one per team bird, before the first step recomputes them.
    m_weights.assign(teamBirds.size(), 1.0f);
    m_spread.assign(teamBirds.size(), 0.0f);
}

void RuridurRules::afterExit(MatchLevel&)
{
    m_level = nullptr;
    teamBirds.clear();
    flailHolders.clear();
    petrifier = nullptr;
    petrifierCamera = nullptr;
    roundTimer = nullptr;
}

void RuridurRules::step(MatchLevel& level)
{
    // The petrifier camera zooms with speed, while the live camera frames the team by weight.
    if (petrifierCamera)
        petrifierCamera->setZoomPercent(level.getSpeedZoom(petrifierCamera));
    updateCameraWeights();
    if (VRN::Camera2D* view = level.liveCamera())
        level.centerCameraAround(view, teamBirds, m_weights);
    if (!roundTimer)
        return;
    // Dropping to countdownTime or below starts the win countdown; a time bonus that lifts the
    // time back above it stops the countdown again.
    const float left = roundTimer->getTimeLeft();
    if (!level.winCountdownRunning() && left <= countdownTime)
        level.startWinCountdown();
    else if (left > countdownTime && level.winCountdownRunning())
        level.stopWinCountdown();
}

void RuridurRules::updateCameraWeights()
{
    const std::size_t n = teamBirds.size();
    // Weights are rebuilt from scratch on each call, so a bird that drops the flail loses its
    // boost on the next frame.
    m_weights.assign(n, 1.0f);
    m_spread.assign(n, 0.0f);
    if (n == 0)
        return;
    float sum = 0.0f;
    float largest = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // A bird's spread is its summed distance to every other team bird; a lone bird has spread
        // 0 and keeps weight 1.
        for (std::size_t j = 0; j < n; ++j)
            if (j != i)
                m_spread[i] +=
                    glm::distance(teamBirds[i]->owner->worldPosition(), teamBirds[j]->owner->worldPosition());
        sum += m_spread[i];
        largest = std::max(largest, m_spread[i]);
    }
    const float avg = sum / static_cast<float>(n);
    const float range = largest - avg;
    for (std::size_t i = 0; i < n; ++i) {
        PlayableCharacter* bird = teamBirds[i];
        const auto* petrify = bird->owner->getComponent<Ruridur>();
        const bool holds = std::find(flailHolders.begin(), flailHolders.end(), bird) != flailHolders.end();
        // A flail holder that is not petrified gets flailWeight added; otherwise, birds closer
        // than average gain up to 1 more. With spreads 10, 20 and 30, the average is 20 and the
        // range 10, so the first bird weighs 2 and the others 1.
        if (holds && !(petrify && petrify->petrified()))
            m_weights[i] += flailWeight;
        else if (avg > m_spread[i] && range > 0.0f)
            m_weights[i] += (avg - m_spread[i]) / range;
    }
}

void RuridurRules::leftTheWorld(MatchLevel&, PlayableCharacter* bird)
{
    // The bird is put back at its start and stopped; only team birds also die for leaving, while
    // the petrifier just returns.
    bird->acquireStartPosition();
    if (auto* body = bird->owner->getComponent<VRN::Box2dBody>()) {
        body->setVelocity(glm::vec2(0.0f));
        body->setAnglularVelocity(0.0f);
    }
    if (bird != petrifier)
        bird->kill(Death::Offscreen);
}

void RuridurRules::onGoolLeave(void* sender)
{
    // Only a leave that comes while the clock has not yet run starts the round, and later leaves
    // do nothing. The sender's node is then removed with a delayed destroy.
    if (!roundTimer || roundTimer->getTimeRunning() > 0.0f)
        return;
    roundTimer->start();
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent(GrabEvents::roundStarts, this);
    auto* component = static_cast<VRN::Component*>(sender);
    if (component && component->owner)
        VRN::Singleton<VRN::NodeManager>::instance()->delayedDestroy(component->owner, true);
}

void RuridurRules::onRuridur(void* data)
{
    auto* petrify = static_cast<Ruridur*>(data);
    PlayableCharacter* bird = petrify && petrify->owner ? petrify->owner->getComponent<PlayableCharacter>() : nullptr;
    if (!bird) {
        VRN_LOG(Warning, "RuridurLevel: \"onRuridur\" from a node without a PlayableCharacter; ignored");
        return;
    }
    const std::size_t n = teamBirds.size();
    const glm::vec2 at = bird->owner->worldPosition();
    const float position[2] = {at.x, at.y};
    // Each petrification is logged in the session with the bird's id and position.
    ruridurSession()->addRuridur(bird->characterID(), position);
    // When the team's representative is petrified, teamIndex steps forward, wrapping, to the next
    // living bird and looks at most n times; if every bird is dead, no bonus is given.
    if (n > 0 && teamIndex < n && bird == teamBirds[teamIndex]) {
        std::size_t looked = 0;
        do {
            teamIndex = static_cast<uint32_t>((teamIndex + 1) % n);
            ++looked;
        } while (teamBirds[teamIndex]->isDead() && looked < n);
        if (teamBirds[teamIndex]->isDead())
            return;
    }
    // From here, each petrification adds timeBonus to the alarm, slows time, and floats a
    // timeBonus label 10 units up while it fades over 1 s.
    if (n == 0 || !m_level)
        return;
    if (roundTimer)
        roundTimer->postponeAlarm(timeBonus);
    m_level->activateBullettime(0.35f, 0.9f, false);

    VRN::Node* bonus = VRN::Singleton<VRN::NodeManager>::instance()->createFromTemplate("timeBonus", "timeBonus", nullptr);
    if (!bonus) {
        VRN_LOG_ONCE(Warning, "RuridurLevel: no template \"timeBonus\"; the bonus is not shown");
        return;
    }
    bonus->setPosition(at);
    using namespace VRN::Actions;
    // The cleanup task holds the node's handle rather than the pointer, so destroyBonus does
    // nothing if the node is already gone.
    const VRN::PoolHandle task = (new VRN::Task1(this, &RuridurRules::destroyBonus, bonus->handle))->handle();
    VRN::Singleton<VRN::ActionManager>::instance()->runRealtimeAction(
        new Sequence(new Parallel(new FadeOutNode(bonus, 1.0f),
                                  new EaseOut(new MoveNodeTo(bonus, 1.0f, at + glm::vec2(0.0f, 10.0f)), 2.0f), nullptr),
                     new Task(task, true), nullptr));
}

void RuridurRules::destroyBonus(VRN::PoolHandle handle)
{
    if (VRN::Node* node = VRN::Node::getNode(handle))
        VRN::Singleton<VRN::NodeManager>::instance()->destroy(node, true);
}

void RuridurRules::onKilledByShard(void*)
{
    if (m_level)
        m_level->activateBullettime(0.35f, 0.9f, false);
}

void RuridurRules::onPlayerGrabTarget(void* holder)
{
    auto* node = static_cast<VRN::Node*>(holder);
    PlayableCharacter* bird = node ? node->getComponent<PlayableCharacter>() : nullptr;
    // Holders are kept without duplicates, so one release removes a bird fully.
    if (bird && std::find(flailHolders.begin(), flailHolders.end(), bird) == flailHolders.end())
        flailHolders.push_back(bird);
}

void RuridurRules::onPlayerReleaseTarget(void* holder)
{
    auto* node = static_cast<VRN::Node*>(holder);
    PlayableCharacter* bird = node ? node->getComponent<PlayableCharacter>() : nullptr;
    // Releasing a bird not in the list, or a node without a bird, leaves the list unchanged.
    flailHolders.erase(std::remove(flailHolders.begin(), flailHolders.end(), bird), flailHolders.end());
}

void RuridurRules::onRoundOver(void*)
{
    roundIsOver = true;
}

VRN::Node* RuridurRules::checkWinState(MatchLevel&)
{
    // Once the timer has ended the round, the team wins, shown through its representative's node;
    // otherwise the petrifier wins only when no team bird is alive.
    if (roundIsOver)
        return teamIndex < teamBirds.size() ? teamBirds[teamIndex]->owner : nullptr;
    for (PlayableCharacter* bird : teamBirds)
        if (!bird->isDead())
            return nullptr;
    return petrifier ? petrifier->owner : nullptr;
}

void RuridurRules::onWin(MatchLevel& level, VRN::Node* winner)
{
    // A petrifier win moves the live camera onto it and hides the flail, and a team win burns the
    // petrifier's petrify component. Either way the timer stops.
    if (petrifier && winner == petrifier->owner) {
        if (VRN::Camera2D* view = level.liveCamera())
            view->setTrackNodeHandle(petrifier->owner->handle);
        if (VRN::Node* flail = VRN::Node::find("flail"))
            flail->setActive(false);
    } else if (petrifier) {
        if (auto* petrify = petrifier->owner->getComponent<Ruridur>())
            petrify->burn(false);
    }
    if (roundTimer)
        roundTimer->stop();
}

void RuridurRules::showEndPanel(MatchLevel& level)
{
    VRN::Node* panel = VRN::Node::find("endPanel");
    if (!panel)
        return;
    // Portrait frame 1 shows the petrifier and frame 0 the team.
    const bool petrifierWon = petrifier && level.winnerNode == petrifier->owner;
    if (VRN::BitmapFontLabel* label = labelOf(panel, "winnerTextPanel"))
        label->setText(petrifierWon ? "Icebird wins!" : "The team wins!");
    if (auto* portraits = dynamic_cast<VRN::SpriteRenderer*>(panel->findComponent(VRN::Symbolize("winnerPortraits"))))
        portraits->setFrame(petrifierWon ? 1 : 0);
    if (VRN::BitmapFontLabel* label = labelOf(panel, "continueTextPanel"))
        label->setText("Press <plus> to start next round.");
}

int32_t RuridurRules::score(uint32_t, const SessionManager::CharacterStats& stats) const
{
    // A bird's score is its session petrifies count.
    return static_cast<int32_t>(stats.petrifies);
}

} // namespace VarnelGames

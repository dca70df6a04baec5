/*
 * Runs the tutorial's opening and its two-stage ending. onEnter resets the charge flags, looks up
 * the sun's nodes by name, creates the two tasks the charge runs and, only when the previous state
 * was a level of group "Menu", pulls the default camera back from openingZoomFrom to openingZoomTo
 * while the blackened bird fades in. onMergeFinished shuts off the player's input, charges the sun
 * while the day moves one hour on, and ends by sending FrameEvents::areaFinished; onAreaFinished
 * then runs the white flash and the explosion and loads the next campaign level. onExit kills both
 * tasks and clears most of the node pointers.
 */
#include "frame/TutorialLevel.h"
#include "frame/FrameEvents.h"
#include "grab/GrabEvents.h"

#include "bird/PlayerInput.h"
#include "environment/Daytime.h"
#include "hud/ShardProgressCircle.h"

#include "components/actions/NodeActions.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/actions/PropertyActions.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "graphics/actions/CameraActions.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstring>

namespace VarnelGames {

namespace {

using namespace VRN::Actions;

float tutorialValue(const char* key)
{
    // Every tutorial timing, and the camera's shake strength, is read from the configuration group
    // "areaChangeEffects".
    return VRN::Singleton<VRN::ConfigurationManager>::instance()->getValue<float>(key, "areaChangeEffects");
}

// A duration from the configuration. A missing, negative or non-finite one
// takes a millisecond: a part of no length inside a parallel group would
// count as done before it ever ran, and its step (an event, the next level)
// would never come.
float tutorialDuration(const char* key)
{
    // A value of 2.5 passes through unchanged; 0, -1, 1e7 or NaN (which fails both comparisons)
    // all become 0.001.
    constexpr float instant = 0.001f;
    const float value = tutorialValue(key);
    return value > instant && value < 1.0e6f ? value : instant;
}

VRN::Node* tutorialNode(const char* name)
{
    return VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
}

// Loads the campaign's next level when a sequence reaches it.
class LoadNextCampaignLevel : public Oneshot {
public:
    void trigger() override { VRN::Singleton<VRN::GameStateManager>::instance()->loadNextLevel(); }
};

// A missing part of the sequence takes no time.
ActionBase* orNothing(ActionBase* action)
{
    // The sequences here end their argument lists with nullptr, so a null step in the middle would
    // cut the list short; a zero delay keeps the slot filled instead.
    return action ? action : new Delay(0.0f);
}

ActionBase* activate(VRN::Node* node, bool on)
{
    // Returns null for a missing node, so callers wrap the result in orNothing or skip the step.
    return node ? new SetNodeActive(node, on) : nullptr;
}

// The hour of the level's day from one value to another.
ActionBase* daytimeLerp(VRN::Node* daytime, float duration, float from, float to)
{
    // Without a Daytime node, or when the lerp cannot bind its property, a plain delay of the same
    // length keeps the sequence's timing.
    if (!daytime)
        return new Delay(duration);
    auto* lerp = new FloatPropertyLerp(daytime, "Daytime", "daytime", duration, from, to);
    if (lerp->bound())
        return lerp;
    delete lerp;
    return new Delay(duration);
}

} // namespace

TutorialLevel::TutorialLevel(const std::vector<const char*>& environments)
    : SinglePlayerLevel(environments)
{
    // A following level's onEnter compares this group name; this class's own onEnter checks
    // whether the previous level's group was "Menu".
    group = VRN::FixedSymbolize("Campaign");
}

void TutorialLevel::onEnter()
{
    // These are reset before the base class's entry so a replayed level can charge and explode
    // again; 3 matches chargeStartHour's fallback hour.
    m_charging = false;
    m_exploding = false;
    m_chargeHour = 3.0f;
    SinglePlayerLevel::onEnter();

    darkSunExplodeCharge = tutorialNode("darkSunExplodeCharge");
    darkSunExplode = tutorialNode("darkSunExplode");
    sun = tutorialNode("sun");
    sunBack = tutorialNode("sunBack");
    sunChargeNode = tutorialNode("sunCharge");
    for (const auto& [node, what] : {std::pair<VRN::Node*, const char*>{sun, "sun"}, {sunBack, "sunBack"},
                                     {sunChargeNode, "sunCharge"}, {darkSunExplodeCharge, "darkSunExplodeCharge"},
                                     {darkSunExplode, "darkSunExplode"}})
        if (!node)
            VRN_LOG(Warning, "TutorialLevel: no node \"%s\"; the sun's charge and explosion go without it", what);

    // The tasks are created on every entry and held only by handle: the charge's Task actions run
    // them, and onExit kills them.
    m_chargeTask = (new VRN::Task0(this, &TutorialLevel::chargeRing))->handle();
    m_stopShakeTask = (new VRN::Task0(this, &TutorialLevel::stopShake))->handle();

    // The opening, only when the player comes from the menus (not by index
    // or a reload).
    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    const auto* previous = dynamic_cast<const VRN::LevelState*>(states->previousState);
    // The previous != this test keeps a reload of the tutorial itself from replaying the opening.
    m_openedFromMenu = previous && previous != this && previous->group && std::strcmp(previous->group, "Menu") == 0;
    if (!m_openedFromMenu)
        return;
    VRN::Camera2D* view = VRN::Singleton<VRN::RenderManager>::instance()->defaultCam();
    if (view)
        view->setZoom(openingZoomFrom, true);
    VRN::Node* bird = birdNode();
    // The bird turns black, the view pulls back from 20 to 4.5 over 3 s, and then the bird fades
    // to white tint over 0.8 s, 3.8 s in all. A missing camera or bird is replaced by a delay of
    // the same length.
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(new Sequence(
        orNothing(bird ? new SetNodeColor(bird, 0.0f, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) : nullptr),
        // From 20 itself: the camera's own easing may have moved it by the
        // time the action starts.
        view ? static_cast<ActionBase*>(
                   new ZoomCameraTo(view, openingZoomDuration, openingZoomFrom, openingZoomTo, true))
             : new Delay(openingZoomDuration),
        bird ? static_cast<ActionBase*>(new FadeNodeTo(bird, openingFadeDuration, glm::vec4(1.0f)))
             : new Delay(openingFadeDuration),
        nullptr));
}

void TutorialLevel::onExit()
{
    if (VRN::Singleton<VRN::TaskManager>::exists()) {
        VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
        // Each task is killed only if its handle is still valid, and only while the TaskManager
        // exists.
        for (VRN::PoolHandle task : {m_chargeTask, m_stopShakeTask})
            if (tasks->isValid(task))
                tasks->kill(task);
    }
    m_chargeTask = m_stopShakeTask = 0;
    darkSunExplodeCharge = darkSunExplode = sun = sunBack = nullptr;
    SinglePlayerLevel::onExit();
}

void TutorialLevel::update()
{
    SinglePlayerLevel::update();
}

void TutorialLevel::chargeRing()
{
    if (auto* circle = progressCircleNode ? progressCircleNode->getComponent<ShardProgressCircle>() : nullptr)
        circle->setAllTrianglesState("charge");
}

float TutorialLevel::chargeStartHour()
{
    auto* day = daytimeNode ? daytimeNode->getComponent<Daytime>() : nullptr;
    if (!day)
        return 3.0f;
    // The last shard's fade may still run: the charge's tween takes the hour over.
    day->finishFades();
    return day->daytime();
}

void TutorialLevel::stopShake()
{
    if (camera)
        camera->stopShake();
}

void TutorialLevel::onMergeFinished(void*)
{
    // One charge per merge, however often the ring reports.
    if (m_charging)
        return;
    m_charging = true;
    const float charge = tutorialDuration("chargeDuration");
    // With chargeDuration 4 and chargeSunStartDelay 1.5, the sun waits 1.5 s and then shrinks for
    // 2.5 s. A delay of 6 is clamped to 4, which leaves only the 0.001 floor for the shrink.
    const float sunDelay = std::min(tutorialDuration("chargeSunStartDelay"), charge);
    const float shrinkDuration = std::max(charge - sunDelay, 0.001f);
    const float daytimeSpan = tutorialDuration("chargeDaytimeStartDelay");
    const float linesDelay = tutorialDuration("chargeLinesStartDelay");
    const float maxShake = tutorialValue("chargeCameraMaxShake");
    const float pause = tutorialDuration("postChargePause");

    if (hudNode)
        hudNode->setActive(false);
    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    // This level's pedestalInactive handler is dropped, and onPedestalActive is then called
    // directly, so the last pedestal call this level handles is the active one.
    if (VRN::EventSignal* inactive = events->getEvent(GrabEvents::pedestalInactive))
        inactive->disconnect(this);
    onPedestalActive(nullptr);
    VRN::Node* bird = birdNode();
    if (auto* input = bird ? bird->getComponent<PlayerInput>() : nullptr)
        input->setActive(false);

    // The sun's parts shrink to nothing over the rest of the charge.
    auto* shrink = new Parallel(new VRN::Actions::Task(m_chargeTask, false), nullptr);
    for (const char* part : {"center", "rings", "pyramid"}) {
        const char* symbol = VRN::FindSymbol(part);
        VRN::Node* child = sun && symbol ? sun->getChildBySymbol(symbol, false) : nullptr;
        auto* size = child ? new Vec2PropertyLerp(child, "SizeAffector", "targetSize", shrinkDuration,
                                                  glm::vec2(0.0f))
                           : nullptr;
        if (size && size->bound()) {
            shrink->append(size);
            continue;
        }
        delete size;
        if (sun)
            VRN_LOG(Warning, "TutorialLevel: the sun has no child \"%s\" with a SizeAffector; it is left as it is",
                    part);
    }

    m_chargeHour = chargeStartHour();
    const float h = m_chargeHour;
    // These run side by side: the bird's 1 s fade, a wait of daytimeSpan, the day moving from h to
    // h + 1 over the whole charge, and, when their nodes exist, the shake, sunBack shrinking and
    // the charge glow turning on.
    auto* all = new Parallel(bird ? static_cast<ActionBase*>(new FadeOutNode(bird, 1.0f)) : new Delay(1.0f),
                             new Delay(daytimeSpan), daytimeLerp(daytimeNode, charge, h, h + 1.0f), nullptr);
    if (camera)
        all->append(new ShakeCamera(camera, charge, 0.0f, maxShake));
    if (sunBack)
        all->append(new ScaleNodeTo(sunBack, charge, glm::vec2(0.0f)));
    if (sunChargeNode)
        all->append(new SetNodeActive(sunChargeNode, true));
    if (darkSunExplodeCharge)
        all->append(new Sequence(new Delay(linesDelay), new SetNodeActive(darkSunExplodeCharge, true), nullptr));
    // The charge ends in this order: after sunDelay the sun shrinks, the shake stops, the pause
    // passes, the charge lines switch off and areaFinished is sent.
    all->append(new Sequence(new Delay(sunDelay), shrink, new VRN::Actions::Task(m_stopShakeTask, false),
                             new Delay(pause), orNothing(activate(darkSunExplodeCharge, false)),
                             new SendEvent(FrameEvents::areaFinished, this), nullptr));
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(all);
}

void TutorialLevel::onAreaFinished(void*)
{
    // One explosion per charge.
    if (m_exploding)
        return;
    m_exploding = true;
    const float white = tutorialDuration("explFadeToWhiteDuration");
    const float whitePause = tutorialDuration("explPostWhitePause");
    const float explosion = tutorialDuration("explosionDuration");
    const float black = tutorialDuration("explFadeToBlackDuration");
    const float loadDelay = tutorialDuration("loadLevelDelay");

    // The camera follows the pedestal through the explosion rather than the bird, which has faded
    // out.
    if (camera && pedestalNode)
        camera->setTrackNodeHandle(pedestalNode->handle);

    // The hours go on from where the charge left the day.
    const float h = m_chargeHour + 1.0f;
    auto* burst = new Parallel(daytimeLerp(daytimeNode, 0.5f * explosion, h + 2.0f, h + 3.0f), nullptr);
    if (sunBack)
        burst->append(new ScaleNodeTo(sunBack, 0.5f * explosion, glm::vec2(200000.0f)));
    if (darkSunExplode)
        burst->append(new SetNodeActive(darkSunExplode, true));
    if (camera)
        burst->append(new ShakeCamera(camera, explosion, 1.0f, 0.0f));

    // The steps run in turn: the day goes to white, a 0.1 s beat passes, explodeSun is sent, the
    // charge glow, the sun and the progress circle are hidden, more white follows, a pause, the
    // burst, the fade to black, the load delay, and then the next campaign level.
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(new Sequence(
        daytimeLerp(daytimeNode, white, h, h + 1.0f), new Delay(0.1f), new SendEvent(FrameEvents::explodeSun, this),
        orNothing(activate(sunChargeNode, false)), orNothing(activate(sun, false)),
        orNothing(activate(progressCircleNode, false)), daytimeLerp(daytimeNode, white, h + 1.0f, h + 2.0f),
        new Delay(whitePause), burst, daytimeLerp(daytimeNode, black, h + 3.0f, h + 4.0f), new Delay(loadDelay),
        new LoadNextCampaignLevel, nullptr));
}

} // namespace VarnelGames

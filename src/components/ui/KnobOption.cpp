/*
 * Animates one option of the radial knob by turning named events on its node into fades and moves.
 * Each handler builds an action and appends it to one preserved queue, which the action manager
 * runs from level start, so the animations play in the order they were asked for. The handlers are
 * connected once the tree is built, scoped by the node's path. The enabled flag gates most of
 * them: disabling or fading out queues one last fade and then clears the flag, so later requests
 * are dropped until setEnabled(true). deInit disconnects, stops a pending delayed fade-in and
 * takes the queue back.
 */
#include "components/ui/KnobOption.h"

#include "components/actions/NodeActions.h"
#include "components/actions/SpriteActions.h"
#include "components/rendering/RenderBase2D.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/actions/CoreActions.h"
#include "core/tasks/TaskManager.h"
#include "components/ui/KnobEvents.h"

namespace VRN {

VRN_REGISTER_COMPONENT(KnobOption, Component, UPDATE_NONE)

void KnobOption::describe(ComponentRows<KnobOption>& rows)
{
    // The only stored setting is the option's notch id, read and written as a 32-bit integer under
    // "id".
    rows.settings<&KnobOption::m_settings>().bind<&Settings::id>(PropertyType::i32, "id");
}

namespace {

enum Easing { EASE_OUT, EASE_IN_OUT };

// Wraps the action in an easing of rate 1; any value other than EASE_OUT gets ease-in-out.
Actions::ActionBase* eased(Actions::ActionBase* action, int ease)
{
    if (ease == EASE_OUT)
        return new Actions::EaseOut(action, 1.0f);
    return new Actions::EaseInOut(action, 1.0f);
}

using Handler = void (KnobOption::*)(void*);

// The events an option answers on its own node.
template <Handler H>
void connect(KnobOption* option, EventManager* events, const char* scope, const char* name)
{
    events->registerEvent(scope, name)->connectMethod<KnobOption, H>(option);
}

} // namespace

void KnobOption::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_DEF_APPLIED:
        m_enabled = true;
        homePosition = glm::vec2(0.0f);
        // The queue is made only if absent, so applying the definition again keeps the queue and
        // whatever is already in it.
        if (!m_actionQueue) {
            m_actionQueue = new Actions::Queue();
            m_actionQueue->preserve(true);
        }
        break;
    case INIT_TREE_BUILT: {
        if (!owner)
            break;
        m_renderer = owner->getComponentThatImplements<RenderBase2D>();
        if (m_renderer) {
            // The option starts visible but fully transparent (alpha 0), so the delayed fade-in
            // brings it up from nothing.
            m_renderer->setBlendColor(kHidden);
            m_renderer->setVisible(true);
        }
        // Scoped by the path, final once the tree is built: options of
        // other widgets may carry the same name.
        EventManager* events = Singleton<EventManager>::instance();
        // Dropping earlier connections first keeps a second tree build from connecting each
        // handler twice.
        events->disconnectReceiver(this);
        const char* scope = owner->pathName();
        connect<&KnobOption::onSelected>(this, events, scope, KnobEvents::optionSelected);
        connect<&KnobOption::onDeSelected>(this, events, scope, KnobEvents::optionDeSelected);
        connect<&KnobOption::onHighlighted>(this, events, scope, KnobEvents::optionHighlighted);
        connect<&KnobOption::onDeHighlighted>(this, events, scope, KnobEvents::optionDeHighlighted);
        connect<&KnobOption::onDisable>(this, events, scope, KnobEvents::optionDisable);
        connect<&KnobOption::fadeIn>(this, events, scope, KnobEvents::optionFadeIn);
        connect<&KnobOption::fadeOut>(this, events, scope, KnobEvents::optionFadeOut);
        connect<&KnobOption::moveToCenter>(this, events, scope, KnobEvents::optionMoveToCenter);
        connect<&KnobOption::moveBack>(this, events, scope, KnobEvents::optionMoveBack);
        connect<&KnobOption::onActionComplete>(this, events, scope, KnobEvents::optionActionComplete);
        break;
    }
    case INIT_LEVEL_STARTED:
        // The handle check keeps a second level start from running the same queue twice.
        if (m_actionQueue && !Singleton<ActionManager>::instance()->contains(m_queueHandle)) {
            Singleton<ActionManager>::instance()->runAction(m_actionQueue);
            m_queueHandle = ActionHandle(m_actionQueue);
        }
        // The fade-in is sent to the option's own node 1.5 game seconds later; the task handle is
        // kept so that deInit can stop it.
        if (owner)
            m_fadeInTask =
                Singleton<EventManager>::instance()->emitEventIn(owner->pathName(), KnobEvents::optionFadeIn, nullptr, kFadeInDelay);
        break;
    default:
        break;
    }
}

void KnobOption::deInit()
{
    Component::deInit();
    Singleton<EventManager>::instance()->disconnectReceiver(this);
    // The event is stopped only while the task manager still exists and a task is pending.
    if (m_fadeInTask != TaskManager::invalidHandle && Singleton<TaskManager>::exists())
        Singleton<EventManager>::instance()->stopEvent(m_fadeInTask);
    m_fadeInTask = TaskManager::invalidHandle;
    releaseQueue();
    m_renderer = nullptr;
}

// The queue is preserved, so the action manager never deletes it on its
// own: it is taken back here, so nothing queued acts once the option is gone.
void KnobOption::releaseQueue()
{
    if (!m_actionQueue)
        return;
    ActionManager* actions = Singleton<ActionManager>::exists() ? Singleton<ActionManager>::instance() : nullptr;
    if (actions && actions->contains(m_queueHandle))
        actions->removeAction(m_queueHandle);
    else
        delete m_actionQueue; // never handed over, or forgotten by killAll
    m_actionQueue = nullptr;
    m_queueHandle = ActionHandle();
}

void KnobOption::append(Actions::ActionBase* action)
{
    // Without a queue, as after releaseQueue, the action is deleted, since nothing else would own
    // it.
    if (m_actionQueue)
        m_actionQueue->append(action);
    else
        delete action;
}

void KnobOption::runAction(Actions::FiniteTimeAction* action, bool)
{
    if (m_enabled)
        append(action);
    else
        delete action;
}

void KnobOption::queueFade(float duration, const glm::vec4& colour, int ease)
{
    if (!m_renderer)
        return;
    // Without a renderer nothing is built, so every fade of such an option does nothing.
    append(eased(new Actions::Fade(m_renderer->handle, duration, colour), ease));
}

void KnobOption::queueMove(const glm::vec2& to)
{
    if (!owner)
        return;
    // Without a renderer only the move is queued; with one, the move and a fade to highlighted run
    // side by side.
    auto* move = new Actions::EaseOut(new Actions::MoveNodeTo(owner, 0.25f, to), 1.0f);
    if (!m_renderer) {
        append(move);
        return;
    }
    // Both parts last 0.25 s and ease out; the trailing nullptr ends the Parallel's list.
    append(new Actions::Parallel(
        move, new Actions::EaseOut(new Actions::Fade(m_renderer->handle, 0.25f, kHighlighted), 1.0f), nullptr));
}

void KnobOption::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    if (enabled) {
        // The flag is set before onDeHighlighted so that its enabled check passes and the fade to
        // resting grey is queued.
        m_enabled = true;
        onDeHighlighted(nullptr);
    } else {
        onDisable(nullptr);
    }
}

void KnobOption::onHighlighted(void*)
{
    if (m_enabled)
        queueFade(0.25f, kHighlighted, EASE_IN_OUT);
}

void KnobOption::onDeHighlighted(void*)
{
    if (m_enabled)
        queueFade(0.25f, kResting, EASE_IN_OUT);
}

void KnobOption::onSelected(void*)
{
    if (m_enabled)
        queueFade(0.25f, kHighlighted, EASE_OUT);
}

void KnobOption::onDeSelected(void*)
{
    if (m_enabled)
        queueFade(0.25f, kResting, EASE_OUT);
}

void KnobOption::fadeIn(void*)
{
    // Clearing the handle marks the delayed task as spent, so deInit does not try to stop it.
    m_fadeInTask = TaskManager::invalidHandle;
    if (m_enabled)
        queueFade(0.3f, kResting, EASE_IN_OUT);
}

void KnobOption::moveToCenter(void*)
{
    if (m_enabled)
        queueMove(glm::vec2(0.0f));
}

void KnobOption::moveBack(void*)
{
    if (m_enabled)
        queueMove(homePosition);
}

void KnobOption::onDisable(void*)
{
    // queueFade does not check the flag, so this last fade is queued even on an option that is
    // already disabled, and only then is the flag cleared.
    queueFade(0.1f, kDisabled, EASE_IN_OUT);
    m_enabled = false;
}

void KnobOption::fadeOut(void*)
{
    queueFade(0.1f, kFadedOut, EASE_IN_OUT);
    m_enabled = false;
}

} // namespace VRN

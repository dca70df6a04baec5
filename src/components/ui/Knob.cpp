/*
 * Steers a radial menu pointer: each frame the player's left stick, or the D-pad when the stick
 * rests, turns the knob's node toward the pointed angle at a capped rate and highlights the
 * nearest of the KnobOption components found under the parent. The select button picks that option
 * and plays scale and fade actions, and the back button undoes a pick that stays. setLocked blocks
 * input until a delayed finished event on the owner's path clears it, and every action started is
 * tracked so deInit can remove it.
 */
#include "components/ui/Knob.h"

#include "components/actions/NodeActions.h"
#include "components/actions/SpriteActions.h"
#include "components/rendering/RenderBase2D.h"
#include "components/ui/KnobOption.h"
#include "componentsystem/ComponentRows.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/CoreActions.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "components/ui/KnobEvents.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VRN {

VRN_REGISTER_COMPONENT(Knob, Component, UPDATE_128)

Knob::Settings::Settings()
    : pressedEvent(FixedSymbolize(KnobEvents::pressed))
    , releasedEvent(FixedSymbolize(KnobEvents::released))
    , selectedEvent(FixedSymbolize(KnobEvents::selected))
    , unselectedEvent(FixedSymbolize(KnobEvents::unselected))
{
}

void Knob::describe(ComponentRows<Knob>& rows)
{
    rows.settings<&Knob::m_settings>()
        .bind<&Settings::pressedEvent>(PropertyType::symbol, "pressedEvent")
        .bind<&Settings::releasedEvent>(PropertyType::symbol, "releasedEvent")
        .bind<&Settings::selectedEvent>(PropertyType::symbol, "selectedEvent")
        .bind<&Settings::unselectedEvent>(PropertyType::symbol, "unselectedEvent")
        .bind<&Settings::playerID>(PropertyType::i32, "playerID")
        .bind<&Settings::notches>(PropertyType::u32, "notches")
        .bind<&Settings::padding>(PropertyType::f32, "padding")
        .bind<&Settings::closeOnSelected>(PropertyType::boolType, "closeOnSelected")
        .bind<&Settings::selectionStays>(PropertyType::boolType, "selectionStays");
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// The stick length needed to steer; the D-pad is used only when the stick is at or below this, and
// it has its own smaller threshold.
constexpr float kStickThreshold = 0.5f;
constexpr float kDPadThreshold = 0.2f;

// Interned once in staticInitialise; the ring and the label are looked up among the parent's
// children by these symbols.
const char* ringName = nullptr;
const char* labelName = nullptr;

// The difference moved into [-pi, pi], from fmodf with the sign of the
// dividend.
float wrapped(float difference)
{
    // Example: 5.0 becomes about -1.28, and -7.0 becomes about -0.72 from fmod alone.
    float d = std::fmod(difference, kTwoPi);
    if (d > kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    return d;
}

float notchAngle(int32_t notch, uint32_t count)
{
    // Notch angles fall from 2pi in equal steps: with 4 notches, notch 1 is 3pi/2 and notch 2 is
    // pi, and notch 0's 2pi equals 0 once wrapped.
    return kTwoPi - static_cast<float>(notch) * kTwoPi / static_cast<float>(count);
}

// Node events are scoped by the node's path: widgets whose nodes share a
// name (every menu's "knob") must not hear each other.
void send(KnobOption* option, const char* event, Knob* knob)
{
    if (option->owner)
        Singleton<EventManager>::instance()->emitEvent(option->owner->pathName(), event, knob);
}

void sendOwn(const Knob* knob, const char* event, Knob* payload)
{
    if (knob->owner && event)
        Singleton<EventManager>::instance()->emitEvent(knob->owner->pathName(), event, payload);
}

} // namespace

void Knob::staticInitialise()
{
    ringName = FixedSymbolize("ring");
    labelName = FixedSymbolize("label");
}

void Knob::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    // Each definition application clears the selection and the lock; the input signals are
    // connected only once, tracked by m_connected, which deInit resets.
    case INIT_DEF_APPLIED:
        m_locked = false;
        m_selected = false;
        selectedNotch = -1;
        currentNotch = -1;
        if (!m_connected) {
            InputEvents::OnGamepadButtonPressed.connectMethod<Knob, &Knob::onGamepadButtonPressed>(this);
            InputEvents::OnGamepadButtonReleased.connectMethod<Knob, &Knob::onGamepadButtonReleased>(this);
            m_connected = true;
        }
        break;
    case INIT_TREE_BUILT: {
        if (!owner)
            break;
        // The knob's own renderer is the pointer art; it starts hidden and fadeIn shows it.
        m_renderer = owner->getComponentThatImplements<RenderBase2D>();
        if (m_renderer)
            m_renderer->setVisible(false);
        Node* parent = parentNode();
        m_ring = parent ? parent->getChildBySymbol(ringName, false) : nullptr;
        m_options.clear();
        if (parent) {
            std::vector<Component*> found;
            // KnobOption components under the parent are found by type id, and their count
            // overwrites the notches setting from the definition.
            parent->getComponentsOfChildrenThatImplement(&found, static_cast<unsigned>(KnobOption::_info.id), true,
                                                         false);
            for (Component* component : found)
                m_options.push_back(static_cast<KnobOption*>(component));
        }
        m_settings.notches = static_cast<uint32_t>(m_options.size());
        EventManager* events = Singleton<EventManager>::instance();
        // The path is final once the tree is built.
        events->disconnectReceiver(this);
        // The finished event ends the lock set by setLocked; fadeIn can also be triggered by an
        // event sent from elsewhere.
        events->registerEvent(owner->pathName(), KnobEvents::finished)->connectMethod<Knob, &Knob::onFinishedAction>(this);
        events->registerEvent(owner->pathName(), KnobEvents::fadeIn)->connectMethod<Knob, &Knob::fadeIn>(this);
        break;
    }
    default:
        break;
    }
}

void Knob::deInit()
{
    Component::deInit();
    InputEvents::OnGamepadButtonPressed.disconnect(this);
    InputEvents::OnGamepadButtonReleased.disconnect(this);
    m_connected = false;
    if (Singleton<EventManager>::exists())
        Singleton<EventManager>::instance()->disconnectReceiver(this);
    // The actions started here act on the widget's nodes: none outlives the
    // knob.
    if (Singleton<ActionManager>::exists()) {
        ActionManager* actions = Singleton<ActionManager>::instance();
        for (const ActionHandle& handle : m_actions)
            actions->removeAction(handle);
    }
    m_actions.clear();
    m_options.clear();
    m_renderer = nullptr;
    m_ring = nullptr;
}

void Knob::setActive(bool active)
{
    // Not before the tree is built: a record applied at load has neither
    // renderer, ring nor options yet.
    if (active && !this->active() && state != FREE && initStage >= INIT_TREE_BUILT)
        fadeIn();
    Component::setActive(active);
}

Node* Knob::parentNode() const
{
    return owner ? owner->parent() : nullptr;
}

Node* Knob::label() const
{
    Node* parent = parentNode();
    return parent ? parent->getChildBySymbol(labelName, false) : nullptr;
}

KnobOption* Knob::optionOfNotch(int32_t notch) const
{
    for (KnobOption* option : m_options)
        if (option->id() == notch)
            return option;
    return nullptr;
}

void Knob::run(Actions::ActionBase* action)
{
    ActionManager* actions = Singleton<ActionManager>::instance();
    // Handles of finished actions are pruned before each new one, so the list holds only the
    // actions the manager still runs plus the new one.
    std::erase_if(m_actions, [actions](const ActionHandle& handle) { return !actions->contains(handle); });
    actions->runAction(action);
    m_actions.emplace_back(action);
}

// ---- Steering ------------------------------------------------------------------

void Knob::update(UpdateStage)
{
    InputManager* input = Singleton<InputManager>::instance();
    // The slot's own pad: the stick and pad are read by slot, the buttons
    // arrive with the pad's input number.
    const auto slot = static_cast<unsigned>(m_settings.playerID);
    // With no pad for the slot, currentNotch takes the playerID value and steering stops for this
    // frame.
    gamepad = m_settings.playerID >= 0 ? input->slotInputID(slot) : InputManager::kNoPad;
    if (gamepad == InputManager::kNoPad) {
        currentNotch = m_settings.playerID;
        return;
    }
    if (m_locked || m_selected || !owner)
        return;

    glm::vec2 v = input->gamepadStickL(slot);
    float threshold = kStickThreshold;
    // The D-pad replaces the stick only when the stick is at or below 0.5 and the D-pad reaches
    // 0.2; the rest test below then uses 0.2.
    if (glm::length(v) <= kStickThreshold) {
        const glm::vec2 d = input->gamepadDPad(slot);
        if (glm::length(d) >= kDPadThreshold) {
            v = d;
            threshold = kDPadThreshold;
        }
    }
    const float rotation = owner->rotation();
    // The angle is measured from straight up: stick (0,1) gives 0, (1,0) gives -pi/2 and (-1,0)
    // gives pi/2.
    float target = -std::atan2(v.x, v.y);
    if (glm::length(v) < threshold) {
        // At rest the knob holds its notch; without notches it holds still.
        if (m_settings.notches == 0)
            target = rotation;
        else if (currentNotch != -1)
            target = notchAngle(currentNotch, m_settings.notches);
    }
    // Highlighting follows the target, not the current rotation, so the option changes as soon as
    // the stick points elsewhere.
    getClosestNotch(target);

    // The wrapped difference is clamped to the turn rate times the frame time, so the knob turns
    // the shorter way and never overshoots within one frame.
    const float limit = kMaxTurnRate * static_cast<float>(GameClock::get()->frameTime());
    const float turn = std::clamp(wrapped(target - rotation), -limit, limit);
    owner->setRotation(rotation + turn);
    owner->setDirty();
    owner->setBoundingBoxDirty(true, true);
}

void Knob::getClosestNotch(float angle)
{
    // 999 exceeds any wrapped distance, which is at most pi, so the first notch always wins the
    // first comparison.
    float best = 999.0f;
    int32_t index = 0;
    for (uint32_t i = 0; i < m_settings.notches; ++i) {
        const float d = std::fabs(wrapped(notchAngle(static_cast<int32_t>(i), m_settings.notches) - angle));
        if (d < best)
            index = static_cast<int32_t>(i);
        best = std::min(best, d);
    }
    if (index != currentNotch) {
        for (KnobOption* option : m_options)
            send(option, option->id() == index ? KnobEvents::optionHighlighted : KnobEvents::optionDeHighlighted, this);
    }
    currentNotch = index;
}

// ---- Buttons -------------------------------------------------------------------

void Knob::onGamepadButtonPressed(unsigned pad, Joy::Button button)
{
    // Buttons from other pads are ignored, as is any button before a notch is set (currentNotch
    // -1).
    if (pad != gamepad || currentNotch < 0)
        return;
    if (button == kSelectButton) {
        if (m_locked || m_selected)
            return;
        for (const KnobOption* option : m_options)
            if (option->id() == currentNotch && !option->enabled())
                return;
        animateKnobSelection();
        selectNotch();
        // With closeOnSelected the other options fade and the knob closes, and unless
        // selectionStays the whole parent fades too; otherwise each option learns whether it is
        // the one picked.
        if (m_settings.closeOnSelected) {
            for (KnobOption* option : m_options)
                if (option->id() != currentNotch)
                    send(option, KnobEvents::optionFadeOut, this);
            if (!m_settings.selectionStays)
                fadeAllOut();
            fadeOut();
        } else {
            for (KnobOption* option : m_options)
                send(option, option->id() == currentNotch ? KnobEvents::optionSelected : KnobEvents::optionDeSelected, this);
        }
        sendOwn(this, m_settings.pressedEvent, this);
        // Input stays blocked for half a second, until the delayed finished event arrives.
        setLocked(0.5f);
    } else if (button == kBackButton) {
        // The back step does not look at the lock: it may follow a pick at
        // once.
        if (m_selected && !m_settings.closeOnSelected && m_settings.selectionStays)
            onBack();
    }
}

void Knob::onBack()
{
    // Undoing a pick: the pointer fades back to white, the ring and knob node return to the scales
    // saved in animateKnobSelection, and options are enabled again.
    if (m_renderer)
        run(new Actions::EaseOut(new Actions::Fade(m_renderer->handle, 0.25f, glm::vec4(1.0f)), 1.0f));
    for (KnobOption* option : m_options) {
        if (m_ring)
            run(new Actions::EaseInOut(new Actions::ScaleNodeTo(m_ring, 0.4f, m_ringScale), 1.0f));
        if (owner)
            run(new Actions::EaseInOut(new Actions::ScaleNodeTo(owner, 0.4f, m_nodeScale), 1.0f));
        option->setEnabled(true);
        send(option, option->id() == currentNotch ? KnobEvents::optionMoveBack : KnobEvents::optionDeHighlighted, this);
    }
    if (Node* caption = label())
        run(new Actions::EaseInOut(new Actions::MoveNodeTo(caption, 0.5f, glm::vec2(0.0f)), 1.0f));
    if (m_renderer)
        m_renderer->setVisible(true);
    unselectNotch();
    setLocked(0.5f);
}

void Knob::onGamepadButtonReleased(unsigned, Joy::Button button)
{
    // The release is reported for any pad, without the lock or notch checks the press makes.
    if (button == kSelectButton)
        sendOwn(this, m_settings.releasedEvent, this);
}

void Knob::onFinishedAction(void*)
{
    m_locked = false;
}

bool Knob::canSelect() const
{
    if (m_locked || m_selected)
        return false;
    return std::none_of(m_options.begin(), m_options.end(), [this](const KnobOption* option) {
        return option->id() == currentNotch && !option->enabled();
    });
}

void Knob::selectNotch()
{
    if (m_selected)
        return;
    selectedNotch = currentNotch;
    m_selected = true;
    sendOwn(this, m_settings.selectedEvent, this);
}

void Knob::unselectNotch()
{
    if (!m_selected)
        return;
    selectedNotch = -1;
    m_selected = false;
    sendOwn(this, m_settings.unselectedEvent, this);
}

void Knob::setLocked(float seconds)
{
    // A lock already running is not extended: a second call before finished arrives keeps the
    // first delay, whether it is shorter or longer.
    if (m_locked || !owner)
        return;
    m_locked = true;
    // The lock ends when the EventManager delivers finished on the owner's path after the given
    // seconds, which reaches onFinishedAction.
    Singleton<EventManager>::instance()->emitEventIn(owner->pathName(), KnobEvents::finished, nullptr, seconds);
}

// ---- Animation -----------------------------------------------------------------

void Knob::animateKnobSelection()
{
    for (KnobOption* option : m_options) {
        // The loop stops at the first disabled option under the pointer; any options before it
        // have already been told to fade out.
        if (option->id() == currentNotch && !option->enabled())
            return;
        if (option->id() != currentNotch) {
            send(option, KnobEvents::optionFadeOut, this);
            continue;
        }
        send(option, KnobEvents::optionMoveToCenter, this);
        const RenderBase2D* art = option->renderer();
        const RenderBase2D* ringArt = m_ring ? m_ring->getComponentThatImplements<RenderBase2D>() : nullptr;
        // Scaling needs both arts and a ring width; without them the option still moves to the
        // centre but nothing scales.
        if (!art || !ringArt || ringArt->size().x == 0.0f)
            continue;
        const float m = std::max(art->size().x, art->size().y);
        m_ringScale = m_ring->scale();
        if (owner)
            m_nodeScale = owner->scale();
        // This scale makes the ring span twice the option's larger side: art 64x32 and ring width
        // 256 give s = 0.5 for both ring and node.
        const float s = 2.0f * m / ringArt->size().x;
        auto* ringScaling = new Actions::EaseInOut(new Actions::ScaleNodeTo(m_ring, 0.4f, glm::vec2(s, s)), 1.0f);
        run(ringScaling);
        m_pickScaling[0] = ActionHandle(ringScaling);
        if (owner) {
            auto* nodeScaling = new Actions::EaseInOut(new Actions::ScaleNodeTo(owner, 0.4f, glm::vec2(s, s)), 1.0f);
            run(nodeScaling);
            m_pickScaling[1] = ActionHandle(nodeScaling);
        }
    }
    if (m_renderer)
        m_renderer->setVisible(false);
}

void Knob::fadeIn(void*)
{
    Node* parent = parentNode();
    // Half the parent's box size is the target scale of the ring and the pointer; with no parent,
    // both scale to zero.
    glm::vec2 half(0.0f);
    if (parent) {
        const Node::Box& box = parent->boundingBox();
        half = glm::vec2(box.width(), box.height()) * 0.5f;
    }
    layoutOptions();
    Actions::ActionBase* ringScale =
        m_ring ? new Actions::EaseIn(new Actions::ScaleNodeTo(m_ring, 1.0f, half), 1.0f) : nullptr;
    Actions::ActionBase* pointerSize =
        m_renderer ? new Actions::EaseIn(new Actions::Scale(m_renderer->handle, 1.0f, half), 1.0f) : nullptr;
    if (ringScale && pointerSize)
        run(new Actions::Parallel(ringScale, pointerSize, nullptr));
    else if (ringScale || pointerSize)
        run(ringScale ? ringScale : pointerSize);
    if (m_renderer)
        m_renderer->setVisible(true);
    if (Node* caption = label())
        run(new Actions::EaseInOut(new Actions::MoveNodeTo(caption, 0.2f, glm::vec2(0.0f)), 1.0f));
    setLocked(1.0f);
}

void Knob::layoutOptions()
{
    Node* parent = parentNode();
    if (!parent || m_settings.notches == 0)
        return;
    // Options sit on a circle inside the parent's box, whose radius is half its height less the
    // option's height and the padding.
    const float parentHeight = parent->boundingBox().height();
    const float step = 360.0f / static_cast<float>(m_settings.notches);
    for (KnobOption* option : m_options) {
        Node* node = option->owner;
        if (!node)
            continue;
        // These are notchAngle's angles in degrees: a 200-high parent, a 20-high option and
        // padding 0 give r = 80, so with 4 notches option 1 lands at (80, 0).
        const float theta = (360.0f - static_cast<float>(option->id()) * step) * 0.017453292f;
        const float r = parentHeight / 2.0f - node->boundingBox().height() - m_settings.padding;
        option->homePosition = glm::vec2(-r * std::sin(theta), r * std::cos(theta));
        run(new Actions::EaseInOut(new Actions::MoveNodeTo(node, 1.0f, option->homePosition), 1.0f));
    }
}

void Knob::fadeOut(void*)
{
    ActionManager* actions = Singleton<ActionManager>::instance();
    // Cancelling the pick scalings first keeps them from fighting the ring shrink below; the
    // handles are reset afterwards.
    for (ActionHandle& handle : m_pickScaling) {
        actions->removeAction(handle);
        handle = ActionHandle();
    }
    if (m_ring)
        run(new Actions::EaseIn(new Actions::ScaleNodeTo(m_ring, 0.3f, glm::vec2(0.0f)), 1.0f));
    if (Node* caption = label())
        run(new Actions::EaseInOut(new Actions::FadeOutNode(caption, 0.2f), 1.0f));
    if (m_renderer)
        m_renderer->setVisible(false);
    setLocked(1.0f);
}

void Knob::fadeAllOut(void*)
{
    Node* parent = parentNode();
    if (!parent)
        return;
    // The parent waits 0.4 s, then its colour eases to white with zero alpha over 0.4 s.
    run(new Actions::Sequence(new Actions::Delay(0.4f),
                              new Actions::EaseIn(new Actions::FadeNodeTo(parent, 0.4f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)),
                                                  1.0f),
                              nullptr));
}

} // namespace VRN

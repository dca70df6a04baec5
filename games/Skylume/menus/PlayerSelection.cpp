/*
 * Runs the bird choice on the player screen through knob events. connect binds each slot's knob
 * node, sets the knob's player ID to its slot index, and listens for the knob's selected and
 * unselected events and for detectPlayers. Detection unlocks the choice once enough gamepads are
 * attached and shows one knob per pad. A pick or withdrawal updates the per-slot arrays and greys
 * or frees that bird on the other knobs. Once every attached pad's slot has chosen and the mode's
 * minimum is met, the participants go into the session, the knobs fade and the owner is told.
 */
#include "menus/PlayerSelection.h"

#include "audio/SoundManager.h"
#include "audio/actions/SoundActions.h"
#include "components/actions/NodeActions.h"
#include "components/rendering/LocalizedLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "components/ui/Knob.h"
#include "components/ui/KnobEvents.h"
#include "components/ui/KnobOption.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "menus/MenuEvents.h"
#include "session/SessionManager.h"
#include "input/InputManager.h"
#include "resources/LocalizedString.h"

#include <cstdio>
#include <string>
#include <vector>

namespace VarnelGames {

namespace {

VRN::Node* selectionNode(const char* name)
{
    return VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
}

VRN::Node* knobChild(VRN::Node* knobNode)
{
    return knobNode ? knobNode->getChildBySymbol(VRN::FixedSymbolize("knob"), false) : nullptr;
}

void optionsBelow(VRN::Node* knobNode, std::vector<VRN::Component*>& out)
{
    // Cleared first so one vector can serve each slot in turn. It collects the KnobOption
    // components of all children below the knob node.
    out.clear();
    if (knobNode)
        knobNode->getComponentsOfChildrenThatImplement(&out, static_cast<unsigned>(VRN::KnobOption::_info.id), true,
                                                       true);
}

} // namespace

PlayerSelection::PlayerSelection(Owner& owner)
    : m_owner(owner)
{
}

PlayerSelection::~PlayerSelection()
{
    disconnect();
}

void PlayerSelection::reset(bool ruridurMode)
{
    // Starts locked; only onDetectPlayers unlocks, once enough pads are attached. knobNodes are
    // only forgotten here: connect fills them and dropKnobs destroys them.
    locked = true;
    finished = false;
    helpShown = false;
    for (uint32_t slot = 0; slot < slotCount; ++slot) {
        selected[slot] = confirmed[slot] = chosenAtUpdate[slot] = false;
        characters[slot] = -1;
        knobNodes[slot] = nullptr;
    }
    firstSlot = ruridurMode ? 1u : 0u;
    // Zeroed so the first reminder after a reset always writes its text, since at least one pad is
    // missing whenever it is shown.
    m_shownMissing = m_shownPlayers = 0;
}

void PlayerSelection::knobName(uint32_t slot, char* out, unsigned size) const
{
    // With firstSlot 1, slot 1 gives "player1Knob" and slot 4 gives "player4Knob". Callers pass
    // slots from firstSlot up.
    std::snprintf(out, size, "player%uKnob", slot - firstSlot + 1);
}

void PlayerSelection::connect()
{
    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot) {
        char name[32];
        knobName(slot, name, sizeof name);
        VRN::Node* node = selectionNode(name);
        knobNodes[slot] = node;
        if (!node)
            continue;
        node->setActive(false);
        // The knob is the node's child "knob" and answers in its scope.
        const std::string knobScope = std::string(node->pathName()) + ".knob";
        events->registerEvent(knobScope.c_str(), VRN::KnobEvents::selected)
            ->connectMethod<PlayerSelection, &PlayerSelection::onCharacterSelected>(this);
        events->registerEvent(knobScope.c_str(), VRN::KnobEvents::unselected)
            ->connectMethod<PlayerSelection, &PlayerSelection::onCharacterUnselected>(this);
        // The player ID is the slot index, not the knob's number, so the knob events map straight
        // back to slots. In the Ruridur mode, "player2Knob" is slot 2.
        if (VRN::Knob* knob = knobOf(slot))
            knob->setPlayerID(static_cast<int32_t>(slot));
    }
    events->registerEvent(MenuEvents::detectPlayers)->connectMethod<PlayerSelection, &PlayerSelection::onDetectPlayers>(this);
}

void PlayerSelection::disconnect()
{
    // Checks exists() first, so the call made by the destructor does nothing when there is no
    // event manager.
    if (VRN::Singleton<VRN::EventManager>::exists())
        VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
}

VRN::Knob* PlayerSelection::knobOf(uint32_t slot) const
{
    VRN::Node* child = slot < slotCount ? knobChild(knobNodes[slot]) : nullptr;
    return child ? child->getComponent<VRN::Knob>() : nullptr;
}

void PlayerSelection::onCharacterSelected(void* data)
{
    const auto* knob = static_cast<const VRN::Knob*>(data);
    // Ignores knobs with no player ID or no selected notch. The notch index is passed on as the
    // character.
    if (knob && knob->settings().playerID >= 0 && knob->selectedNotch >= 0)
        selectCharacter(static_cast<uint32_t>(knob->settings().playerID), static_cast<uint32_t>(knob->selectedNotch));
}

void PlayerSelection::onCharacterUnselected(void* data)
{
    const auto* knob = static_cast<const VRN::Knob*>(data);
    if (knob && knob->settings().playerID >= 0)
        unselectCharacter(static_cast<uint32_t>(knob->settings().playerID));
}

bool PlayerSelection::isCharacterSelected(uint32_t character) const
{
    for (uint32_t slot = 0; slot < slotCount; ++slot)
        if (selected[slot] && characters[slot] == static_cast<int32_t>(character))
            return true;
    return false;
}

bool PlayerSelection::selectCharacter(uint32_t slot, uint32_t character)
{
    // Refused while locked (too few pads, or already finished) or for a slot out of range.
    if (locked || slot >= slotCount)
        return false;
    // A slot that already holds a bird keeps it. A repeated pick only replays the sound and
    // rechecks completion.
    if (!selected[slot]) {
        // A bird held by another slot is refused: the "NA" sound plays and the knob drops its
        // notch, so the player picks again.
        if (isCharacterSelected(character)) {
            m_owner.playMenuSound("NA", slot);
            if (VRN::Knob* knob = knobOf(slot))
                knob->unselectNotch();
            return false;
        }
        characters[slot] = static_cast<int32_t>(character);
        selected[slot] = confirmed[slot] = true;
        // Greys that bird on every other knob; the holder's own knob keeps it enabled.
        setCharacterEnabled(character, false);
    }
    m_owner.playMenuSound("select", slot);
    deactivateSelectedPlayers();
    if (allCharactersSelected())
        onAllCharactersSelected();
    return true;
}

bool PlayerSelection::unselectCharacter(uint32_t slot)
{
    if (locked || slot >= slotCount)
        return false;
    if (selected[slot]) {
        selected[slot] = confirmed[slot] = false;
        // Frees the bird on the other knobs before characters is cleared, because
        // setCharacterEnabled needs its number.
        setCharacterEnabled(static_cast<uint32_t>(characters[slot]), true);
        characters[slot] = -1;
        if (VRN::Knob* knob = knobOf(slot))
            knob->unselectNotch();
    }
    // Runs even when the slot held nothing, so the options are refreshed and the sound still
    // answers the press.
    deactivateSelectedPlayers();
    m_owner.playMenuSound("select", slot);
    return true;
}

void PlayerSelection::setCharacterEnabled(uint32_t character, bool enabled)
{
    std::vector<VRN::Component*> options;
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot) {
        // Skips missing knobs and the knob whose slot holds this bird, so the holder's own option
        // stays as it is.
        if (!knobNodes[slot] || characters[slot] == static_cast<int32_t>(character))
            continue;
        optionsBelow(knobNodes[slot], options);
        for (VRN::Component* component : options) {
            auto* option = static_cast<VRN::KnobOption*>(component);
            if (option->id() == static_cast<int32_t>(character))
                option->setEnabled(enabled);
        }
    }
}

void PlayerSelection::deactivateSelectedPlayers()
{
    std::vector<VRN::Component*> options;
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot) {
        // Only unconfirmed knobs are refreshed. Each of their options is enabled exactly when no
        // slot from firstSlot up holds its bird.
        if (!knobNodes[slot] || confirmed[slot])
            continue;
        optionsBelow(knobNodes[slot], options);
        for (VRN::Component* component : options) {
            auto* option = static_cast<VRN::KnobOption*>(component);
            bool held = false;
            for (uint32_t other = firstSlot; other < slotCount; ++other)
                held = held || characters[other] == option->id();
            option->setEnabled(!held);
        }
    }
}

uint32_t PlayerSelection::chosenCount() const
{
    uint32_t count = 0;
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot)
        count += selected[slot] ? 1u : 0u;
    return count;
}

bool PlayerSelection::allCharactersSelected() const
{
    // Five slots can choose at most: more pads than that never hold the
    // selection open.
    unsigned pads = VRN::Singleton<VRN::InputManager>::instance()->gamepadCount();
    if (pads > slotCount)
        pads = slotCount;
    // Slots below firstSlot count as chosen. In the Ruridur mode with 3 pads, firstSlot 1 plus 2
    // chosen makes 3, so the choice is complete. Seven pads are clamped to 5.
    return firstSlot + chosenCount() >= pads;
}

void PlayerSelection::onAllCharactersSelected()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    const uint32_t count = firstSlot + chosenCount();
    // Too few players leaves the choice open. The finished flag stops a second pick from writing
    // the session twice.
    if (count < session->minPlayers || finished)
        return;
    finished = locked = true;
    VRN::ActionManager* actions = VRN::Singleton<VRN::ActionManager>::instance();
    // Starts a lowpass cutoff fade on the sound as the screen closes.
    actions->runAction(new VRN::Actions::FadeLowpassCutoff(2.5f, 240.0f, 20000.0f));
    session->numPlayers = count;
    // Every place past the players chosen now is emptied: one left from an
    // earlier, larger match would seat its bird on a slot without a pad.
    for (uint32_t i = 0; i < SessionManager::characterCount; ++i) {
        // Slots below firstSlot take i - firstSlot + 5 in unsigned arithmetic, so in the Ruridur
        // mode place 0 gets 0 - 1 + 5 = 4. A chosen slot copies its bird, and an unset -1 becomes
        // 0.
        if (i >= count)
            session->participants[i] = SessionManager::none;
        else
            session->participants[i] =
                i < firstSlot ? i - firstSlot + 5 : static_cast<uint32_t>(characters[i] < 0 ? 0 : characters[i]);
    }
    // Each knob fades first; each knob node then fades out over 0.5 s after a 1 s delay.
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot)
        if (VRN::Knob* knob = knobOf(slot))
            knob->fadeOut(this);
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot)
        if (knobNodes[slot])
            actions->runSequence(new VRN::Actions::Delay(1.0f), new VRN::Actions::FadeOutNode(knobNodes[slot], 0.5f),
                                 nullptr);
    // The owner is told last, once the session already holds the participants.
    m_owner.onSelectionComplete();
}

void PlayerSelection::onDetectPlayers(void*)
{
    // After completion, detection changes nothing.
    if (finished)
        return;
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    const unsigned pads = VRN::Singleton<VRN::InputManager>::instance()->gamepadCount();
    VRN::Node* reminder = selectionNode("connectGamepadsReminder");
    // Below the mode's minimum, the reminder names the shortfall and the choice stays locked. For
    // example, minPlayers 2 with 1 pad shows one gamepad missing.
    if (pads < session->minPlayers) {
        if (reminder) {
            reminder->setActive(true);
            showMissingPads(reminder, session->minPlayers - pads, session->minPlayers);
        }
        locked = true;
    } else {
        if (reminder)
            reminder->setActive(false);
        locked = false;
        // This call may repeat on each detection; PlayerMenu guards against repeats with
        // helpShown.
        m_owner.onPlayersDetected();
    }
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot) {
        VRN::Node* node = knobNodes[slot];
        if (!node)
            continue;
        // A knob shows when its slot index is below the pad count. With 3 pads and firstSlot 0,
        // slots 0 to 2 show; with firstSlot 1, only slots 1 and 2 show.
        if (slot < pads && !node->active())
            node->setActive(true);
        else if (slot >= pads && node->active())
            node->setActive(false);
    }
    // Refreshes the greyed birds on knobs that have just appeared.
    deactivateSelectedPlayers();
}

void PlayerSelection::showMissingPads(VRN::Node* reminder, unsigned missing, unsigned players)
{
    // Returns early when the shown numbers match. Without a label the numbers are not stored, so
    // the next call tries again.
    if (missing == m_shownMissing && players == m_shownPlayers)
        return;
    auto* label = reminder->getComponentThatImplements<VRN::LocalizedLabel>();
    if (!label)
        return;
    m_shownMissing = missing;
    m_shownPlayers = players;
    // The keyboard is one pad of its own; nothing else tells a player with
    // one keyboard why the knobs stay locked, nor how to leave.
    std::string text = missing == 1 ? VRN::LocalizedString("Waiting for 1 more gamepad: a match needs %u players", players)
                                    : VRN::LocalizedString("Waiting for %u more gamepads: a match needs %u players",
                                                           missing, players);
    text += '\n';
    text += VRN::LocalizedString("The keyboard plays one; each other player needs a gamepad");
    text += '\n';
    text += VRN::LocalizedString("Back: Escape (Circle)");
    label->setText(std::move(text));
}

bool PlayerSelection::leadsBack(unsigned gamepad) const
{
    if (finished)
        return false;
    VRN::InputManager* input = VRN::Singleton<VRN::InputManager>::instance();
    // Finds the slot whose input ID is this gamepad. Back goes through only if that slot held no
    // bird at the last update; a pad with no knob always goes back.
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot)
        if (knobNodes[slot] && input->slotInputID(slot) == gamepad)
            return !chosenAtUpdate[slot];
    return true;
}

void PlayerSelection::rememberChoices()
{
    for (uint32_t slot = 0; slot < slotCount; ++slot)
        chosenAtUpdate[slot] = selected[slot];
}

void PlayerSelection::colourKnobs()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot) {
        const VRN::Knob* knob = knobOf(slot);
        // A notch is a bird only up to the fifth: others colour nothing.
        if (!knob || knob->currentNotch < 0 || knob->currentNotch >= static_cast<int32_t>(slotCount))
            continue;
        // The highlighted notch indexes the session's stats; the four floats of its colour become
        // the blend colour.
        const float* c = session->stats[knob->currentNotch].colour;
        const glm::vec4 colour(c[0], c[1], c[2], c[3]);
        if (VRN::Node* ring = knobNodes[slot]->getChildBySymbol(VRN::FixedSymbolize("ring"), false))
            if (auto* art = ring->getComponentThatImplements<VRN::RenderBase2D>())
                art->setBlendColor(colour);
        if (auto* art = knobChild(knobNodes[slot])->getComponentThatImplements<VRN::RenderBase2D>())
            art->setBlendColor(colour);
    }
}

void PlayerSelection::hideKnobs()
{
    // Only deactivates the nodes; the nodes and their picks remain until dropKnobs.
    for (uint32_t slot = firstSlot; slot < slotCount; ++slot)
        if (knobNodes[slot])
            knobNodes[slot]->setActive(false);
}

void PlayerSelection::dropKnobs()
{
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    // Runs over every slot from 0 and nulls each entry, so knobOf is left no pointer to a
    // destroyed node.
    for (uint32_t slot = 0; slot < slotCount; ++slot) {
        if (knobNodes[slot])
            nodes->destroy(knobNodes[slot], true);
        knobNodes[slot] = nullptr;
    }
}

} // namespace VarnelGames

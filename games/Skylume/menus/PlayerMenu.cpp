/*
 * Drives the player screen as a menu state. onEnter sets the session's seating and minimum players
 * from the chosen mode, resets the PlayerSelection, builds or reuses one knob node per slot that
 * takes part, and then connects the selection to those nodes. The selection calls back through the
 * Owner methods: detection starts the help panel cycle, and completion fades the panels and emits
 * loadNextLevel. Each update records the choices and tints the knobs. Leaving before the choice is
 * finished removes the knobs, the help cycle and the panels.
 */
#include "menus/PlayerMenu.h"

#include "components/actions/NodeActions.h"
#include "components/actions/SpriteActions.h"
#include "components/geometry/Snap.h"
#include "components/rendering/LocalizedLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "menus/MenuEvents.h"
#include "resources/LocalizedString.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"

namespace VarnelGames {

namespace {

// Where each slot's knob stands (fractions of the screen); the fifth takes
// the third's place.
const glm::vec2 snapDirections[PlayerSelection::slotCount] = {
    {0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.75f, 0.25f}};

// Returns the handle of the RenderBase2D that the panel registers under the symbol of page, such
// as "panel1". It returns an empty handle when the panel or that component is missing.
VRN::PoolHandle pageOf(VRN::Node* panel, const char* page)
{
    VRN::Component* component = panel ? panel->getComponentThatImplements(
                                            static_cast<unsigned>(VRN::RenderBase2D::_info.id), VRN::FixedSymbolize(page))
                                      : nullptr;
    return component ? component->handle : VRN::PoolHandle{};
}

} // namespace

PlayerMenu::PlayerMenu()
    : MenuState("playerMenu")
{
}

void PlayerMenu::onEnter()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    // The chosen mode seats the players and says how many it needs; the
    // road to the mode menu leaves the last choice as it was.
    if (session->mode == SessionManager::Match && session->match) {
        session->ruridurMode = session->match->petrifierSeatedFirst();
        session->minPlayers = session->match->minPlayers();
    } else if (session->mode != SessionManager::ToMultiplayerMenu) {
        session->ruridurMode = false;
        session->minPlayers = 1;
    }
    VRN::State::onEnter();
    // Order matters here. Old connections go before reset clears knobNodes and sets firstSlot.
    // createWidgets builds the node names from firstSlot. connect looks the knobs up by those
    // names, so it must come last.
    selection.disconnect();
    selection.reset(session->ruridurMode);
    createWidgets();
    selection.connect();
}

void PlayerMenu::createWidgets()
{
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    // Starts at firstSlot, so in the Ruridur mode slot 0 gets no knob. A node left from an earlier
    // visit is reused; otherwise one is made from the template.
    for (uint32_t slot = selection.firstSlot; slot < PlayerSelection::slotCount; ++slot) {
        char name[32];
        selection.knobName(slot, name, sizeof name);
        VRN::Node* node = nodes->getNamedNode(name);
        if (!node)
            node = nodes->createFromTemplate("playerSelectKnob", name, nullptr);
        if (!node)
            continue;
        if (auto* snap = node->getComponent<VRN::Snap>()) {
            snap->setDirection(snapDirections[slot]);
            snap->snap();
        }
        if (VRN::Node* label = node->getChildBySymbol(VRN::FixedSymbolize("label"), false)) {
            if (auto* text = label->getComponentThatImplements<VRN::LocalizedLabel>()) {
                // Numbered from the first slot that takes part: with firstSlot 1, slot 1 reads
                // "Player 1" and slot 4 reads "Player 4".
                const int player = static_cast<int>(slot - selection.firstSlot + 1);
                text->setText(VRN::LocalizedString("Player %d", player));
            }
        }
    }
}

void PlayerMenu::showHelpPanel()
{
    // Detection can report players more than once. The flag, cleared by reset, starts the cycle
    // only once per visit.
    if (selection.helpShown)
        return;
    selection.helpShown = true;
    VRN::Node* panels[2] = {VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode("helppanel1"),
                            VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode("helppanel2")};
    using namespace VRN::Actions;
    auto both = [&](const char* page, float alpha) -> FiniteTimeAction* {
        // Seeded with a zero delay so the parallel has a child even when neither panel exists.
        auto* together = new Parallel(new Delay(0.0f), nullptr);
        for (VRN::Node* panel : panels)
            if (panel)
                together->append(new FadeAlpha(pageOf(panel, page), 0.1f, alpha));
        return together;
    };
    for (VRN::Node* panel : panels)
        if (panel)
            panel->setActive(true);
    // One loop lasts 18.6 seconds: page 0 out, page 1 in, hold 6 s, swap to page 2, hold, back to
    // page 0, hold. Each of the six fades takes 0.1 s.
    auto* cycle = new Sequence(both("panel0", 0.0f), both("panel1", 1.0f), new Delay(6.0f), both("panel1", 0.0f),
                               both("panel2", 1.0f), new Delay(6.0f), both("panel2", 0.0f), both("panel0", 1.0f),
                               new Delay(6.0f), nullptr);
    // The handle is kept so clearScreen can stop the endless repeat.
    m_helpCycle = VRN::ActionHandle(VRN::Singleton<VRN::ActionManager>::instance()->runAction(new RepeatForever(cycle)));
}

void PlayerMenu::onSelectionComplete()
{
    using namespace VRN::Actions;
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    auto* panels = new Parallel(new Delay(0.0f), nullptr);
    for (const char* name : {"helppanel1", "helppanel2"})
        if (VRN::Node* panel = nodes->getNamedNode(name))
            panels->append(new FadeOutNode(panel, 0.1f));
    VRN::Singleton<VRN::ActionManager>::instance()->runAction(panels);
    // The knobs were already faded by the selection; this state goes out as the event's data.
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent(MenuEvents::loadNextLevel, this);
}

void PlayerMenu::update()
{
    VRN::State::update();
    // Copies selected into chosenAtUpdate each frame; leadsBack reads that snapshot.
    selection.rememberChoices();
    selection.colourKnobs();
}

void PlayerMenu::onExit()
{
    selection.hideKnobs();
    // A finished selection has already sent loadNextLevel and started its own fades, so only an
    // unfinished exit, such as going back, tears the screen down.
    if (!selection.finished)
        clearScreen();
    VRN::State::onExit();
}

void PlayerMenu::clearScreen()
{
    // Detection would show the knobs again over the screen gone back to.
    selection.disconnect();
    // Picks stay on a knob until it withdraws them: the next visit starts
    // with knobs made anew.
    selection.dropKnobs();
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    VRN::ActionManager* actions = VRN::Singleton<VRN::ActionManager>::instance();
    // Removes the cycle only while the action manager still holds it. The handle is then forgotten
    // so the next visit starts without one.
    if (m_helpCycle && actions->contains(m_helpCycle))
        actions->removeAction(m_helpCycle);
    m_helpCycle = VRN::ActionHandle();
    for (const char* name : {"connectGamepadsReminder", "helppanel1", "helppanel2"})
        if (VRN::Node* node = nodes->getNamedNode(name))
            node->setActive(false);
}

} // namespace VarnelGames

#include "menus/MainMenu.h"

#include "components/ui/Knob.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "session/SessionManager.h"
#include "platform/Logger.h"

namespace VarnelGames {

namespace {

void resetSession()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->isMultiplayer = false;
    session->maxPlayers = 1;
    session->mode = SessionManager::Menus;
}

int32_t selectedNotch(void* data)
{
    const auto* knob = static_cast<const VRN::Knob*>(data);
    return knob ? knob->selectedNotch : -1;
}

void chooseMode(uint32_t mode, void* screen)
{
    VRN::Singleton<SessionManager>::instance()->mode = mode;
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent("loadNextLevel", screen);
}

VRN::Knob* knobOf(VRN::Node* node)
{
    VRN::Node* child = node ? node->getChildBySymbol(VRN::FixedSymbolize("knob"), false) : nullptr;
    return child ? child->getComponent<VRN::Knob>() : nullptr;
}

// A new knob node from the template in place of the old one; null, the old
// one kept (logged), without that template.
VRN::Node* replaceKnobNode(VRN::Node* old, const char* name, const char* templateName)
{
    if (!VRN::Singleton<VRN::TemplateManager>::instance()->getNodeTemplate(templateName)) {
        VRN_LOG(Warning, "MainMenu: no node template \"%s\" to make \"%s\" anew; the old knob stays", templateName,
                name);
        return nullptr;
    }
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    nodes->destroy(old, true);
    return nodes->createFromTemplate(templateName, name, nullptr);
}

// The knob node of a screen, ready to turn. A knob that closed on its pick
// stays picked and faded out, so a screen the player comes back to gets a
// new one.
VRN::Node* knobNodeToShow(const char* name, const char* templateName)
{
    VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
    if (!node)
        return VRN::Singleton<VRN::NodeManager>::instance()->createFromTemplate(templateName, name, nullptr);
    const VRN::Knob* knob = knobOf(node);
    if (knob && knob->selected())
        if (VRN::Node* fresh = replaceKnobNode(node, name, templateName))
            return fresh;
    return node;
}

// Hides the screen's knob. One left by the back button, without a pick,
// would still take a select press while hidden (a knob hears its pad in any
// state), so it is made anew. A picked one is left to the next visit, as
// the pick runs inside its own press.
void putKnobAway(const char* name, const char* templateName)
{
    VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
    if (!node)
        return;
    node->setActive(false);
    const VRN::Knob* knob = knobOf(node);
    if (!knob || knob->selected())
        return;
    // Made hidden: a knob no update has pointed yet takes no press.
    if (VRN::Node* fresh = replaceKnobNode(node, name, templateName))
        fresh->setActive(false);
}

} // namespace

// ---- Campaign or multiplayer ------------------------------------------------------

MainMenu::MainMenu()
    : MenuState("mainMenu")
{
}

void MainMenu::onEnter()
{
    resetSession();
    VRN::Singleton<VRN::EventManager>::instance()
        ->registerEvent("mainMenuKnob.knob.selected")
        ->connectMethod<MainMenu, &MainMenu::onModeSelected>(this);
    createWidgets();
}

void MainMenu::createWidgets()
{
    // A level without the knob shows no menu.
    if (!VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode("mainMenuKnob"))
        return;
    if (VRN::Node* node = knobNodeToShow("mainMenuKnob", "mainMenuKnob"))
        node->setActive(true);
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent("mainMenuKnob.knob", "fadeIn", this);
}

uint32_t MainMenu::modeOfNotch(int32_t notch)
{
    return notch == 1 ? SessionManager::ToMultiplayerMenu : SessionManager::Campaign;
}

void MainMenu::onModeSelected(void* knob)
{
    chooseMode(modeOfNotch(selectedNotch(knob)), this);
}

void MainMenu::onExit()
{
    putKnobAway("mainMenuKnob", "mainMenuKnob");
    MenuState::onExit();
}

void MainMenu::update()
{
    MenuState::update();
}

// ---- The multiplayer mode ----------------------------------------------------------

MultiplayerModeMenu::MultiplayerModeMenu()
    : MenuState("multiplayerModeMenu")
{
}

void MultiplayerModeMenu::onEnter()
{
    resetSession();
    VRN::Singleton<VRN::EventManager>::instance()
        ->registerEvent("multiplayerModeMenuKnob.knob.selected")
        ->connectMethod<MultiplayerModeMenu, &MultiplayerModeMenu::onModeSelected>(this);
    createWidgets();
}

void MultiplayerModeMenu::createWidgets()
{
    VRN::Node* node = knobNodeToShow("multiplayerModeMenuKnob", "multiplayerModeKnob");
    if (!node)
        return;
    node->setActive(true);
    VRN::Singleton<VRN::EventManager>::instance()->emitEvent("multiplayerModeMenuKnob.knob", "fadeIn", this);
}

uint32_t MultiplayerModeMenu::modeOfNotch(int32_t notch)
{
    if (notch == 0)
        return SessionManager::Domination;
    if (notch == 2)
        return SessionManager::King;
    return SessionManager::Tag;
}

void MultiplayerModeMenu::onModeSelected(void* knob)
{
    chooseMode(modeOfNotch(selectedNotch(knob)), this);
}

void MultiplayerModeMenu::onExit()
{
    putKnobAway("multiplayerModeMenuKnob", "multiplayerModeKnob");
    MenuState::onExit();
}

void MultiplayerModeMenu::update()
{
    MenuState::update();
}

} // namespace VarnelGames

#include "menus/MainMenu.h"

#include "components/ui/Knob.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "frame/SessionManager.h"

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

void setKnobNodeActive(const char* name, bool active)
{
    if (VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name))
        node->setActive(active);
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
    setKnobNodeActive("mainMenuKnob", true);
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
    setKnobNodeActive("mainMenuKnob", false);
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
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    VRN::Node* node = nodes->getNamedNode("multiplayerModeMenuKnob");
    if (!node)
        node = nodes->createFromTemplate("multiplayerModeKnob", "multiplayerModeMenuKnob", nullptr);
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
    setKnobNodeActive("multiplayerModeMenuKnob", false);
    MenuState::onExit();
}

void MultiplayerModeMenu::update()
{
    MenuState::update();
}

} // namespace VarnelGames

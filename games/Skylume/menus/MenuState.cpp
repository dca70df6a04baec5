/*
 * Base of the front-end menu states. It shows a pop-up built from the "PopUp" template, optionally
 * hidden by a timer, and plays sounds named by menu and player. Leaving a state hides the pop-up
 * and stops the voice. The hide timer is tracked by m_hideTask together with m_hasHideTask, so
 * only one is pending and the destructor can cancel it. The destructor also disconnects the state
 * from the EventManager while that singleton exists.
 */
#include "menus/MenuState.h"

#include "audio/SoundManager.h"
#include "components/rendering/Bezel.h"
#include "components/rendering/LocalizedLabel.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <cstdio>
#include <string>

namespace VarnelGames {

MenuState::MenuState(const char* stateName)
    : VRN::State(stateName)
{
}

MenuState::~MenuState()
{
    voice.stop();
    killHideTask();
    if (VRN::Singleton<VRN::EventManager>::exists())
        VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
}

void MenuState::onEnter() {}

void MenuState::onExit()
{
    hidePopUp();
    voice.stop();
    VRN::State::onExit();
}

void MenuState::update()
{
    VRN::State::update();
}

void MenuState::showPopUp(const char* text, float duration)
{
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    // Each call creates a fresh node named "PopUp"; hidePopUp later finds and destroys it by that
    // name.
    VRN::Node* popUp = nodes->createFromTemplate("PopUp", "PopUp", nullptr);
    if (!popUp) {
        VRN_LOG(Warning, "MenuState: no node template \"PopUp\"; the text \"%s\" is not shown", text ? text : "");
        return;
    }
    if (auto* label = popUp->getComponentThatImplements<VRN::LocalizedLabel>())
        label->setText(text ? text : "");
    popUp->setActive(true);
    if (auto* bezel = popUp->getComponentThatImplements<VRN::Bezel>())
        bezel->setDirty();
    // A zero or negative duration leaves the pop-up up until hidePopUp runs, at the latest on
    // exit. A positive one replaces any earlier timer, so only the newest one hides it.
    if (duration > 0.0f) {
        killHideTask();
        m_hideTask = (new VRN::Task0(this, &MenuState::hidePopUp))->handle();
        m_hasHideTask = true;
        VRN::Singleton<VRN::TaskManager>::instance()->addTask(duration, m_hideTask, true, false);
    }
}

void MenuState::hidePopUp()
{
    VRN::NodeManager* nodes = VRN::Singleton<VRN::NodeManager>::instance();
    if (VRN::Node* popUp = nodes->getNamedNode("PopUp"))
        nodes->destroy(popUp, true);
}

void MenuState::playMenuSound(const char* name, unsigned player)
{
    // Cut at 19 characters, as the name's buffer holds 20 bytes.
    char soundName[20];
    // For example, name "select" and player 2 give "menu_select_2"; a longer result is cut off.
    std::snprintf(soundName, sizeof soundName, "menu_%s_%u", name ? name : "", player);
    VRN::SoundManager* sounds = VRN::Singleton<VRN::SoundManager>::instance();
    const char* symbol = VRN::FindSymbol(soundName);
    VRN::Sound* sound = symbol ? sounds->getIfLoaded(symbol) : nullptr;
    if (!sound) {
        const std::string who = std::string("menu state \"") + (this->name ? this->name : "") + "\"";
        // When the sound is not already loaded, it is requested under the symbol or the raw name,
        // with this state named as the asker.
        sound = sounds->getFor(VRN::ResourceAsker::named(who.c_str(), nullptr), symbol ? symbol : soundName);
    }
    if (sound)
        sound->play(nullptr, false);
}

void MenuState::killHideTask()
{
    // Without a recorded timer or a TaskManager there is nothing to cancel; the flag is cleared
    // only after a cancel attempt.
    if (!m_hasHideTask || !VRN::Singleton<VRN::TaskManager>::exists())
        return;
    VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
    if (tasks->isValid(m_hideTask))
        tasks->cancel(m_hideTask, true);
    m_hasHideTask = false;
}

} // namespace VarnelGames

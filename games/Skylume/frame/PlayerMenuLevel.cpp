/*
 * Runs a player menu level for the Ruridur mode. On entry it puts the session into Ruridur with at
 * least two players, registers five gamepads, reconnects the player selection and emits
 * "detectPlayers" once a second while the loading screen fades from black. Each frame the
 * selection remembers choices and colours its knobs. When everyone has chosen, the waiting label
 * fades out, the loading label fades in, and a task loads a random "Ruridur" level 2.5 s later.
 * Exit, a new completion and destruction each cancel a pending load through the handle and flag
 * pair.
 */
#include "frame/PlayerMenuLevel.h"

#include "audio/SoundManager.h"
#include "components/actions/NodeActions.h"
#include "components/rendering/RenderBase2D.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionBase.h"
#include "core/actions/ActionManager.h"
#include "core/actions/CoreActions.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "frame/SessionManager.h"
#include "input/InputManager.h"
#include "platform/Logger.h"

#include <cstdio>

namespace VarnelGames {

namespace {

class SendDetectPlayers : public VRN::Actions::Oneshot {
public:
    // Sent with no payload; the repeating sequence started in onEnter fires it once a second.
    void trigger() override { VRN::Singleton<VRN::EventManager>::instance()->emitEvent("detectPlayers", nullptr); }
};

// Logs a warning when the node is absent, so callers can skip that part instead of using null.
VRN::Node* menuLevelNode(const char* name)
{
    VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
    if (!node)
        VRN_LOG(Warning, "PlayerMenuLevel: the level has no node \"%s\"; its part is left out", name);
    return node;
}

} // namespace

PlayerMenuLevel::PlayerMenuLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
    group = VRN::FixedSymbolize("Menu");
}

PlayerMenuLevel::~PlayerMenuLevel()
{
    // The TaskManager singleton may already be gone at teardown, so its existence is checked
    // before the handle is validated and cancelled.
    if (m_hasLoadTask && VRN::Singleton<VRN::TaskManager>::exists()
        && VRN::Singleton<VRN::TaskManager>::instance()->isValid(m_loadTask))
        VRN::Singleton<VRN::TaskManager>::instance()->cancel(m_loadTask, true);
}

void PlayerMenuLevel::onEnter()
{
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    // The session's mode is set before the base entry runs.
    session->mode = SessionManager::Ruridur;
    session->minPlayers = 2;
    session->ruridurMode = true;
    VRN::LevelState::onEnter();
    VRN::Singleton<VRN::InputManager>::instance()->registerGamepads(5);
    // Disconnecting before reconnecting keeps a re-entered menu from leaving the selection
    // connected twice.
    selection.disconnect();
    selection.reset(true);
    selection.connect();

    using namespace VRN::Actions;
    VRN::ActionManager* actions = VRN::Singleton<VRN::ActionManager>::instance();
    // Runs until onExit's killAll; each pass emits "detectPlayers" and then waits 1 s.
    actions->runAction(new RepeatForever(new Sequence(new SendDetectPlayers(), new Delay(1.0f), nullptr)));
    if (VRN::Node* screen = menuLevelNode("loadingScreen")) {
        // The screen art starts opaque black and then fades to transparent over 0.5 s.
        if (auto* art = screen->getComponentThatImplements<VRN::RenderBase2D>())
            art->setBlendColor(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        actions->runAction(new FadeNodeTo(screen, 0.5f, glm::vec4(0.0f)));
    }
}

void PlayerMenuLevel::onSelectionComplete()
{
    using namespace VRN::Actions;
    VRN::ActionManager* actions = VRN::Singleton<VRN::ActionManager>::instance();
    // Timing: the waiting label fades out from 1.0 to 1.5 s, the loading label fades in from 1.5
    // to 2.0 s, and the level loads at 2.5 s.
    if (VRN::Node* waiting = menuLevelNode("waitingForPlayers"))
        actions->runAction(new Sequence(new Delay(1.0f), new FadeOutNode(waiting, 0.5f), nullptr));
    if (VRN::Node* label = menuLevelNode("loadingLabel"))
        actions->runAction(new Sequence(new Delay(1.5f), new FadeInNode(label, 0.5f), nullptr));
    VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
    // A repeated completion replaces the pending load instead of queuing a second one.
    if (m_hasLoadTask && tasks->isValid(m_loadTask))
        tasks->cancel(m_loadTask, true);
    m_loadTask = (new VRN::Task0(this, &PlayerMenuLevel::loadRuridurLevel))->handle();
    m_hasLoadTask = true;
    tasks->addTask(2.5f, m_loadTask, true, false);
}

void PlayerMenuLevel::loadRuridurLevel()
{
    // Cleared first, because the task has already run and its handle must not be cancelled later.
    m_hasLoadTask = false;
    VRN::Singleton<VRN::GameStateManager>::instance()->loadRandomLevel("Ruridur", true);
}

void PlayerMenuLevel::playMenuSound(const char* name, unsigned player)
{
    char soundName[20];
    // Output is cut at 19 characters. A null name gives "menu__" plus the player, and name "move"
    // with player 2 gives "menu_move_2".
    std::snprintf(soundName, sizeof soundName, "menu_%s_%u", name ? name : "", player);
    // A sound that is not found is skipped without a message.
    if (VRN::Sound* sound = VRN::Singleton<VRN::SoundManager>::instance()->get(VRN::FindSymbol(soundName)))
        sound->play(nullptr, false);
}

void PlayerMenuLevel::update()
{
    // Calls the base State's update directly rather than going through LevelState.
    VRN::State::update();
    selection.rememberChoices();
    selection.colourKnobs();
}

void PlayerMenuLevel::onExit()
{
    selection.disconnect();
    VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
    if (m_hasLoadTask && tasks->isValid(m_loadTask))
        tasks->cancel(m_loadTask, true);
    m_hasLoadTask = false;
    // This also stops the endless detection sequence and any fades still running.
    VRN::Singleton<VRN::ActionManager>::instance()->killAll();
    VRN::LevelState::onExit();
}

} // namespace VarnelGames

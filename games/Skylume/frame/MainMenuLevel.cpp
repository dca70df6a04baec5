/*
 * Runs the front end as a level. Entry resets the session to single-player menus, builds a
 * separate menu state machine, starts the music, the scripted intro flight and a repeating
 * player-detection ping, and schedules the revision pop-up. Pad presses drive the menu machine:
 * start from the title and back through the screens. The loadNextLevel event either moves between
 * menu screens or begins the loading animation, whose last step runs a task that loads the chosen
 * group or level. onExit tears down every connection, action and task made on entry, and update
 * must tick the menu machine besides the base state.
 */
#include "frame/MainMenuLevel.h"

#include "audio/SoundManager.h"
#include "audio/actions/SoundActions.h"
#include "components/actions/NodeActions.h"
#include "components/actions/SpriteActions.h"
#include "components/rendering/LocalizedLabel.h"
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
#include "frame/FrameEvents.h"
#include "menus/MenuEvents.h"
#include "session/MatchMode.h"
#include "session/SessionManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "graphics/actions/CameraActions.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "menus/MainMenu.h"
#include "menus/MenuState.h"
#include "menus/PlayerMenu.h"
#include "platform/Logger.h"

namespace VarnelGames {

namespace {

// Sends a global (unscoped) event when the sequence reaches it.
class SendGlobalEvent : public VRN::Actions::Oneshot {
public:
    // Only the name pointer is stored, so the text must outlive the action; the FrameEvents and
    // MenuEvents constants are static arrays and do.
    SendGlobalEvent(const char* name, void* data)
        : m_name(name)
        , m_data(data)
    {
    }
    // Emits the stored name with the stored data when the sequence reaches this step: the level
    // passes itself for endOfIntro and nullptr for detectPlayers.
    void trigger() override { VRN::Singleton<VRN::EventManager>::instance()->emitEvent(m_name, m_data); }

private:
    const char* m_name;
    void* m_data;
};

// Wraps an action in an ease-in-out of rate 2; the front end uses it for most of its camera and
// logo motions.
VRN::Actions::ActionBase* eased(VRN::Actions::ActionBase* action)
{
    return new VRN::Actions::EaseInOut(action, 2.0f);
}

// Looks a node up without logging anything, for nodes whose absence is handled quietly, such as
// "mainMenuKnob" or the logos in startPressed.
VRN::Node* namedNode(const char* name)
{
    return VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode(name);
}

// The asserted lookups of the level's data: a missing node is logged and
// its steps left out.
VRN::Node* levelNode(const char* name)
{
    VRN::Node* node = namedNode(name);
    if (!node)
        VRN_LOG(Warning, "MainMenuLevel: the level has no node \"%s\"; its part of the front end is left out", name);
    return node;
}

// May return null, so every caller checks the camera before using it.
VRN::Camera2D* defaultCamera()
{
    return VRN::Singleton<VRN::RenderManager>::instance()->defaultCam();
}

// Snaps the default camera to a place and zoom, and does nothing without one; the callers use it
// to put the view where the intro flight ends (origin, zoom 0.6) whenever the intro is cut short.
void placeCamera(const glm::vec2& position, float zoom)
{
    if (VRN::Camera2D* camera = defaultCamera()) {
        camera->setPosition(position);
        camera->setZoom(zoom, true);
    }
}

// The title logo's resting place, shared by the intro flight, the skip on start and the loading
// animation, so all three leave the logo at the same spot.
const glm::vec2 logoRest(0.0f, 60.0f);

} // namespace

MainMenuLevel::MainMenuLevel(const std::vector<const char*>& environments)
    : VRN::LevelState(environments)
{
    group = VRN::FixedSymbolize("Menu");
}

// Repeats part of onExit's cleanup, so a level destroyed while entered leaves no music playing and
// no pad connection.
MainMenuLevel::~MainMenuLevel()
{
    music.stop();
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
}

void MainMenuLevel::onEnter()
{
    // The session is reset before the base onEnter runs: single player, one player at most, menu
    // mode and no match rules.
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->isMultiplayer = false;
    session->maxPlayers = 1;
    session->mode = SessionManager::Menus;
    session->match = nullptr;

    VRN::LevelState::onEnter();
    // Registers five pad slots, the same five that the start-combination check in
    // onGamepadButtonPressed scans.
    VRN::Singleton<VRN::InputManager>::instance()->registerGamepads(5);

    // The states are cleared first so a re-entry does not register them twice; connectingState is
    // the title, where the machine starts.
    m_menu.clearStates();
    m_menu.registerState(new PlayerMenu());
    m_menu.registerState(new MultiplayerModeMenu());
    m_menu.registerState(new MainMenu());
    m_menu.registerState(new MenuState("connectingState"));
    m_menu.registerState(new MenuState("loadingState"));
    m_menu.setDefaultState("connectingState");

    // The one voice of the music: the states start none, so it is heard
    // once and the loading fade turns all of it down.
    music.stop();
    // When no sound is found under that name there is simply no music, and the later volume fade
    // has nothing to turn down.
    if (VRN::Sound* sound = VRN::Singleton<VRN::SoundManager>::instance()->getFor(
            VRN::ResourceAsker::named("the main menu", "music"), VRN::FixedSymbolize("introMusic")))
        sound->play(&music, false);

    using namespace VRN::Actions;
    // Either logo may be missing. Each step that uses the first logo is replaced by a delay of the
    // same length, and the title's part of the flight is left out, so the timing of everything
    // else holds.
    VRN::Node* studio = levelNode("logoTarnwick");
    VRN::Node* title = levelNode("logoSkylume");
    // The intro starts high above the title, at y 600 and zoom 1.4, and flies down to the origin.
    placeCamera(glm::vec2(0.0f, 600.0f), 1.4f);
    if (VRN::Camera2D* second = VRN::Singleton<VRN::RenderManager>::instance()->getCamera("camera2"))
        second->setZoom(0.6f, true);

    VRN::Camera2D* camera = defaultCamera();
    // The flight lasts at least 20 s because of its delay. The camera glides to the origin over 20
    // s and zooms to 0.6 from 7 s to 15 s. The title moves to its rest and fades to its tint from
    // 10 s to 20 s.
    auto* flight = new Parallel(new Delay(20.0f), nullptr);
    if (camera) {
        flight->append(eased(new MoveCameraTo(camera, 20.0f, glm::vec2(0.0f), true)));
        flight->append(new Sequence(new Delay(7.0f), eased(new ZoomCameraTo(camera, 8.0f, 0.6f, true)), nullptr));
    }
    if (title)
        flight->append(new Sequence(new Delay(10.0f),
                                    new Parallel(eased(new MoveNodeTo(title, 10.0f, logoRest)),
                                                 eased(new FadeNodeTo(title, 10.0f, glm::vec4(1.0f, 1.0f, 0.73f, 0.7f))),
                                                 nullptr),
                                    nullptr));
    // Both logos start transparent. The first logo fades in over 3 s, and after a 1 s pause the 20
    // s flight runs. endOfIntro is then sent at about 24 s and opens the title through
    // onEndOfIntro.
    auto* intro = new Sequence(
        studio ? static_cast<ActionBase*>(new SetNodeColor(studio, 0.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)))
               : new Delay(0.0f),
        title ? static_cast<ActionBase*>(new SetNodeColor(title, 0.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)))
              : new Delay(0.0f),
        studio ? eased(new FadeNodeTo(studio, 3.0f, glm::vec4(1.0f))) : new Delay(3.0f), new Delay(1.0f), flight,
        new SendGlobalEvent(FrameEvents::endOfIntro, this), nullptr);
    // The intro is kept so that a start press, a load or showMenu can cut it short; every path
    // that ends it sets the pointer to null, so it is never removed twice.
    m_intro = VRN::Singleton<VRN::ActionManager>::instance()->runAction(intro);

    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    // Both event handlers are dropped together in onExit through disconnectReceiver.
    events->registerEvent(MenuEvents::loadNextLevel)->connectMethod<MainMenuLevel, &MainMenuLevel::onLoadNextLevel>(this);
    events->registerEvent(FrameEvents::endOfIntro)->connectMethod<MainMenuLevel, &MainMenuLevel::onEndOfIntro>(this);
    VRN::InputEvents::OnGamepadButtonPressed.connectMethod<MainMenuLevel, &MainMenuLevel::onGamepadButtonPressed>(this);
    VRN::InputEvents::OnGamepadButtonReleased.connectMethod<MainMenuLevel, &MainMenuLevel::onGamepadButtonReleased>(
        this);

    // detectPlayers is sent at the start of each 3 s cycle for as long as the level runs; only the
    // killAll in onExit stops it.
    m_detection = VRN::Singleton<VRN::ActionManager>::instance()->runAction(new RepeatForever(
        new Sequence(new SendGlobalEvent(MenuEvents::detectPlayers, nullptr), new Delay(3.0f), nullptr)));

    // A revision task left from an earlier entry is cancelled before a new one is made; the new
    // task is queued to run 0.1 s after entry and shows the pop-up on the title.
    killTask(m_revisionTask);
    m_revisionTask = (new VRN::Task0(this, &MainMenuLevel::showRevision))->handle();
    m_hasRevisionTask = true;
    VRN::Singleton<VRN::TaskManager>::instance()->addTask(0.1f, m_revisionTask, false, false);
}

void MainMenuLevel::update()
{
    VRN::State::update();
    // The menu states advance here, once per level frame, after the level's own update.
    m_menu.update();
}

void MainMenuLevel::onExit()
{
    // Nothing of the front end may answer once it is left: the pads' signals
    // outlive the level.
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
    VRN::InputEvents::OnGamepadButtonReleased.disconnect(this);
    // Drops the loadNextLevel and endOfIntro handlers that were connected on entry.
    VRN::Singleton<VRN::EventManager>::instance()->disconnectReceiver(this);
    // The menu states, the music, both tasks and every running action go before the base level
    // exits. The two action pointers are only set to null, because killAll has already ended those
    // actions.
    m_menu.clearStates();
    music.stop();
    killTask(m_revisionTask);
    killTask(m_loadTask);
    VRN::Singleton<VRN::ActionManager>::instance()->killAll();
    m_intro = nullptr;
    m_detection = nullptr;
    VRN::LevelState::onExit();
}

void MainMenuLevel::killTask(VRN::PoolHandle& task)
{
    // Picks the flag that belongs to the given handle; any handle other than m_revisionTask is
    // taken to be the load task.
    bool& has = &task == &m_revisionTask ? m_hasRevisionTask : m_hasLoadTask;
    // At shutdown the task manager may already be gone, so it is used only while it exists. The
    // flag is cleared either way, so a second call does nothing.
    if (has && VRN::Singleton<VRN::TaskManager>::exists()) {
        VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
        if (tasks->isValid(task))
            tasks->cancel(task, true);
    }
    has = false;
}

void MainMenuLevel::onEndOfIntro(void*)
{
    // The intro action has already ended by itself, so the pointer is only dropped, and showMenu
    // does not try to remove it.
    m_intro = nullptr;
    showMenu();
}

void MainMenuLevel::showMenu()
{
    // A running intro is cut here, which happens on the back path from the main menu.
    if (m_intro) {
        VRN::Singleton<VRN::ActionManager>::instance()->removeAction(m_intro);
        m_intro = nullptr;
    }
    placeCamera(glm::vec2(0.0f), 0.6f);
    // On the player screen the title prompt stays hidden.
    if (m_menu.isInState(VRN::FixedSymbolize("playerMenu")))
        return;
    VRN::Node* prompt = levelNode("labelPressStart");
    if (!prompt)
        return;
    prompt->setActive(true);
    // The prompt is activated, and its label is faded in only when it has a localized label.
    if (auto* label = prompt->getComponentThatImplements<VRN::LocalizedLabel>())
        VRN::Singleton<VRN::ActionManager>::instance()->runAction(
            eased(new VRN::Actions::FadeAlpha(label->handle, 0.5f, 1.0f)));
}

void MainMenuLevel::showRevision()
{
    // Nothing is shown when the session has no revision text; the 3 s pop-up is shown on the title
    // state.
    const char* text = VRN::Singleton<SessionManager>::instance()->revisionText;
    if (!text)
        return;
    if (auto* state = static_cast<MenuState*>(m_menu.getState(VRN::FixedSymbolize("connectingState"))))
        state->showPopUp(text, 3.0f);
}

void MainMenuLevel::onGamepadButtonPressed(unsigned gamepad, VRN::Joy::Button button)
{
    // Back is handled before anything else, on every screen and whether or not this is the first
    // start.
    if (button == VRN::Joy::Circle) {
        goBack(gamepad);
        return;
    }
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    // On the first start only, holding Cross, Select and Start together on any of the five pads
    // queues the revision pop-up again 1 s later. A press of any other button cannot complete the
    // combination, so it returns at once.
    if (session->firstStart) {
        if (button != VRN::Joy::Select && button != VRN::Joy::Start && button != VRN::Joy::Cross)
            return;
        VRN::InputManager* input = VRN::Singleton<VRN::InputManager>::instance();
        VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
        for (unsigned slot = 0; slot < 5; ++slot) {
            if (input->isGamepadButtonDown(slot, VRN::Joy::Cross) && input->isGamepadButtonDown(slot, VRN::Joy::Select)
                && input->isGamepadButtonDown(slot, VRN::Joy::Start)) {
                // The task is queued again only when it is valid and not already pending, so
                // holding the combination does not stack pop-ups.
                if (m_hasRevisionTask && tasks->isValid(m_revisionTask) && !tasks->isPending(m_revisionTask))
                    tasks->addTask(1.0f, m_revisionTask, false, false);
                break;
            }
        }
    }
    // Start acts on the title only (the back button needs the handler in
    // the menus, so it stays connected): once past it, a second press is
    // not seen.
    if (button != VRN::Joy::Start || !m_menu.isInState(VRN::FixedSymbolize("connectingState")))
        return;
    startPressed();
    if (VRN::Node* prompt = levelNode("labelPressStart"))
        VRN::Singleton<VRN::ActionManager>::instance()->runAction(eased(new VRN::Actions::FadeOutNode(prompt, 0.5f)));
}

void MainMenuLevel::startPressed()
{
    // A front end with the main menu's knob opens the menu on the title; one
    // without goes on to the campaign.
    if (!namedNode("mainMenuKnob")) {
        onLoadNextLevel(nullptr);
        return;
    }
    // With firstStart cleared, the revision combination is no longer checked.
    VRN::Singleton<SessionManager>::instance()->firstStart = false;
    if (m_intro) {
        VRN::Singleton<VRN::ActionManager>::instance()->removeAction(m_intro);
        m_intro = nullptr;
    }
    // The logos are put in their end-of-intro state at once, because the cut intro may have left
    // them mid-flight or transparent: the title at its rest with its tint, and the first logo
    // opaque.
    placeCamera(glm::vec2(0.0f), 0.6f);
    if (VRN::Node* title = namedNode("logoSkylume")) {
        title->setPosition(logoRest);
        title->setDirty();
        title->setBoundingBoxDirty(true, true);
        VRN::Singleton<VRN::ActionManager>::instance()->runAction(
            new VRN::Actions::SetNodeColor(title, 0.0f, glm::vec4(1.0f, 1.0f, 0.73f, 0.7f)));
    }
    if (VRN::Node* studio = namedNode("logoTarnwick"))
        VRN::Singleton<VRN::ActionManager>::instance()->runAction(
            new VRN::Actions::SetNodeColor(studio, 0.0f, glm::vec4(1.0f)));
    m_menu.changeState(VRN::FixedSymbolize("mainMenu"));
}

void MainMenuLevel::goBack(unsigned gamepad)
{
    // multiplayerModeMenu returns to mainMenu. playerMenu returns to the mode menu only when its
    // selection says this pad leads back. mainMenu returns to the title, and on the title back
    // does nothing.
    if (m_menu.isInState(VRN::FixedSymbolize("multiplayerModeMenu"))) {
        m_menu.changeState(VRN::FixedSymbolize("mainMenu"));
    } else if (m_menu.isInState(VRN::FixedSymbolize("playerMenu"))) {
        auto* players = static_cast<PlayerMenu*>(m_menu.getState(VRN::FixedSymbolize("playerMenu")));
        if (players && players->selection.leadsBack(gamepad))
            m_menu.changeState(VRN::FixedSymbolize("multiplayerModeMenu"));
    } else if (m_menu.isInState(VRN::FixedSymbolize("mainMenu"))) {
        // The title again, its prompt faded in; start opens the menu anew.
        m_menu.changeState(VRN::FixedSymbolize("connectingState"));
        showMenu();
    }
}

void MainMenuLevel::onGamepadButtonReleased(unsigned, VRN::Joy::Button button)
{
    if (button != VRN::Joy::Select && button != VRN::Joy::Cross)
        return;
    // Releasing Select or Cross breaks the combination, so a queued revision pop-up is cancelled.
    VRN::TaskManager* tasks = VRN::Singleton<VRN::TaskManager>::instance();
    if (m_hasRevisionTask && tasks->isValid(m_revisionTask))
        tasks->cancel(m_revisionTask, false);
}

void MainMenuLevel::onLoadNextLevel(void*)
{
    // Serves both the menus' loadNextLevel event and a start press without the knob. From the mode
    // menu it steps to the player menu, and with the session asking for the mode menu it steps
    // there; only in the remaining cases does it load.
    SessionManager* session = VRN::Singleton<SessionManager>::instance();
    session->firstStart = false;
    if (m_menu.isInState(VRN::FixedSymbolize("multiplayerModeMenu"))) {
        m_menu.changeState(VRN::FixedSymbolize("playerMenu"));
        return;
    }
    if (session->mode == SessionManager::ToMultiplayerMenu) {
        m_menu.changeState(VRN::FixedSymbolize("multiplayerModeMenu"));
        return;
    }
    // A match: a random arena of the chosen mode; anything else: the
    // campaign from its first level.
    if (session->mode == SessionManager::Match && session->match) {
        m_nextGroup = session->match->name();
        // A null level name is what tells loadNextLevel to pick a random level of the group.
        m_nextLevel = nullptr;
    } else {
        m_nextGroup = "Campaign";
        m_nextLevel = "sp_tut_pedestal";
    }
    // Any earlier load task is cancelled first, so a second request replaces it and the level
    // loads only once.
    killTask(m_loadTask);
    m_loadTask = (new VRN::Task0(this, &MainMenuLevel::loadNextLevel))->handle();
    m_hasLoadTask = true;

    m_menu.changeState(VRN::FixedSymbolize("loadingState"));

    using namespace VRN::Actions;
    VRN::ActionManager* actions = VRN::Singleton<VRN::ActionManager>::instance();
    VRN::Node* title = levelNode("logoSkylume");
    VRN::Node* white = levelNode("white");
    levelNode("loadingScreen");
    levelNode("loadingLabel");
    if (m_intro) {
        actions->removeAction(m_intro);
        m_intro = nullptr;
    }
    placeCamera(glm::vec2(0.0f), 0.6f);
    // Everything in this group runs together. The music fades to silence over 10 s and the title
    // fades out over 0.4 s. The camera zooms to 15 over 6 s while moving to y 40 over 3 s, and the
    // white node fades in from 1.5 s to 3 s.
    auto* together = new Parallel(new FadeSoundVolume(music, 10.0f, 0.0f), nullptr);
    if (title) {
        title->setPosition(logoRest);
        title->setDirty();
        title->setBoundingBoxDirty(true, true);
        together->append(eased(new FadeNodeTo(title, 0.4f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f))));
    }
    if (VRN::Camera2D* camera = defaultCamera()) {
        together->append(eased(new ZoomCameraTo(camera, 6.0f, 15.0f, true)));
        together->append(eased(new MoveCameraTo(camera, 3.0f, glm::vec2(0.0f, 40.0f), true)));
    }
    if (white)
        together->append(new Sequence(new Delay(1.5f), new FadeNodeTo(white, 1.5f, glm::vec4(1.0f)), nullptr));
    // The load task runs as the sequence's last step, once the group has finished. Its handle
    // stays with the level, so killTask in onExit can cancel it if the level is left first.
    actions->runAction(new Sequence(together, new Task(m_loadTask, false), nullptr));
}

void MainMenuLevel::loadNextLevel()
{
    // Loads the named level of m_nextGroup, or a random level of that group when no level was
    // named; with neither set, nothing is loaded.
    VRN::GameStateManager* states = VRN::Singleton<VRN::GameStateManager>::instance();
    if (m_nextLevel)
        states->loadLevel(m_nextGroup, m_nextLevel);
    else if (m_nextGroup)
        states->loadRandomLevel(m_nextGroup, true);
}

} // namespace VarnelGames

/*
 * Runs every multiplayer match level and hands each mode-specific decision to its ModeRules
 * object. The rules are called around entry and exit, once per frame, and for the win test, the
 * win, respawn times, the birds to keep in view, a bird leaving the world, a cancelled win and the
 * end panel. Entry seats pads when nobody chose, lists the round's birds, binds each character's
 * HUD block and connects sudden death, the loading fade and the pads. Each frame zooms the live
 * camera, tests for a winner and raises sudden death once the round time has passed. Exit clears
 * every cached node pointer.
 */
#include "frame/MatchLevel.h"

#include "bird/PlayableCharacter.h"
#include "fire/Candle.h"
#include "frame/FrameEvents.h"
#include "life/LifeEvents.h"
#include "session/SessionManager.h"
#include "life/IndicatePosition.h"

#include "Varnel.h"
#include "components/actions/NodeActions.h"
#include "components/actions/SpriteActions.h"
#include "components/rendering/BitmapFontLabel.h"
#include "components/rendering/RenderBase2D.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/CoreActions.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace VarnelGames {

namespace {

SessionManager* matchSession()
{
    return VRN::Singleton<SessionManager>::instance();
}

VRN::ActionManager* matchActions()
{
    return VRN::Singleton<VRN::ActionManager>::instance();
}

float matchTime()
{
    return VRN::GameClock::get()->currentTime();
}

void setMatchTimeScale(float scale)
{
    // The time scale changes only when the game clock is the engine itself; with any other clock,
    // a hint does not halt time.
    if (auto* engine = dynamic_cast<VRN::Varnel*>(VRN::GameClock::get()))
        engine->setTimeScale(scale);
}

VRN::Node* matchChild(VRN::Node* node, const char* name)
{
    // A name with no symbol gives null without searching; a null node does the same.
    const char* symbol = VRN::FindSymbol(name);
    return node && symbol ? node->getChildBySymbol(symbol, false) : nullptr;
}

VRN::SpriteRenderer* matchSprite(VRN::Node* node)
{
    return node ? node->getComponent<VRN::SpriteRenderer>() : nullptr;
}

// The sprite "backgroundSprite" of a block's part.
VRN::SpriteRenderer* backgroundOf(VRN::Node* part)
{
    const char* name = VRN::FindSymbol("backgroundSprite");
    // Looks the sprite up by its symbol "backgroundSprite"; a null part, or a name that was never
    // symbolized, gives null.
    return part && name ? static_cast<VRN::SpriteRenderer*>(
                              part->getComponentBySymbol(VRN::SpriteRenderer::_info.id, name, false))
                        : nullptr;
}

float boxHeight(VRN::Node* node)
{
    return node ? node->boundingBox().height() : 0.0f;
}

// Modes whose rules have shown on the hint panel in this run, by mode symbol.
std::vector<const char*>& hintedModes()
{
    // Static, so the list survives from level to level; forgetShownHints empties it. The mode
    // symbols are compared by pointer.
    static std::vector<const char*> modes;
    return modes;
}

// Set through skipHints and checked first in showHint, so no hint shows at all while it is true.
bool g_skipHints = false;

} // namespace

MatchLevel::MatchLevel(const std::vector<const char*>& environments, std::unique_ptr<ModeRules> rules)
    : SkylumeLevel(environments)
    , m_rules(std::move(rules))
{
    // The group is taken from the rules' name, so the rules must not be null; the group is also
    // the key of the shown-hint list.
    group = VRN::FixedSymbolize(m_rules->name());
}

MatchLevel::~MatchLevel()
{
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
}

void MatchLevel::forgetShownHints()
{
    hintedModes().clear();
}

void MatchLevel::skipHints(bool skip)
{
    g_skipHints = skip;
}

void MatchLevel::seatPadsWhenNobodyChose()
{
    SessionManager* session = matchSession();
    uint32_t seated = 0;
    // seated ends as one past the last player slot that holds a valid character, e.g. participants
    // {2, none, 0, none} give 3.
    for (uint32_t player = 0; player < SessionManager::characterCount; ++player)
        if (session->participants[player] < SessionManager::characterCount)
            seated = player + 1;
    if (seated > 0) {
        // Seats made without a count: the places up to the last one taken.
        if (session->numPlayers == 0)
            session->numPlayers = seated;
        return;
    }
    // Started by its index: one seat per attached pad, as the player menu
    // would have made them, the pads registered as the front end does.
    VRN::InputManager* input = VRN::Singleton<VRN::InputManager>::instance();
    // The min keeps the clamp's lower bound at or below its upper bound, which std::clamp
    // requires.
    const uint32_t fewest = std::min(m_rules->minPlayers(), SessionManager::characterCount);
    // The seat count is the pad count, kept between the rules' minimum and characterCount, e.g.
    // one pad with a minimum of two seats two players.
    const uint32_t seats = std::clamp(input->gamepadCount(), fewest, SessionManager::characterCount);
    const bool petrify = m_rules->petrifierSeatedFirst();
    for (uint32_t player = 0; player < SessionManager::characterCount; ++player) {
        uint32_t character = SessionManager::none;
        if (player < seats)
            character = petrify ? (player == 0 ? SessionManager::characterCount - 1 : player - 1) : player;
        session->participants[player] = character;
    }
    session->numPlayers = seats;
    input->registerGamepads(SessionManager::characterCount);
    VRN_LOG(Info, "MatchLevel: \"%s\" entered without participants; %u birds seated by player id",
            name ? name : "", seats);
}

void MatchLevel::onEnter()
{
    SessionManager* session = matchSession();
    // beforeEnter runs before the seating and the base entry, so the rules can adjust the session
    // first. petrifierSeatedFirst decides both ruridurMode and the seating order.
    m_rules->beforeEnter(*this);
    session->isMultiplayer = true;
    session->ruridurMode = m_rules->petrifierSeatedFirst();
    seatPadsWhenNobodyChose();
    // The seats are settled before the base onEnter, and the bird list is taken after it.
    SkylumeLevel::onEnter();
    barLength = 100.0f;
    hintShown = false;
    m_blockWarned = false;

    session->getPlayableCharacters(roundBirds);
    const std::size_t listed = roundBirds.size();
    // Participants without a bird come back as null and are removed here, so every later use of
    // roundBirds, in setUpBlocks and in the zoom, can dereference its entries.
    roundBirds.erase(std::remove(roundBirds.begin(), roundBirds.end(), nullptr), roundBirds.end());
    if (roundBirds.size() != listed)
        VRN_LOG(Warning, "MatchLevel: \"%s\" has no bird for %u of its %u participants; the round goes on "
                "without them", name ? name : "", static_cast<unsigned>(listed - roundBirds.size()),
                static_cast<unsigned>(listed));
    // hudContainer may be null; matchChild then gives null for every block, and no bars are bound.
    hudContainer = VRN::Node::find("HUDContainer");
    setUpBlocks();

    VRN::EventManager* events = VRN::Singleton<VRN::EventManager>::instance();
    // The event is resolved once so that update can emit it without a lookup. onSuddenDeath sets
    // suddenDeath, so update emits it only until it is first delivered.
    m_suddenDeathEvent = events->resolveEvent(LifeEvents::suddenDeath);
    events->registerEvent(LifeEvents::suddenDeath)->connectMethod<MatchLevel, &MatchLevel::onSuddenDeath>(this);
    winCountdown = VRN::ActionHandle();
    suddenDeath = false;
    events->registerEvent(FrameEvents::loadingFaded)->connectMethod<MatchLevel, &MatchLevel::onLevelEntered>(this);
    // The handler is disconnected first so a re-entry cannot connect it twice.
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
    VRN::InputEvents::OnGamepadButtonPressed
        .connectMethod<MatchLevel, &MatchLevel::onGamepadButtonPressed>(this);
    // The end panel stays hidden until showEndPanel.
    if (VRN::Node* panel = VRN::Node::find("endPanel"))
        panel->setActive(false);

    // The mode and the rules pointer are set last, so the rules' onEnter sees the level fully set
    // up.
    session->mode = SessionManager::Match;
    session->match = m_rules.get();
    modeTitle = m_rules->title();
    modeHelpText = m_rules->helpText();
    m_rules->onEnter(*this);
}

void MatchLevel::setUpBlocks()
{
    SessionManager* session = matchSession();
    // Every slot is reset first. Slots past the registered characters, or without a bird or a
    // block, stay null, and hasBlock reports them incomplete.
    for (uint32_t c = 0; c < blockCount; ++c)
        playerHUDs[c] = hudUpper[c] = hudUpperBack[c] = hudLower[c] = hudLowerBack[c] = nullptr;
    std::fill(std::begin(hudUpperSprite), std::end(hudUpperSprite), nullptr);
    std::fill(std::begin(hudLowerSprite), std::end(hudLowerSprite), nullptr);
    const uint32_t registered = std::min(session->registeredCharacters, blockCount);
    for (uint32_t c = 0; c < registered; ++c) {
        PlayableCharacter* bird = session->getPlayableCharacter(c);
        if (!bird) {
            VRN_LOG(Warning, "MatchLevel: \"%s\" has no bird of character id %u; its indicator and block "
                    "are left alone", name ? name : "", c);
            continue;
        }
        const glm::vec4 colour = bird->color();
        // The bird's colour goes onto the indicator's own sprite when it has one, otherwise onto
        // every sprite beneath it; the "outsideCountdown" label is tinted the same way.
        if (auto* indicate = bird->owner ? bird->owner->getComponent<IndicatePosition>() : nullptr)
            if (VRN::Node* indicator = indicate->indicator()) {
                if (VRN::SpriteRenderer* arrow = matchSprite(indicator))
                    arrow->setBlendColor(colour);
                else {
                    std::vector<VRN::Component*> sprites;
                    indicator->getComponentsOfChildren(&sprites, VRN::SpriteRenderer::_info.id, true, true);
                    for (VRN::Component* sprite : sprites)
                        static_cast<VRN::SpriteRenderer*>(sprite)->setBlendColor(colour);
                }
                const char* countdown = VRN::FindSymbol("outsideCountdown");
                if (VRN::Node* label = countdown ? indicator->getChildBySymbol(countdown, true) : nullptr)
                    if (auto* text = label->getComponentThatImplements<VRN::BitmapFontLabel>())
                        text->setBlendColor(colour);
            }

        char blockName[24];
        // Blocks are numbered from 1, so character id 0 uses "player1HUD"; 24 bytes hold the name
        // for any unsigned value, at most 20 characters with the terminator.
        std::snprintf(blockName, sizeof blockName, "player%uHUD", c + 1);
        VRN::Node* hud = matchChild(hudContainer, blockName);
        if (!hud)
            continue;
        // A block is shown, and moved to x 30, only when one of this round's birds has its
        // character id; the other blocks stay inactive but are still bound.
        hud->setActive(false);
        for (PlayableCharacter* each : roundBirds)
            if (each->characterID() == c) {
                hud->setPosition(glm::vec2(30.0f, hud->position().y));
                hud->setActive(true);
            }
        playerHUDs[c] = hud;
        hudUpper[c] = matchChild(hud, "upper");
        hudUpperBack[c] = matchChild(hud, "upperBack");
        hudLower[c] = matchChild(hud, "lower");
        hudLowerBack[c] = matchChild(hud, "lowerBack");
        hudUpperSprite[c] = backgroundOf(hudUpper[c]);
        hudLowerSprite[c] = backgroundOf(hudLower[c]);
        if (hudUpperSprite[c])
            hudUpperSprite[c]->setBlendColor(colour);
        if (hudLowerSprite[c])
            hudLowerSprite[c]->setBlendColor(colour / 1.3f);
        if (hudLowerBack[c]) {
            // The lower back is placed at barLength, 100, the full end of the bar; the King mode
            // moves the lower part from 0 toward it.
            hudLowerBack[c]->setPosition(glm::vec2(barLength, 0.0f));
            if (VRN::SpriteRenderer* sprite = backgroundOf(hudLowerBack[c]))
                sprite->setBlendColor(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        }
        if (VRN::SpriteRenderer* sprite = backgroundOf(hudUpperBack[c]))
            sprite->setBlendColor(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    }
}

bool MatchLevel::hasBlock(uint32_t c)
{
    // All seven parts must be bound, and any index at or past blockCount is incomplete. The
    // warning is logged once per entry, for the first incomplete block asked about, because
    // onEnter resets m_blockWarned.
    if (c < blockCount && playerHUDs[c] && hudUpper[c] && hudUpperBack[c] && hudLower[c] && hudLowerBack[c] &&
        hudUpperSprite[c] && hudLowerSprite[c])
        return true;
    if (!m_blockWarned)
        VRN_LOG(Warning, "MatchLevel: \"%s\" has no complete block \"player%uHUD\" in \"HUDContainer\"; "
                "that bird's bars are not shown", name ? name : "", c + 1);
    m_blockWarned = true;
    return false;
}

void MatchLevel::showHint()
{
    // Once the loading screen has faded: halted before, the panel would stay
    // behind the black.
    std::vector<const char*>& shown = hintedModes();
    // A mode's hint shows once per run. The group is recorded before the panel is looked up, so a
    // level without "hintPanel" also uses up the mode's one showing.
    if (g_skipHints || hintShown || std::find(shown.begin(), shown.end(), group) != shown.end())
        return;
    shown.push_back(group);
    VRN::Node* panel = VRN::Node::find("hintPanel");
    if (!panel)
        return;
    panel->setActive(true);
    // The panel's "title" child gets the mode title and its "helpText" child gets the help text; a
    // missing child or label is skipped.
    const char* parts[2][2] = {{"title", modeTitle.c_str()}, {"helpText", modeHelpText.c_str()}};
    for (const auto& [child, text] : parts)
        if (VRN::Node* node = matchChild(panel, child))
            if (auto* label = node->getComponentThatImplements<VRN::BitmapFontLabel>())
                label->setText(text);
    hintShown = true;
    // Time stays halted until Cross closes the panel in onGamepadButtonPressed or the level exits.
    setMatchTimeScale(0.0f);
}

void MatchLevel::update()
{
    SkylumeLevel::update();
    if (VRN::Camera2D* view = liveCamera())
        view->setZoomPercent(std::max(getSpeedZoom(view), getAreaZoom(view, roundBirds)));
    VRN::Node* winner = checkWinState();
    // checkWinState runs every frame, but onWin is called only while winnerNode is still unset.
    if (!winnerNode && winner)
        onWin(winner);
    if (!suddenDeath) {
        SessionManager* session = matchSession();
        // Sudden death falls due roundTime after the session's start: a start of 10 and a round of
        // 120 raise it on the first frame past 130.
        if (matchTime() > session->sessionStart + m_rules->roundTime())
            VRN::Singleton<VRN::EventManager>::instance()->emitEvent(m_suddenDeathEvent, this);
    }
    m_rules->step(*this);
}

VRN::Node* MatchLevel::checkWinState()
{
    return m_rules->checkWinState(*this);
}

void MatchLevel::onWin(VRN::Node* winner)
{
    SkylumeLevel::onWin(winner);
    m_rules->onWin(*this, winner);
}

float MatchLevel::respawnDuration(uint32_t characterId) const
{
    return m_rules->respawnDuration(*this, characterId);
}

float MatchLevel::respawnDurationMax(uint32_t characterId) const
{
    return m_rules->respawnDurationMax(*this, characterId);
}

float MatchLevel::respawnPercent(uint32_t characterId) const
{
    return m_rules->respawnPercent(*this, characterId);
}

float MatchLevel::getAreaZoom(VRN::Camera2D* view, const std::vector<PlayableCharacter*>& birds)
{
    // The rules pick which birds the area zoom must keep in view, for example to leave some out.
    return SkylumeLevel::getAreaZoom(view, m_rules->zoomBirds(birds));
}

void MatchLevel::leftTheWorld(PlayableCharacter* bird)
{
    m_rules->leftTheWorld(*this, bird);
}

VRN::Camera2D* MatchLevel::liveCamera()
{
    // The cameras can be made anew while a level runs (a configuration
    // reload): the one found on entry is used only while it is still there.
    VRN::RenderManager* render = VRN::Singleton<VRN::RenderManager>::instance();
    const std::vector<VRN::Camera2D*>& cameras = render->activeCameras();
    if (camera && (camera == render->defaultCam() || std::find(cameras.begin(), cameras.end(), camera) != cameras.end()))
        return camera;
    // When the cached camera is gone, "camera1" is used, then the default camera, and the result
    // is cached for the next call.
    camera = render->getCamera("camera1");
    if (!camera)
        camera = render->defaultCam();
    return camera;
}

void MatchLevel::onSuddenDeath(void*)
{
    suddenDeath = true;
    VRN::Node* sign = VRN::Node::get("HUDContainer.suddenDeathSign");
    VRN::SpriteRenderer* sprite = matchSprite(sign);
    // A level without the sign skips it quietly; a sign without a sprite is logged.
    if (!sign)
        return;
    if (!sprite) {
        VRN_LOG(Warning, "MatchLevel: \"HUDContainer.suddenDeathSign\" has no SpriteRenderer; no sign");
        return;
    }
    sprite->setVisible(true);
    sprite->setBlendColor(glm::vec4(1.0f));
    using namespace VRN::Actions;
    const VRN::PoolHandle h = sprite->handle;
    const glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f), white(1.0f);
    // The sign slides to x 200 over 0.5 s, blinks red and white four times in 0.15 s steps (1.2
    // s), then slides back to x 130 over 0.5 s: 2.2 s in all.
    auto* blink = new Sequence(new EaseOut(new MoveNodeTo(sign, 0.5f, glm::vec2(200.0f, 0.0f)), 2.0f),
                               new Fade(h, 0.15f, red), new Fade(h, 0.15f, white), new Fade(h, 0.15f, red),
                               new Fade(h, 0.15f, white), new Fade(h, 0.15f, red), new Fade(h, 0.15f, white),
                               new Fade(h, 0.15f, red), new Fade(h, 0.15f, white),
                               new EaseIn(new MoveNodeTo(sign, 0.5f, glm::vec2(130.0f, 0.0f)), 2.0f), nullptr);
    matchActions()->runAction(blink);
}

void MatchLevel::showEndPanel()
{
    SkylumeLevel::showEndPanel();
    // The sudden-death sign is hidden when the end panel comes, and only if sudden death was
    // raised.
    if (suddenDeath)
        if (VRN::SpriteRenderer* sprite = matchSprite(VRN::Node::get("HUDContainer.suddenDeathSign")))
            sprite->setVisible(false);
    VRN::Node* panel = VRN::Node::find("endPanel");
    if (!panel)
        return;
    panel->setActive(true);
    using namespace VRN::Actions;
    // The panel is active at once, but its fade-in of 0.25 s starts only after a 2 s delay.
    matchActions()->runAction(
        new Sequence(new Delay(2.0f), new EaseInOut(new FadeInNode(panel, 0.25f), 0.0f), nullptr));
    m_rules->showEndPanel(*this);
}

void MatchLevel::startWinCountdown()
{
    // A running countdown is not restarted; the handle is the guard.
    if (winCountdown)
        return;
    VRN::Node* digits[3] = {VRN::Node::find("winCountDown3"), VRN::Node::find("winCountDown2"),
                            VRN::Node::find("winCountDown1")};
    if (!hudContainer || !digits[0] || !digits[1] || !digits[2]) {
        VRN_LOG_ONCE(Warning, "MatchLevel: no \"HUDContainer\" or digits \"winCountDown3\" to "
                     "\"winCountDown1\"; the countdown is not shown");
        return;
    }
    // The digits rise to the container's y less half its height and half a digit's height: a
    // container at y 300, 80 high, with 40-high digits gives y 240.
    const glm::vec2 target(hudContainer->position().x,
                           hudContainer->position().y - 0.5f * boxHeight(hudContainer) - 0.5f * boxHeight(digits[0]));
    using namespace VRN::Actions;
    // A countdown stopped or called off may have faded some digits already:
    // each one rises at full opacity again.
    for (VRN::Node* digit : digits) {
        digit->setActive(true);
        // m_digitParts is a scratch list reused for each digit and emptied afterwards.
        m_digitParts.clear();
        digit->getComponentsOfChildrenThatImplement(&m_digitParts, VRN::RenderBase2D::_info.id, true, true);
        for (VRN::Component* part : m_digitParts) {
            auto* render = static_cast<VRN::RenderBase2D*>(part);
            render->setBlendColor(glm::vec4(glm::vec3(render->blendColor()), 1.0f));
        }
    }
    m_digitParts.clear();
    // The eased fade leaves its digit a little short of transparent (the
    // more the longer the frames), behind the next one: once it has faded
    // the digit is switched off.
    auto steps = [&target](VRN::Node* digit, ActionBase** out) {
        out[0] = new EaseOut(new MoveNodeTo(digit, 0.3f, target), 1.5f);
        out[1] = new Delay(0.5f);
        out[2] = new EaseInOut(new FadeOutNode(digit, 0.2f), 0.0f);
        out[3] = new SetNodeActive(digit, false);
    };
    // Each digit takes four steps, 1 s in all: a 0.3 s rise, a 0.5 s hold, a 0.2 s fade, then off.
    // The three digits in order count down 3, 2, 1 over 3 s.
    ActionBase* a[12];
    for (int i = 0; i < 3; ++i)
        steps(digits[i], a + 4 * i);
    auto* sequence = new Sequence(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], nullptr);
    matchActions()->runAction(sequence);
    // The handle is kept so that stopWinCountdown and stopCountdownAndSign can remove the
    // sequence.
    winCountdown = VRN::ActionHandle(sequence);
}

void MatchLevel::stopWinCountdown()
{
    if (!winCountdown)
        return;
    // The digits are sent below before the action is removed, so no digit stays in view.
    putDigitsBelow();
    matchActions()->removeAction(winCountdown);
    winCountdown = VRN::ActionHandle();
}

void MatchLevel::putDigitsBelow()
{
    // All three digits go to y minus the height of the "winCountDown3" box, one box below zero;
    // when that node is missing the height is 0.
    const float h = boxHeight(VRN::Node::find("winCountDown3"));
    for (const char* digit : {"winCountDown3", "winCountDown2", "winCountDown1"})
        if (VRN::Node* node = VRN::Node::find(digit))
            node->setPosition(glm::vec2(node->position().x, -h));
}

void MatchLevel::cancelWinning(void*)
{
    m_rules->cancelWinning(*this);
}

void MatchLevel::stopCountdownAndSign()
{
    if (winCountdown) {
        matchActions()->removeAction(winCountdown);
        // A digit caught rising or waiting would stay on the screen for the
        // rest of the round.
        putDigitsBelow();
    }
    // The "countdown" sprite is hidden whether or not a countdown was running.
    if (VRN::SpriteRenderer* sprite = matchSprite(VRN::Node::find("countdown")))
        sprite->setVisible(false);
    winCountdown = VRN::ActionHandle();
}

void MatchLevel::onGamepadButtonPressed(unsigned, VRN::Joy::Button button)
{
    // Only Cross, and only while a hint is up, closes the panel and restores normal time.
    if (button != VRN::Joy::Cross || !hintShown)
        return;
    if (VRN::Node* panel = VRN::Node::find("hintPanel"))
        panel->setActive(false);
    hintShown = false;
    setMatchTimeScale(1.0f);
}

void MatchLevel::onLevelEntered(void*)
{
    // On the loading fade, the owner node of every candle is switched off unless the rules keep
    // candles; then the hint may show.
    if (!m_rules->keepsCandles()) {
        std::vector<VRN::Component*> candles;
        VRN::Singleton<VRN::ComponentManager>::instance()->getComponents(candles, Candle::_info.id);
        for (VRN::Component* candle : candles)
            if (candle->owner)
                candle->owner->setActive(false);
    }
    showHint();
}

void MatchLevel::attachCamera(void* holder)
{
    // Tracks the given node only when there is one; a null holder leaves the camera as it is.
    if (holder && liveCamera())
        camera->setTrackNodeHandle(static_cast<VRN::Node*>(holder)->handle);
}

void MatchLevel::detachCamera(void*)
{
    // Sends the camera back to tracking the node named "beacon".
    if (liveCamera())
        camera->setTrackNode("beacon");
}

void MatchLevel::onExit()
{
    // The rules' onExit runs first, while the nodes and HUD pointers are still set. afterExit runs
    // last, after they are cleared and the session has no match.
    m_rules->onExit(*this);
    VRN::InputEvents::OnGamepadButtonPressed.disconnect(this);
    // Time is restored when the level is left with a hint still up, so the next level does not
    // start halted.
    if (hintShown)
        setMatchTimeScale(1.0f);
    hintShown = false;
    SkylumeLevel::onExit();
    roundBirds.clear();
    winCountdown = VRN::ActionHandle();
    hudContainer = nullptr;
    for (uint32_t c = 0; c < blockCount; ++c)
        playerHUDs[c] = hudUpper[c] = hudUpperBack[c] = hudLower[c] = hudLowerBack[c] = nullptr;
    std::fill(std::begin(hudUpperSprite), std::end(hudUpperSprite), nullptr);
    std::fill(std::begin(hudLowerSprite), std::end(hudLowerSprite), nullptr);
    matchSession()->match = nullptr;
    m_rules->afterExit(*this);
}

// ---- The rules' defaults ----------------------------------------------------------------

void ModeRules::cancelWinning(MatchLevel& level)
{
    // Rules that do not override cancelWinning only stop the countdown and hide its sign.
    level.stopCountdownAndSign();
}

float ModeRules::respawnDuration(const MatchLevel& level, uint32_t characterId) const
{
    // The defaults call SkylumeLevel's versions by qualified name. A plain call on the level would
    // dispatch back to MatchLevel, which forwards to the rules again without end.
    return level.SkylumeLevel::respawnDuration(characterId);
}

float ModeRules::respawnDurationMax(const MatchLevel& level, uint32_t characterId) const
{
    return level.SkylumeLevel::respawnDurationMax(characterId);
}

float ModeRules::respawnPercent(const MatchLevel& level, uint32_t characterId) const
{
    return level.SkylumeLevel::respawnPercent(characterId);
}

} // namespace VarnelGames

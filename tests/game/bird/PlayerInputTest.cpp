// The player input over the input manager with a scripted pad and the
// keyboard pad: the steering sources in order, the dead zone and scaling,
// the one-tick dash, rebound keys, the slot lookup and the match rule.
#include "bird/PlayerInput.h"

#include "bird/BirdEvents.h"
#include "bird/Pilot.h"
#include "core/Singleton.h"
#include "core/properties/PropertyBase.h"
#include "session/SessionManager.h"
#include "game/bird/BirdFixture.h"
#include "input/Controller.h"
#include "input/GamepadHandler.h"
#include "input/InputManager.h"
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"
#include "support/LogCapture.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace VRN;
using VarnelGames::Pilot;
using VarnelGames::PlayerInput;
using VarnelGames::SessionManager;
namespace BirdEvents = VarnelGames::BirdEvents;

namespace {

constexpr unsigned kSony = 0x054C;
constexpr unsigned kSixaxis = 616; // the engine's own numbering

// Seats the character at the player id, as the front end or a level does.
void seat(uint32_t player, uint32_t character)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->participants[player] = character;
    session->stats[character].playerId = player;
}

void clearSeats()
{
    SessionManager* session = Singleton<SessionManager>::instance();
    for (uint32_t i = 0; i < SessionManager::characterCount; ++i) {
        session->participants[i] = SessionManager::none;
        session->stats[i].playerId = SessionManager::none;
    }
    session->isMultiplayer = false;
}

class PlayerInputTest : public BirdFixture {
protected:
    void SetUp() override
    {
        BirdFixture::SetUp();
        auto backend = std::make_unique<Gamepad::ScriptedGamepadBackend>();
        pads = backend.get();
        handler()->setBackend(std::move(backend));
        input()->init();
        input()->checkGamepads();
        input()->registerGamepads(5);
        // Player 0's pad, then the keyboard pad (player 1's input).
        pad = pads->plug(kSony, kSixaxis, 17, 14);
        for (unsigned axis = 10; axis < 14; ++axis)
            pads->setAxis(pad, axis, -1.0f); // pressures at rest
        pads->plugKeyboard(input()->keySource());
        frames(GamePadHandler::kDetectInterval);
        clearSeats();
    }
    void TearDown() override
    {
        clearSeats();
        for (int key = 0; key < Key::COUNT; ++key)
            input()->setKeyDown(static_cast<Key::Code>(key), false);
        input()->shutdown();
        handler()->setBackend(nullptr);
        BirdFixture::TearDown();
    }

    static InputManager* input() { return Singleton<InputManager>::instance(); }
    static GamePadHandler* handler() { return Singleton<GamePadHandler>::instance(); }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            input()->update();
    }

    // A bird with its pilot and input, stage 2 run.
    PlayerInput* bird(const char* name, const char* inputXml, Pilot** pilotOut)
    {
        Node* node = make(name);
        Pilot* pilot = add<Pilot>(node, "<Pilot/>");
        auto* playerInput = add<PlayerInput>(node, inputXml);
        stage(node, INIT_TREE_BUILT);
        *pilotOut = pilot;
        return playerInput;
    }
    // One frame of the input layer, then one tick of the engine.
    void tick(PlayerInput*)
    {
        frames(1);
        TestSupport::engineTick();
    }
    void keys(std::initializer_list<Key::Code> codes, bool down)
    {
        for (Key::Code code : codes)
            input()->setKeyDown(code, down);
    }

    Gamepad::ScriptedGamepadBackend* pads = nullptr;
    unsigned pad = 0;
};

// One case per row: the pad's stick and D-pad, the keys held; what the
// pilot's steering becomes.
TEST_F(PlayerInputTest, SteeringComesFromTheFirstSourceThatGivesOne)
{
    Pilot* pilot = nullptr;
    seat(0, 0);
    PlayerInput* in = bird("hoopoe", R"(<PlayerInput characterID="0"/>)", &pilot);
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* what;
        glm::vec2 stick; // as the pad reads it, y negative upward
        bool dpadUp;
        std::initializer_list<Key::Code> held;
        bool flying;
        glm::vec2 direction;
    };
    const Case cases[] = {
        {"the stick before the D-pad and the keys", {0.9f, 0.0f}, true, {Key::Left}, true, {0.9f, 0.0f}},
        {"the D-pad before the keys", {0.0f, 0.0f}, true, {Key::Left}, true, {0.0f, 1.0f}},
        {"one arrow", {0.0f, 0.0f}, false, {Key::Down}, true, {0.0f, -1.0f}},
        {"up and right scaled to length 1", {0.0f, 0.0f}, false, {Key::Up, Key::Right}, true, {r, r}},
        {"left and right give nothing", {0.0f, 0.0f}, false, {Key::Left, Key::Right}, false, {r, r}},
        {"Control stops the arrows", {0.0f, 0.0f}, false, {Key::Left, Key::LeftControl}, false, {r, r}},
        {"a stick inside its dead zone gives nothing", {0.5f, 0.0f}, false, {}, false, {r, r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pads->setAxis(pad, 0, c.stick.x);
        pads->setAxis(pad, 1, c.stick.y);
        pads->setAxis(pad, 10, c.dpadUp ? 1.0f : -1.0f);
        keys(c.held, true);
        tick(in);
        EXPECT_EQ(pilot->isActivelyFlying(), c.flying);
        EXPECT_EQ(in->leftStickPressed(), c.flying);
        EXPECT_NEAR(pilot->direction().x, c.direction.x, 1e-6f);
        EXPECT_NEAR(pilot->direction().y, c.direction.y, 1e-6f);
        keys(c.held, false);
    }
}

TEST_F(PlayerInputTest, ActionsFromPadOrKeysWithTheDashOneTickPerPress)
{
    Pilot* pilot = nullptr;
    seat(0, 0);
    PlayerInput* in = bird("hoopoe", R"(<PlayerInput characterID="0"/>)", &pilot);
    listen(in->owner, {BirdEvents::flapPressed, BirdEvents::flapReleased, BirdEvents::grabPressed});

    // Control stops the arrows only: the action keys still act.
    keys({Key::LeftControl, Key::Space, Key::A, Key::D}, true);
    tick(in);
    EXPECT_TRUE(pilot->isFlapping());
    EXPECT_TRUE(pilot->isFolding());
    EXPECT_TRUE(pilot->isGrabbing());
    keys({Key::LeftControl, Key::Space, Key::A, Key::D}, false);
    tick(in);
    EXPECT_FALSE(pilot->isFolding());
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::flapPressed, BirdEvents::grabPressed, BirdEvents::flapReleased}));

    std::vector<bool> dashes;
    for (int press = 0; press < 2; ++press) {
        pads->setButton(pad, 15, true); // square
        for (int i = 0; i < 3; ++i) {
            tick(in);
            dashes.push_back(pilot->isDashing());
        }
        pads->setButton(pad, 15, false);
        tick(in);
        dashes.push_back(pilot->isDashing());
    }
    EXPECT_EQ(dashes, (std::vector<bool>{true, false, false, false, true, false, false, false}));

    // Fold from the pad's lower shoulder trigger too.
    pads->setButton(pad, 8, true);
    tick(in);
    EXPECT_TRUE(pilot->isFolding());
}

TEST_F(PlayerInputTest, KeybRebindsTheSteeringKeysAndFewerWordsKeepTheArrows)
{
    Pilot* pilot = nullptr;
    seat(0, 0);
    PlayerInput* in = bird("hoopoe", R"(<PlayerInput characterID="0" keyb="i l k j"/>)", &pilot);
    keys({Key::J}, true);
    tick(in);
    EXPECT_EQ(pilot->direction(), glm::vec2(-1.0f, 0.0f)) << "j is left";
    keys({Key::J}, false);
    keys({Key::Left}, true);
    tick(in);
    EXPECT_FALSE(pilot->isActivelyFlying()) << "the arrow is no longer bound";
    keys({Key::Left}, false);
    keys({Key::W}, true);
    tick(in);
    EXPECT_TRUE(pilot->isDashing()) << "the action keys stay";
    keys({Key::W}, false);

    LogCapture log;
    Pilot* other = nullptr;
    PlayerInput* short_ = bird("finch", R"(<PlayerInput characterID="0" keyb="i l"/>)", &other);
    EXPECT_TRUE(log.contains("keyb \"i l\" names 2 of the four steering keys; the arrows stay for the others"))
        << log.text();
    for (auto [key, expected] : {std::pair{Key::I, glm::vec2(0, 1)}, std::pair{Key::L, glm::vec2(1, 0)},
                                 std::pair{Key::Down, glm::vec2(0, -1)}, std::pair{Key::Left, glm::vec2(-1, 0)}}) {
        keys({key}, true);
        tick(short_);
        EXPECT_EQ(other->direction(), expected) << static_cast<int>(key);
        keys({key}, false);
    }
}

TEST_F(PlayerInputTest, WithoutAParticipantThePilotIsLeftAloneAndTheLookupRetries)
{
    Pilot* pilot = nullptr;
    PlayerInput* in = bird("hoopoe", R"(<PlayerInput characterID="0"/>)", &pilot);
    Pilot* fifth = nullptr;
    PlayerInput* beyond = bird("finch", R"(<PlayerInput characterID="5"/>)", &fifth);
    keys({Key::Up, Key::Space}, true);
    tick(in);
    tick(beyond);
    EXPECT_FALSE(pilot->isActivelyFlying());
    EXPECT_FALSE(pilot->isFlapping());
    EXPECT_EQ(in->slot(), PlayerInput::kNone);

    // Seated later: found at the next tick.
    seat(2, 0);
    seat(3, 4);
    tick(in);
    tick(beyond);
    EXPECT_EQ(in->slot(), 2u);
    EXPECT_TRUE(pilot->isActivelyFlying());
    EXPECT_TRUE(pilot->isFlapping());
    EXPECT_EQ(beyond->slot(), PlayerInput::kNone) << "character 5 never gets a slot";
    EXPECT_FALSE(fifth->isActivelyFlying());
}

// In a match one keyboard would move every bird: there it plays as its pad.
TEST_F(PlayerInputTest, InAMatchTheKeyboardSteersOnlyTheBirdOfItsPad)
{
    SessionManager* session = Singleton<SessionManager>::instance();
    session->isMultiplayer = true;
    seat(0, 0); // the scripted pad
    seat(1, 3); // the keyboard pad
    Pilot* first = nullptr;
    Pilot* keyboard = nullptr;
    PlayerInput* padBird = bird("player1", R"(<PlayerInput characterID="0"/>)", &first);
    bird("player4", R"(<PlayerInput characterID="3"/>)", &keyboard);
    keys({Key::Left, Key::Space}, true);
    tick(padBird);
    EXPECT_FALSE(first->isActivelyFlying());
    EXPECT_FALSE(first->isFlapping());
    EXPECT_TRUE(keyboard->isActivelyFlying());
    EXPECT_EQ(keyboard->direction(), glm::vec2(-1.0f, 0.0f));
    EXPECT_TRUE(keyboard->isFlapping());

    // The same keys steer a single-player bird.
    session->isMultiplayer = false;
    tick(padBird);
    EXPECT_TRUE(first->isActivelyFlying());
    EXPECT_TRUE(first->isFlapping());
}

// The game registers the controller kinds through the engine's call, under
// a tag the engine hands out: data reads them by label and the property
// writes the label back; a word that is no label reads GamePad, said once.
TEST_F(PlayerInputTest, TheControllerKindReadsAndWritesByLabel)
{
    struct Case {
        const char* xml;
        int32_t kind;
        const char* written;
        const char* said; // the log line, or null
    };
    const Case cases[] = {
        {R"(<PlayerInput controllerType="SIXAXIS"/>)", Controller::SIXAXIS, "SIXAXIS", nullptr},
        {R"(<PlayerInput controllerType="iPhone"/>)", Controller::iPhone, "iPhone", nullptr},
        {R"(<PlayerInput/>)", Controller::GamePad, "GamePad", nullptr},
        {R"(<PlayerInput controllerType="Joystick"/>)", Controller::GamePad, "GamePad",
         "\"controllerType\" \"Joystick\" is not a label of ControllerType; \"GamePad\" is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        LogCapture log;
        Node* node = make("hoopoe");
        add<Pilot>(node, "<Pilot/>");
        auto* in = add<PlayerInput>(node, c.xml);
        EXPECT_EQ(in->settings().controllerType, c.kind);
        std::string text;
        ASSERT_NE(in->getProperty("controllerType"), nullptr);
        ASSERT_TRUE(in->getProperty("controllerType")->getString(in, text));
        EXPECT_EQ(text, c.written);
        if (c.said) {
            const size_t at = log.text().find(c.said);
            EXPECT_NE(at, std::string::npos) << log.text();
            EXPECT_EQ(log.text().find(c.said, at + 1), std::string::npos) << "said once: " << log.text();
        }
        else
            EXPECT_EQ(log.text().find("not a label"), std::string::npos) << log.text();
    }
}

} // namespace

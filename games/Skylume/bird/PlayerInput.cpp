/*
 * Registers the player-input component and, once per tick, turns one player's controls into
 * commands for the Pilot on the same node. Until a gamepad slot is found for its character through
 * PlayerSeat, update retries the lookup every tick and drives nothing. Steering comes from the
 * first source that gives enough of it: left stick, D-pad, the mouse while its left button is
 * held, then the steering keys. The four action rows (flap, dash, fold, grab) are read from
 * m_bindings, which init resets to the defaults before any custom keys are applied.
 */
#include "bird/PlayerInput.h"

#include "bird/Pilot.h"
#include "bird/PlayerSeat.h"
#include "session/SkylumePropertyTypes.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "input/Controller.h"
#include "input/InputManager.h"
#include "platform/Logger.h"
#include "utils/Enum.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <sstream>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(PlayerInput, Component, UPDATE_2)

namespace {

constexpr float kSteeringMinimum = 0.02f; // squared length a source must reach
constexpr float kMouseDeadZone = 0.75f;   // squared pixels
constexpr float kMouseFullLength = 50.0f; // squared pixels for full strength

// Four steering keys (up, right, down, left), then for each row two buttons, an axis index that
// counts as pressed above 0.5, and a key.
constexpr std::array<uint32_t, 20> kDefaultBindings{
    Key::Up, Key::Right, Key::Down, Key::Left,
    Joy::Cross, Joy::Cross, 20, Key::Space, // flap
    Joy::Square, Joy::Square, 21, Key::W,   // dash
    Joy::L1, Joy::L2, 16, Key::A,           // fold
    Joy::R1, Joy::R2, 17, Key::D,           // grab
};

InputManager* input()
{
    return Singleton<InputManager>::instance();
}

} // namespace

void PlayerInput::describe(ComponentRows<PlayerInput>& rows)
{
    rows.settings<&PlayerInput::m_settings>()
        .bind<&Settings::iphoneId>(PropertyType::string, "iphoneId")
        .bind<&Settings::characterID>(PropertyType::u32, "characterID")
        .bind<&Settings::controllerType>(ControllerType, "controllerType")
        .bind<&Settings::tiltScale>(PropertyType::f32, "tiltScale", "step=0.01 min=1 max=5")
        .bind<&Settings::deadZone>(PropertyType::f32, "deadZone", "step=0.01 min=0 max=1 atLeast=0")
        .bind<&Settings::keyb>(PropertyType::string, "keyb");
    rows.objectTable()
        .readOnly<&PlayerInput::leftStickPressed>(PropertyType::boolType, "leftStickPressed", "")
        .readOnly<&PlayerInput::leftStick>(PropertyType::V2f, "leftStick", "");
    rows.settings<&PlayerInput::m_settings>()
        .bind<&Settings::controlBeacon>(PropertyType::boolType, "controlBeacon")
        .bind<&Settings::maxRStickRotationSpeed>(PropertyType::f32, "maxRStickRotationSpeed",
                                                 "step=0.1 min=0 max=10 atLeast=0")
        .bind<&Settings::rightStickDeadZone>(PropertyType::f32, "rightStickDeadZone", "step=0.1 min=0 max=1 atLeast=0");
    rows.objectTable().readOnly<&PlayerInput::foldPressed>(PropertyType::boolType, "foldPressed", "");
    rows.settings<&PlayerInput::m_settings>()
        .bind<&Settings::modifyFlight>(PropertyType::boolType, "modifyFlight")
        .bind<&Settings::enableDash>(PropertyType::boolType, "enableDash")
        .bind<&Settings::rumble>(PropertyType::boolType, "rumble");
}

PropertyType ControllerType = PropertyType::none;

void PlayerInput::registerEnumerations()
{
    ControllerType = Enum::add("ControllerType",
        {{Controller::GamePad, "GamePad"}, {Controller::SIXAXIS, "SIXAXIS"}, {Controller::iPhone, "iPhone"}});
}

void PlayerInput::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Both stages start again from the defaults and no slot, so keys from an earlier keyb do not
    // linger and the next update looks the slot up again; the pilot is kept across a reapplied
    // def.
    if (stage == INIT_ALLOCATED || stage == INIT_DEF_APPLIED) {
        m_slot = kNone;
        m_bindings = kDefaultBindings;
        if (!m_settings.keyb.empty())
            setKeys(m_settings.keyb);
        m_lookedUp = false;
        m_dashWasPressed = false;
        m_leftStickPressed = false;
        if (stage == INIT_ALLOCATED)
            m_pilot = nullptr;
    } else if (stage == INIT_TREE_BUILT) {
        m_pilot = owner ? owner->getComponent<Pilot>() : nullptr;
        if (!m_pilot)
            VRN_LOG(Warning, "PlayerInput on \"%s\": no Pilot on the node; the input steers nothing",
                owner && owner->pathName() ? owner->pathName() : "");
    }
}

void PlayerInput::setKeys(const std::string& words)
{
    std::istringstream in(words);
    std::string word;
    unsigned count = 0;
    // Only the first character of each word is kept, cast through unsigned char so a byte above
    // 127 does not sign-extend: "w d s a" binds up 'w', right 'd', down 's', left 'a'. Any words
    // after the fourth are ignored.
    while (count < 4 && in >> word)
        m_bindings[count++] = static_cast<unsigned char>(word[0]);
    if (count < 4)
        VRN_LOG(Warning, "PlayerInput on \"%s\": m_settings.keyb \"%s\" names %u of the four steering keys; the arrows "
                         "stay for the others",
            owner && owner->pathName() ? owner->pathName() : "", words.c_str(), count);
}

bool PlayerInput::rowPressed(Row row) const
{
    if (m_slot == kNone)
        return false;
    // Row r starts at 4 + 4r: Dash (1) reads entries 8 to 11, which are Square, Square, axis 21
    // and W by default.
    const uint32_t* entry = &m_bindings[4 + 4 * row];
    const InputManager* in = input();
    if (in->isGamepadButtonDown(m_slot, static_cast<Joy::Button>(entry[0])) ||
        in->isGamepadButtonDown(m_slot, static_cast<Joy::Button>(entry[1])) ||
        in->gamepadAxis(m_slot, static_cast<Joy::Axis>(entry[2])) > 0.5f)
        return true;
    // In a match one keyboard would move every bird: it plays as its pad.
    return !PlayerSeat::isMultiplayer() && in->isKeyDown(static_cast<Key::Code>(entry[3]));
}

glm::vec2 PlayerInput::leftStick() const
{
    if (m_slot == kNone)
        return {0.0f, 0.0f};
    // The stick's y is negated so that up is positive.
    return {input()->gamepadAxis(m_slot, Joy::LeftStickX), -input()->gamepadAxis(m_slot, Joy::LeftStickY)};
}

void PlayerInput::lookUpSlot()
{
    // Characters above 4 never get a slot, so update keeps calling this every tick without effect.
    if (m_settings.characterID > 4)
        return;
    m_settings.controllerType = Controller::GamePad;
    const uint32_t player = PlayerSeat::playerOfCharacter(m_settings.characterID);
    if (player < InputManager::kPlayerSlots)
        m_slot = player;
}

glm::vec2 PlayerInput::mouseSteering() const
{
    const Camera2D* camera = Singleton<RenderManager>::instance()->defaultCam();
    if (!camera || !owner)
        return {0.0f, 0.0f};
    // The mouse's offset from the bird's position on the screen, in pixels.
    const glm::vec2 d = input()->mousePosition() - camera->worldToScreen(owner->position(), true);
    const float q = glm::dot(d, d);
    // The negated test also rejects a NaN length.
    if (!(q > kMouseDeadZone))
        return {0.0f, 0.0f};
    // A unit direction scaled by q / 50, capped at 1: d = (3, 4) gives q = 25, so (0.6, 0.8) * 0.5
    // = (0.3, 0.4). Full strength starts at about 7.07 pixels.
    return d / std::sqrt(q) * std::min(1.0f, q / kMouseFullLength);
}

glm::vec2 PlayerInput::steering() const
{
    const InputManager* in = input();
    auto enough = [](glm::vec2 s) { return glm::dot(s, s) >= kSteeringMinimum; };
    // A source wins once its squared length reaches 0.02. A stick at (0.1, 0.1) has exactly 0.02
    // and is used.
    glm::vec2 s = in->gamepadStickL(m_slot);
    if (enough(s))
        return s;
    s = in->gamepadDPad(m_slot);
    if (enough(s))
        return s;
    // In a match neither the mouse nor the keys: the keyboard is its own pad.
    if (PlayerSeat::isMultiplayer())
        return {0.0f, 0.0f};
    if (in->isMouseButtonDown(Mouse::Left)) {
        s = mouseSteering();
        if (enough(s))
            return s;
    }
    // While either Control key is held, the keys give no steering.
    if (in->isKeyDown(Key::LeftControl) || in->isKeyDown(Key::RightControl))
        return {0.0f, 0.0f};
    auto held = [&](unsigned index) { return in->isKeyDown(static_cast<Key::Code>(m_bindings[index])); };
    s = glm::vec2(0.0f, 0.0f);
    // Opposite keys cancel to 0. Right and up together give (1, 1), which update scales down to
    // unit length.
    s.x = std::clamp(s.x + (held(1) ? 1.0f : 0.0f) - (held(3) ? 1.0f : 0.0f), -1.0f, 1.0f);
    s.y = std::clamp(s.y + (held(0) ? 1.0f : 0.0f) - (held(2) ? 1.0f : 0.0f), -1.0f, 1.0f);
    return s;
}

void PlayerInput::update(UpdateStage)
{
    // A slot that was already found is not looked up again. Without one, the lookup is retried
    // every tick.
    if (m_slot == kNone || !m_lookedUp) {
        lookUpSlot();
        m_lookedUp = true;
        if (m_slot == kNone)
            return;
    }
    if (!m_pilot)
        return;

    glm::vec2 s = steering();
    const float m = glm::length(s);
    // This compares the length, not its square, with deadZone (0.3 by default).
    if (m < m_settings.deadZone) {
        m_leftStickPressed = false;
        m_pilot->setIsActivelyFlying(false);
    } else {
        m_leftStickPressed = true;
        if (m > 1.0f)
            s /= m;
        m_pilot->setIsActivelyFlying(true);
        m_pilot->setDirection(s);
    }
    m_pilot->setIsFolding(foldPressed());
    const bool dash = dashPressed();
    // A dash is reported only on the tick the button goes down, so holding it dashes once.
    m_pilot->setIsDashing(dash && !m_dashWasPressed);
    m_dashWasPressed = dash;
    m_pilot->setIsFlapping(flapPressed());
    m_pilot->setIsGrabbing(grabPressed());
}

} // namespace VarnelGames

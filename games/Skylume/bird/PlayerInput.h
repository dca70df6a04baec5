#pragma once
// Turns one player's pad, keyboard or mouse into the pilot of that player's
// bird, once per simulation tick: the steering from the first source that
// gives one (left stick, D-pad, mouse, arrow keys), folding, a one-tick
// dash, and flap and grab through the pilot's setters (which announce them).
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace VarnelGames {

class Pilot;

class PlayerInput : public VRN::Component {
    VRN_COMPONENT(PlayerInput)
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Settings {
        std::string iphoneId;
        uint32_t characterID = kNone;
        int32_t controllerType = 0; // GamePad
        float tiltScale = 1.0f;
        float deadZone = 0.3f;
        std::string keyb;
        bool controlBeacon = true;
        float maxRStickRotationSpeed = 1.0f;
        float rightStickDeadZone = 0.7f;
        bool modifyFlight = true;
        bool enableDash = true;
        bool rumble = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    // Its enumeration's labels and tag: the type list runs it before the
    // type's own registration, whose rows name the tag.
    static void registerEnumerations();

    void init(void* data, VRN::InitStage stage) override;
    void update(VRN::UpdateStage stage);

    // Steering keys from "up right down left" (the first letter of each
    // word); with fewer than four words the missing ones keep the arrows.
    void setKeys(const std::string& words);
    // Stored; applied to the steering keys at the next stage 1.
    const std::string& keys() const { return m_settings.keyb; }
    void setKeybText(const std::string& words) { m_settings.keyb = words; }

    bool flapPressed() const { return rowPressed(Flap); }
    bool dashPressed() const { return rowPressed(Dash); }
    bool foldPressed() const { return rowPressed(Fold); }
    bool grabPressed() const { return rowPressed(Grab); }
    // The slot's raw left stick, y upward; (0, 0) without a slot.
    glm::vec2 leftStick() const;
    bool leftStickPressed() const { return m_leftStickPressed; }
    uint32_t slot() const { return m_slot; }
    const Settings& settings() const { return m_settings; }

private:
    enum Row { Flap = 0, Dash = 1, Fold = 2, Grab = 3 };
    bool rowPressed(Row row) const;
    void lookUpSlot();
    glm::vec2 steering() const;
    glm::vec2 mouseSteering() const;

    Settings m_settings;
    Pilot* m_pilot = nullptr;
    uint32_t m_slot = kNone;
    bool m_lookedUp = false;
    bool m_dashWasPressed = false;
    bool m_leftStickPressed = false;
    // Up, right, down, left keys, then per action row: two buttons, an axis
    // and a key.
    std::array<uint32_t, 20> m_bindings{};
};

} // namespace VarnelGames

#pragma once

#include "input/Joy.h"
#include "platform/gamepad/Gamepad.h"

#include <array>
#include <cstdint>
#include <memory>

namespace VRN {

// Raw button number per Joy::Button of each supported model, and the axis
// tables (the identity for every model). Built by GamePadHandler::init.
extern std::array<uint32_t, Joy::ButtonCount> VRN_MAP_SONY_SIXAXIS_BUTTONS;
extern std::array<uint32_t, Joy::ButtonCount> VRN_MAP_LOGI_RUMBLEPAD2_BUTTONS;
extern std::array<uint32_t, Joy::ButtonCount> VRN_MAP_HAMA_BUTTONS;
extern std::array<uint32_t, Joy::ButtonCount> VRN_MAP_MSFT_XBOX360_BUTTONS;
extern std::array<uint32_t, Joy::ButtonCount> VRN_MAP_SAITEK_JESS_BUTTONS;
extern std::array<uint32_t, Joy::AxisCount> VRN_MAP_SONY_SIXAXIS_AXIS;
extern std::array<uint32_t, Joy::AxisCount> VRN_MAP_LOGI_RUMBLEPAD2_AXIS;
extern std::array<uint32_t, Joy::AxisCount> VRN_MAP_HAMA_AXIS;
extern std::array<uint32_t, Joy::AxisCount> VRN_MAP_MSFT_XBOX360_AXIS;
extern std::array<uint32_t, Joy::AxisCount> VRN_MAP_SAITEK_JESS_AXIS;

// The last three samples of a motion sensor, per component x, y, z.
struct RingBuffers {
    void init() { reset(); }
    void reset();
    // Moves the component's cursor to the next sample (wrapping) and stores
    // the value there. Components from 3 on are ignored.
    void addValue(unsigned component, float value);
    // The mean of the component's three samples; 0 for components from 3 on.
    float getValue(unsigned component) const;

    std::array<uint32_t, 3> cursors{};
    std::array<std::array<float, 3>, 3> samples{};
};

// Connects the engine to the gamepad layer: finds pads as they come and go,
// maps each model's raw buttons to the engine's layout, answers button and
// axis queries by input id (a channel 0 to 7 that the input manager binds to
// player slots; input id i reads device index i of the layer's list), raises
// the gamepad button signals and smooths the Sixaxis accelerometer.
class GamePadHandler final : private Gamepad::EventListener {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    static constexpr unsigned kMaxDevices = 8;
    static constexpr unsigned kMaxDeviceIDs = 128;
    static constexpr unsigned kRawButtons = 23; // raw numbers 0 to 22 are translated
    static constexpr unsigned kDetectInterval = 30; // frames between device scans

    GamePadHandler();
    ~GamePadHandler();
    GamePadHandler(const GamePadHandler&) = delete;
    GamePadHandler& operator=(const GamePadHandler&) = delete;

    void init();
    // Starts the gamepad layer; devices are scanned every 30 updates from now.
    void check();
    void update();
    void shutdown();

    // Replaces the backend (a null pointer selects the null backend); a
    // running one is shut down and the new one started, without removal
    // events. Without a call, check starts the platform's backend.
    void setBackend(std::unique_ptr<Gamepad::Backend> backend);
    Gamepad::Backend& backend() { return *m_backend; }
    // The keys the platform's backend presents as its keyboard pad (the
    // input manager's key table); the pad joins when check starts it.
    void setKeySource(const Gamepad::KeySource* keys) { m_keys = keys; }

    uint32_t registerInputID();
    void unregisterInputID(uint32_t inputID);
    // The input id bound to the device's index; 0 when that index is not
    // below 8 (or the device is unknown).
    uint32_t getDeviceInputID(unsigned deviceID) const;

    unsigned gamepadCount() const;
    const Gamepad::Device* getDevice(unsigned deviceIndex) const;
    unsigned gamepadVendor(uint32_t inputID) const;
    unsigned gamepadType(uint32_t inputID) const;
    bool gamepadButton(uint32_t inputID, Joy::Button button) const;
    // -1 to 1 below axis 10, 0 to 1 from axis 10 on; 0 without a device.
    float gamepadAxis(uint32_t inputID, Joy::Axis axis) const;
    void calibrate(uint32_t inputID);

    // Translates a raw button event of a device and raises the engine's
    // gamepad button signal.
    void setGamepadButton(unsigned deviceID, unsigned rawButton, bool pressed);
    void setAccelerometer(unsigned deviceIndex, unsigned component, float value);
    std::array<float, 3> accelerometer(unsigned deviceIndex) const;

    // Rebuilds the mappings of the devices in the layer's list.
    void checkAllDevices();
    void registerDevice(const Gamepad::Device& device);
    void unregisterDevice(const Gamepad::Device& device);

    static void assignMapping(const uint32_t* source, uint32_t* destination, unsigned count);
    // destination[source[i]] = i for i in order; sources not below
    // destinationSize are skipped.
    static void assignReverseMapping(const uint32_t* source, uint32_t* destination, unsigned count,
        unsigned destinationSize);

    // The device slot recorded for a device id (kNone when gone).
    uint32_t deviceSlotOfId(unsigned deviceID) const;
    Joy::Button reverseButton(unsigned deviceIndex, unsigned rawButton) const;

private:
    void onDeviceAttached(const Gamepad::Device& device) override;
    void onDeviceRemoved(const Gamepad::Device& device) override;
    void onButtonDown(const Gamepad::Device& device, unsigned button) override;
    void onButtonUp(const Gamepad::Device& device, unsigned button) override;
    void onAxisMoved(const Gamepad::Device& device, unsigned axis, float value) override;

    // The device an input id reads, with its index; null when none.
    const Gamepad::Device* deviceOfInput(uint32_t inputID, unsigned& deviceIndex) const;
    void clearDeviceTables();
    void updateAccelerometers();

    std::array<std::array<uint32_t, Joy::ButtonCount>, kMaxDevices> m_buttonMap{};
    std::array<std::array<uint32_t, Joy::AxisCount>, kMaxDevices> m_axisMap{};
    std::array<std::array<uint32_t, kRawButtons>, kMaxDevices> m_reverseButtonMap{};
    std::array<std::array<uint32_t, Joy::AxisCount>, kMaxDevices> m_reverseAxisMap{};
    std::array<uint32_t, kMaxDeviceIDs> m_deviceSlotOfId{};
    std::array<uint32_t, kMaxDevices> m_inputDeviceOfId{};
    std::unique_ptr<std::array<RingBuffers, kMaxDevices>> m_ringBuffers;
    unsigned m_detectCountdown = 0;

    std::unique_ptr<Gamepad::Backend> m_backend;
    const Gamepad::KeySource* m_keys = nullptr;
    bool m_backendChosen = false;
    bool m_started = false;
};

} // namespace VRN

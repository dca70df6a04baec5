#pragma once
// The gamepad layer: attached pads with their raw button and axis numbers,
// numbered as the gamepad handler's model tables expect them, and the attach,
// removal and button events. Backends live in sub-folders: sfml/ (Linux),
// scripted/ (tests) and null/.

#include <cstdint>
#include <memory>
#include <vector>

namespace VRN::Gamepad {

class KeySource;

struct Device {
    // Unique among the attached devices; a removed device's id may be reused.
    unsigned deviceID = 0;
    unsigned vendorID = 0;
    unsigned productID = 0;
    std::vector<float> axisStates;     // -1 to 1; pressure axes read -1 untouched
    std::vector<uint8_t> buttonStates; // 1 while held

    unsigned numAxes() const { return static_cast<unsigned>(axisStates.size()); }
    unsigned numButtons() const { return static_cast<unsigned>(buttonStates.size()); }
};

// Receives the events of a backend, always from inside detectDevices or
// processEvents. A removed device has already left the device list when its
// removal is reported; the reference stays valid during the call only.
class EventListener {
public:
    virtual void onDeviceAttached(const Device& device) = 0;
    virtual void onDeviceRemoved(const Device& device) = 0;
    virtual void onButtonDown(const Device& device, unsigned button) = 0;
    virtual void onButtonUp(const Device& device, unsigned button) = 0;
    virtual void onAxisMoved(const Device& /*device*/, unsigned /*axis*/, float /*value*/) {}

protected:
    ~EventListener() = default;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* name() const = 0;
    virtual void init() = 0;
    virtual void shutdown() = 0;
    // Looks for attached and removed pads.
    virtual void detectDevices() = 0;
    // Reads the attached pads: button events, axis states, removals.
    virtual void processEvents() = 0;
    virtual unsigned numDevices() const = 0;
    // Null past the end of the list.
    virtual const Device* deviceAtIndex(unsigned index) const = 0;
    // Presents the keys as one more pad, listed after the backend's own
    // (keyboard/KeyboardPad.h); null takes it away. Backends without a device
    // list of their own ignore it.
    virtual void setKeyboard(const KeySource* /*keys*/) {}

    void setListener(EventListener* listener) { m_listener = listener; }

protected:
    EventListener* m_listener = nullptr;
};

// The backend of this platform (SFML's joysticks).
std::unique_ptr<Backend> createPlatformBackend();
// A backend without devices.
std::unique_ptr<Backend> createNullBackend();

} // namespace VRN::Gamepad

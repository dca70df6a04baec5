#pragma once

#include "platform/gamepad/Gamepad.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VRN::Gamepad {

// One pad as a backend reads it, already in the numbering of the model tables.
struct PadReading {
    unsigned vendorID = 0;
    unsigned productID = 0;
    std::vector<float> axes;
    std::vector<uint8_t> buttons;
};

// A backend over a source that only tells current states (no events): it
// reads every channel of the source, keeps the device list, and makes the
// attach, removal and button events by comparing with the last reading.
class PollingBackend : public Backend {
public:
    void init() override;
    // Forgets the devices without reporting their removal.
    void shutdown() override;
    // Attaches pads that appeared on a channel and removes those that left
    // (or were replaced by another model on the same channel).
    void detectDevices() override;
    // Removes pads that left, copies the axes and reports button changes.
    void processEvents() override;
    unsigned numDevices() const override;
    const Device* deviceAtIndex(unsigned index) const override;
    // The keyboard pad is attached when the backend starts (given before
    // init) or at the next device scan (given later), and stays last in the
    // list, whatever is plugged after it.
    void setKeyboard(const KeySource* keys) override;

protected:
    virtual unsigned channelCount() const = 0;
    // Brings the source's states up to date before the channels are read.
    virtual void refresh() = 0;
    // False while nothing is attached on the channel.
    virtual bool read(unsigned channel, PadReading& reading) = 0;

private:
    struct Entry {
        std::unique_ptr<Device> device;
        unsigned channel = 0;
    };

    const PadReading* readChannel(unsigned channel);
    void attach(unsigned channel, const PadReading& reading);
    void remove(size_t index);
    void apply(Device& device, const PadReading& reading);
    unsigned lowestFreeID() const;
    long findChannel(unsigned channel) const;

    static constexpr unsigned kKeyboardChannel = 0xFFFFFFFFu;

    std::vector<Entry> m_devices; // in attach order, the keyboard pad last: the device list
    std::vector<PadReading> m_readings; // per channel, reused every frame
    const KeySource* m_keys = nullptr;
    PadReading m_keyboardReading;
};

} // namespace VRN::Gamepad

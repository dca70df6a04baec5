#include "platform/gamepad/PollingBackend.h"

#include "platform/gamepad/keyboard/KeyboardPad.h"

#include <algorithm>

namespace VRN::Gamepad {

void PollingBackend::init()
{
    m_devices.clear();
    m_readings.assign(channelCount(), PadReading{});
    // A keyboard is always there: waiting for the first scan, 30 frames of
    // a start whose first frames are slow, would drop the keys pressed on
    // the first screen.
    if (m_keys)
        if (const PadReading* reading = readChannel(kKeyboardChannel))
            attach(kKeyboardChannel, *reading);
}

void PollingBackend::shutdown()
{
    m_devices.clear();
}

const PadReading* PollingBackend::readChannel(unsigned channel)
{
    if (channel == kKeyboardChannel) {
        if (!m_keys)
            return nullptr;
        readKeyboardPad(*m_keys, m_keyboardReading);
        return &m_keyboardReading;
    }
    if (channel >= m_readings.size())
        m_readings.resize(channel + 1);
    PadReading& reading = m_readings[channel];
    return read(channel, reading) ? &reading : nullptr;
}

void PollingBackend::detectDevices()
{
    refresh();
    const unsigned channels = channelCount();
    for (unsigned channel = 0; channel < channels; ++channel) {
        const PadReading* reading = readChannel(channel);
        const long index = findChannel(channel);
        if (index >= 0) {
            const Device& known = *m_devices[static_cast<size_t>(index)].device;
            if (reading && reading->vendorID == known.vendorID && reading->productID == known.productID)
                continue;
            remove(static_cast<size_t>(index));
        }
        if (reading)
            attach(channel, *reading);
    }
    if (m_keys && findChannel(kKeyboardChannel) < 0)
        if (const PadReading* reading = readChannel(kKeyboardChannel))
            attach(kKeyboardChannel, *reading);
}

void PollingBackend::setKeyboard(const KeySource* keys)
{
    m_keys = keys;
    // Taken away: reported removed at the next processEvents.
}

void PollingBackend::processEvents()
{
    refresh();
    for (size_t index = 0; index < m_devices.size();) {
        Entry& entry = m_devices[index];
        const PadReading* reading = readChannel(entry.channel);
        if (!reading || reading->vendorID != entry.device->vendorID || reading->productID != entry.device->productID) {
            // A pad put in its place is attached at the next scan.
            remove(index);
            continue;
        }
        apply(*entry.device, *reading);
        ++index;
    }
}

void PollingBackend::apply(Device& device, const PadReading& reading)
{
    if (device.axisStates.size() != reading.axes.size())
        device.axisStates.resize(reading.axes.size(), 0.0f);
    for (size_t axis = 0; axis < reading.axes.size(); ++axis) {
        if (device.axisStates[axis] == reading.axes[axis])
            continue;
        device.axisStates[axis] = reading.axes[axis];
        if (m_listener)
            m_listener->onAxisMoved(device, static_cast<unsigned>(axis), reading.axes[axis]);
    }
    if (device.buttonStates.size() != reading.buttons.size())
        device.buttonStates.resize(reading.buttons.size(), 0);
    for (size_t button = 0; button < reading.buttons.size(); ++button) {
        const uint8_t down = reading.buttons[button] ? 1 : 0;
        if (device.buttonStates[button] == down)
            continue;
        device.buttonStates[button] = down;
        if (!m_listener)
            continue;
        if (down)
            m_listener->onButtonDown(device, static_cast<unsigned>(button));
        else
            m_listener->onButtonUp(device, static_cast<unsigned>(button));
    }
}

void PollingBackend::attach(unsigned channel, const PadReading& reading)
{
    auto device = std::make_unique<Device>();
    device->deviceID = lowestFreeID();
    device->vendorID = reading.vendorID;
    device->productID = reading.productID;
    // Axes as read; buttons start released, so buttons held while the pad
    // is plugged in are reported by the next processEvents.
    device->axisStates = reading.axes;
    device->buttonStates.assign(reading.buttons.size(), 0);
    // Real pads go before the keyboard pad, so a pad, when present, takes
    // the first input ids.
    auto place = m_devices.end();
    if (channel != kKeyboardChannel)
        place = std::find_if(m_devices.begin(), m_devices.end(),
            [](const Entry& entry) { return entry.channel == kKeyboardChannel; });
    const Device& added = *m_devices.insert(place, Entry{std::move(device), channel})->device;
    if (m_listener)
        m_listener->onDeviceAttached(added);
}

void PollingBackend::remove(size_t index)
{
    // The listener sees the list without the device, so the mappings it
    // rebuilds match the list that later reads use.
    std::unique_ptr<Device> device = std::move(m_devices[index].device);
    m_devices.erase(m_devices.begin() + static_cast<long>(index));
    if (m_listener)
        m_listener->onDeviceRemoved(*device);
}

unsigned PollingBackend::lowestFreeID() const
{
    for (unsigned id = 0;; ++id) {
        const bool used = std::any_of(m_devices.begin(), m_devices.end(),
            [id](const Entry& entry) { return entry.device->deviceID == id; });
        if (!used)
            return id;
    }
}

long PollingBackend::findChannel(unsigned channel) const
{
    for (size_t index = 0; index < m_devices.size(); ++index)
        if (m_devices[index].channel == channel)
            return static_cast<long>(index);
    return -1;
}

unsigned PollingBackend::numDevices() const
{
    return static_cast<unsigned>(m_devices.size());
}

const Device* PollingBackend::deviceAtIndex(unsigned index) const
{
    return index < m_devices.size() ? m_devices[index].device.get() : nullptr;
}

} // namespace VRN::Gamepad

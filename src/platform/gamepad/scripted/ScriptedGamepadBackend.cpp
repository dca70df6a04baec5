/*
 * A test backend whose pads are set by hand. Each plug takes a new channel in m_pads. read() hands
 * the stored reading to PollingBackend, which turns the changes into attach, button and removal
 * events at the next detectDevices or processEvents. It also counts init and shutdown calls.
 */
#include "platform/gamepad/scripted/ScriptedGamepadBackend.h"

namespace VRN::Gamepad {

void ScriptedGamepadBackend::init()
{
    ++m_initCount;
    PollingBackend::init();
}

void ScriptedGamepadBackend::shutdown()
{
    ++m_shutdownCount;
    PollingBackend::shutdown();
}

// The pad starts with every button released and every axis at 0.
unsigned ScriptedGamepadBackend::plug(unsigned vendorID, unsigned productID, unsigned buttons, unsigned axes)
{
    PadReading reading;
    reading.vendorID = vendorID;
    reading.productID = productID;
    reading.buttons.assign(buttons, 0);
    reading.axes.assign(axes, 0.0f);
    return plug(reading);
}

unsigned ScriptedGamepadBackend::plug(const PadReading& reading)
{
    // Channels are not reused, so a stale channel number never reaches
    // another pad.
    m_pads.push_back(Pad{true, reading});
    return static_cast<unsigned>(m_pads.size() - 1);
}

void ScriptedGamepadBackend::unplug(unsigned channel)
{
    // The slot stays, so read() reports the channel empty and the next processEvents removes the
    // device.
    if (Pad* p = pad(channel))
        p->plugged = false;
}

void ScriptedGamepadBackend::setButton(unsigned channel, unsigned button, bool down)
{
    Pad* p = pad(channel);
    // Out-of-range buttons are ignored. Listeners hear of the change only at the next
    // processEvents.
    if (p && button < p->reading.buttons.size())
        p->reading.buttons[button] = down ? 1 : 0;
}

void ScriptedGamepadBackend::setAxis(unsigned channel, unsigned axis, float value)
{
    Pad* p = pad(channel);
    if (p && axis < p->reading.axes.size())
        p->reading.axes[axis] = value;
}

void ScriptedGamepadBackend::setReading(unsigned channel, const PadReading& reading)
{
    // Changing the ids here makes processEvents remove the device, and the next detectDevices
    // attaches it again.
    if (Pad* p = pad(channel))
        p->reading = reading;
}

ScriptedGamepadBackend::Pad* ScriptedGamepadBackend::pad(unsigned channel)
{
    // Channels that were never plugged give null, so every setter ignores them.
    return channel < m_pads.size() ? &m_pads[channel] : nullptr;
}

bool ScriptedGamepadBackend::read(unsigned channel, PadReading& reading)
{
    const Pad* p = pad(channel);
    if (!p || !p->plugged)
        return false;
    reading = p->reading;
    return true;
}

} // namespace VRN::Gamepad

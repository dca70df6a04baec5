/*
 * Connects a gamepad backend to the input manager. The handler is the backend's listener: attach
 * and remove events rebuild its per-slot tables, where a slot is a device's index in the backend
 * (below kMaxDevices). Button events are turned from raw numbers into engine buttons through
 * reverse maps and passed on under the slot's input ID. Polled reads go the other way, from input
 * ID to slot to raw number. init must run before devices arrive because it fills the model tables;
 * check then starts the backend, update pumps it once per frame, and shutdown stops it.
 */
#include "input/GamepadHandler.h"

#include "core/Singleton.h"
#include "input/InputEvents.h"
#include "input/InputManager.h"
#include "platform/Logger.h"
#include "platform/gamepad/GamepadModels.h"

#include <algorithm>

namespace VRN {

// Model tables from engine button and axis numbers to raw numbers; they hold zeros until
// buildModelTables runs in init.
std::array<uint32_t, Joy::ButtonCount> VRN_MAP_SONY_SIXAXIS_BUTTONS{};
std::array<uint32_t, Joy::ButtonCount> VRN_MAP_LOGI_RUMBLEPAD2_BUTTONS{};
std::array<uint32_t, Joy::ButtonCount> VRN_MAP_HAMA_BUTTONS{};
std::array<uint32_t, Joy::ButtonCount> VRN_MAP_MSFT_XBOX360_BUTTONS{};
std::array<uint32_t, Joy::ButtonCount> VRN_MAP_SAITEK_JESS_BUTTONS{};
std::array<uint32_t, Joy::AxisCount> VRN_MAP_SONY_SIXAXIS_AXIS{};
std::array<uint32_t, Joy::AxisCount> VRN_MAP_LOGI_RUMBLEPAD2_AXIS{};
std::array<uint32_t, Joy::AxisCount> VRN_MAP_HAMA_AXIS{};
std::array<uint32_t, Joy::AxisCount> VRN_MAP_MSFT_XBOX360_AXIS{};
std::array<uint32_t, Joy::AxisCount> VRN_MAP_SAITEK_JESS_AXIS{};

namespace {

using Gamepad::Model;

void buildModelTables()
{
    VRN_MAP_SONY_SIXAXIS_BUTTONS = Gamepad::buttonTable(Model::SonySixaxis);
    VRN_MAP_LOGI_RUMBLEPAD2_BUTTONS = Gamepad::buttonTable(Model::LogitechRumblePad2);
    VRN_MAP_HAMA_BUTTONS = Gamepad::buttonTable(Model::Hama);
    VRN_MAP_MSFT_XBOX360_BUTTONS = Gamepad::buttonTable(Model::MicrosoftXbox360);
    VRN_MAP_SAITEK_JESS_BUTTONS = Gamepad::buttonTable(Model::SaitekJess);
    // Every model's axis table is the identity, so engine axis n reads raw axis n on any model.
    for (auto* axes : {&VRN_MAP_SONY_SIXAXIS_AXIS, &VRN_MAP_LOGI_RUMBLEPAD2_AXIS, &VRN_MAP_HAMA_AXIS,
             &VRN_MAP_MSFT_XBOX360_AXIS, &VRN_MAP_SAITEK_JESS_AXIS})
        for (uint32_t axis = 0; axis < Joy::AxisCount; ++axis)
            (*axes)[axis] = axis;
}

const std::array<uint32_t, Joy::ButtonCount>& modelButtons(Model model)
{
    // The keyboard shares the Sixaxis table; LogitechRumblePad2, and any model value outside the
    // cases, falls through to the Logitech table.
    switch (model) {
    case Model::SonySixaxis:
    case Model::Keyboard: // the engine's numbering
        return VRN_MAP_SONY_SIXAXIS_BUTTONS;
    case Model::MicrosoftXbox360:
        return VRN_MAP_MSFT_XBOX360_BUTTONS;
    case Model::Hama:
        return VRN_MAP_HAMA_BUTTONS;
    case Model::SaitekJess:
        return VRN_MAP_SAITEK_JESS_BUTTONS;
    case Model::LogitechRumblePad2:
        break;
    }
    return VRN_MAP_LOGI_RUMBLEPAD2_BUTTONS;
}

const std::array<uint32_t, Joy::AxisCount>& modelAxes(Model model)
{
    // Chooses axes by the same model cases as modelButtons.
    switch (model) {
    case Model::SonySixaxis:
    case Model::Keyboard:
        return VRN_MAP_SONY_SIXAXIS_AXIS;
    case Model::MicrosoftXbox360:
        return VRN_MAP_MSFT_XBOX360_AXIS;
    case Model::Hama:
        return VRN_MAP_HAMA_AXIS;
    case Model::SaitekJess:
        return VRN_MAP_SAITEK_JESS_AXIS;
    case Model::LogitechRumblePad2:
        break;
    }
    return VRN_MAP_LOGI_RUMBLEPAD2_AXIS;
}

// Only devices with this product ID are read for accelerometer values in updateAccelerometers.
constexpr unsigned kSixaxisProduct = 616;

} // namespace

// --- RingBuffers ---

void RingBuffers::reset()
{
    // Zeroes cursors and samples, so the first three readings are averaged together with zeros.
    cursors = {};
    samples = {};
}

void RingBuffers::addValue(unsigned component, float value)
{
    if (component >= cursors.size())
        return;
    uint32_t& cursor = cursors[component];
    // The cursor advances before the write, so after reset the first sample lands in slot 1; the
    // three slots always hold the latest three samples.
    cursor = (cursor + 1) % 3;
    samples[component][cursor] = value;
}

float RingBuffers::getValue(unsigned component) const
{
    if (component >= samples.size())
        return 0.0f;
    const auto& s = samples[component];
    // Averages all three slots: after reset, one sample of 0.9 reads as 0.3, and only the third
    // reading gives a true average.
    return (s[0] + s[1] + s[2]) / 3.0f;
}

// --- GamePadHandler ---

GamePadHandler::GamePadHandler()
    : m_backend(Gamepad::createNullBackend())
{
    // With the null backend from the initializer, calls made before check() still have a backend
    // to forward to; all device and input IDs start unassigned.
    clearDeviceTables();
}

GamePadHandler::~GamePadHandler()
{
    // Only a started backend is shut down, matching the single init done in check or setBackend.
    if (m_started)
        m_backend->shutdown();
}

void GamePadHandler::clearDeviceTables()
{
    m_deviceSlotOfId.fill(kNone);
    m_inputDeviceOfId.fill(kNone);
}

void GamePadHandler::init()
{
    // Each slot starts with identity forward maps and reverse maps of zeros, so every raw number
    // reverse-maps to engine entry 0 until a device's model fills the map.
    for (unsigned d = 0; d < kMaxDevices; ++d) {
        for (uint32_t b = 0; b < Joy::ButtonCount; ++b)
            m_buttonMap[d][b] = b;
        for (uint32_t a = 0; a < Joy::AxisCount; ++a)
            m_axisMap[d][a] = a;
        m_reverseButtonMap[d].fill(0);
        m_reverseAxisMap[d].fill(0);
    }
    // Also frees every registered input ID; the ring buffers are then replaced with fresh ones.
    clearDeviceTables();
    m_ringBuffers = std::make_unique<std::array<RingBuffers, kMaxDevices>>();
    for (RingBuffers& buffers : *m_ringBuffers)
        buffers.init();
    // Fills the model tables that checkAllDevices copies; a device that attaches before this gets
    // tables of zeros.
    buildModelTables();
}

void GamePadHandler::setBackend(std::unique_ptr<Gamepad::Backend> backend)
{
    const bool wasStarted = m_started;
    // A running backend is detached and stopped before it is replaced. The slots of its devices
    // are cleared because no removal events will come, while input IDs keep their slots.
    if (m_started) {
        m_backend->setListener(nullptr);
        m_backend->shutdown();
        m_started = false;
        // Its devices are gone without removal events.
        std::fill(m_deviceSlotOfId.begin(), m_deviceSlotOfId.end(), kNone);
    }
    m_backend = backend ? std::move(backend) : Gamepad::createNullBackend();
    // Marks the choice so check() will not replace it with the platform backend; a null argument
    // installs the null backend.
    m_backendChosen = true;
    if (wasStarted) {
        m_backend->setListener(this);
        m_backend->init();
        m_started = true;
    }
}

void GamePadHandler::check()
{
    // The platform backend is chosen only on the first call, and only when setBackend has not
    // already chosen one.
    if (!m_backendChosen) {
        m_backend = Gamepad::createPlatformBackend();
        // The front end and the menus read pads only: the keyboard is one.
        m_backend->setKeyboard(m_keys);
        m_backendChosen = true;
    }
    // Later calls do nothing once the backend is started.
    if (m_started)
        return;
    m_detectCountdown = kDetectInterval;
    m_backend->setListener(this);
    m_backend->init();
    m_started = true;
}

void GamePadHandler::update()
{
    if (!m_started)
        return;
    // Counts update calls: with interval N, devices are re-detected on every Nth call, and a
    // countdown of 0 stops detection.
    if (m_detectCountdown > 0 && --m_detectCountdown == 0) {
        m_backend->detectDevices();
        m_detectCountdown = kDetectInterval;
    }
    // Events are processed before the accelerometer read of the same call.
    m_backend->processEvents();
    updateAccelerometers();
}

void GamePadHandler::updateAccelerometers()
{
    // Ring buffers exist only between init and shutdown.
    if (!m_ringBuffers)
        return;
    static constexpr std::array<Joy::Axis, 3> kSensorAxes = {Joy::AccelerometerX, Joy::AccelerometerY, Joy::AccelerometerZ};
    const unsigned count = std::min(m_backend->numDevices(), kMaxDevices);
    for (unsigned d = 0; d < count; ++d) {
        const Gamepad::Device* device = m_backend->deviceAtIndex(d);
        if (!device || device->productID != kSixaxisProduct)
            continue;
        for (unsigned component = 0; component < 3; ++component) {
            // The raw axis comes from the Sixaxis axis table, which is the identity after init, so
            // each component reads the raw axis of its Joy accelerometer number.
            const uint32_t raw = VRN_MAP_SONY_SIXAXIS_AXIS[kSensorAxes[component]];
            // A pad without the sensor (no such axis) reads as at rest.
            setAccelerometer(d, component, raw < device->numAxes() ? device->axisStates[raw] : 0.0f);
        }
        const std::array<float, 3> acceleration = accelerometer(d);
        // Emitted on every update for every matching device, keyed by device index rather than
        // input ID, carrying the three-sample averages.
        InputEvents::OnAcceleration.emit(d, glm::vec3(acceleration[0], acceleration[1], acceleration[2]));
    }
}

void GamePadHandler::shutdown()
{
    if (m_started) {
        m_backend->shutdown();
        m_backend->setListener(nullptr);
        m_started = false;
    }
    // Device slots and sensor buffers are dropped, while input IDs and the mapping tables remain.
    m_deviceSlotOfId.fill(kNone);
    m_ringBuffers.reset();
}

uint32_t GamePadHandler::registerInputID()
{
    // Input ID n is always bound to slot n and the first free ID is taken, so with 0 and 1 in use,
    // 2 is returned and reads slot 2; kNone comes back when all kMaxDevices IDs are taken.
    for (uint32_t id = 0; id < kMaxDevices; ++id) {
        if (m_inputDeviceOfId[id] == kNone) {
            m_inputDeviceOfId[id] = id;
            return id;
        }
    }
    return kNone;
}

void GamePadHandler::unregisterInputID(uint32_t inputID)
{
    if (inputID < kMaxDevices)
        m_inputDeviceOfId[inputID] = kNone;
}

uint32_t GamePadHandler::getDeviceInputID(unsigned deviceID) const
{
    const uint32_t d = deviceSlotOfId(deviceID);
    // An unknown device ID, or a slot at or beyond kMaxDevices, gives 0; a slot without a
    // registered input gives kNone.
    return d < kMaxDevices ? m_inputDeviceOfId[d] : 0;
}

uint32_t GamePadHandler::deviceSlotOfId(unsigned deviceID) const
{
    return deviceID < kMaxDeviceIDs ? m_deviceSlotOfId[deviceID] : kNone;
}

Joy::Button GamePadHandler::reverseButton(unsigned deviceIndex, unsigned rawButton) const
{
    // Out-of-range indices give Joy::Select.
    if (deviceIndex >= kMaxDevices || rawButton >= kRawButtons)
        return Joy::Select;
    return static_cast<Joy::Button>(m_reverseButtonMap[deviceIndex][rawButton]);
}

unsigned GamePadHandler::gamepadCount() const
{
    return m_backend->numDevices();
}

const Gamepad::Device* GamePadHandler::getDevice(unsigned deviceIndex) const
{
    return m_backend->deviceAtIndex(deviceIndex);
}

const Gamepad::Device* GamePadHandler::deviceOfInput(uint32_t inputID, unsigned& deviceIndex) const
{
    if (inputID >= kMaxDevices)
        return nullptr;
    // deviceIndex is written only when a slot is found.
    const uint32_t d = m_inputDeviceOfId[inputID];
    if (d >= kMaxDevices)
        return nullptr;
    deviceIndex = d;
    return m_backend->deviceAtIndex(d);
}

unsigned GamePadHandler::gamepadVendor(uint32_t inputID) const
{
    unsigned d = 0;
    const Gamepad::Device* device = deviceOfInput(inputID, d);
    return device ? device->vendorID : 0;
}

unsigned GamePadHandler::gamepadType(uint32_t inputID) const
{
    unsigned d = 0;
    const Gamepad::Device* device = deviceOfInput(inputID, d);
    return device ? device->productID : 0;
}

bool GamePadHandler::gamepadButton(uint32_t inputID, Joy::Button button) const
{
    unsigned d = 0;
    const Gamepad::Device* device = deviceOfInput(inputID, d);
    const auto b = static_cast<unsigned>(button);
    if (!device || b >= Joy::ButtonCount)
        return false;
    // A button the model does not have never reads as held, even on a pad
    // that has a raw button of the marker's number.
    const uint32_t raw = m_buttonMap[d][b];
    if (raw == Gamepad::kAbsentButton)
        return false;
    return raw < device->numButtons() && device->buttonStates[raw] != 0;
}

float GamePadHandler::gamepadAxis(uint32_t inputID, Joy::Axis axis) const
{
    unsigned d = 0;
    const Gamepad::Device* device = deviceOfInput(inputID, d);
    if (!device)
        return 0.0f;
    const auto a = static_cast<unsigned>(axis);
    // An axis that the model or the pad lacks reads as -1, or as 0 for the pressure axes once
    // rescaled.
    float value = -1.0f;
    if (a < Joy::AxisCount) {
        const uint32_t raw = m_axisMap[d][a];
        if (raw < device->numAxes())
            value = device->axisStates[raw];
    }
    // Axes from PressureUp on are rescaled from -1..1 to 0..1, so a raw 0.5 reads as 0.75.
    if (a >= Joy::PressureUp)
        value = (value + 1.0f) / 2.0f;
    return value;
}

void GamePadHandler::calibrate(uint32_t /*inputID*/)
{
    VRN_LOG(Warning, "Calibration not yet implemented for this platform!");
}

void GamePadHandler::setGamepadButton(unsigned deviceID, unsigned rawButton, bool pressed)
{
    // Devices that are gone or beyond the eighth are not translated, nor raw
    // numbers past the reverse map. Raw 22 is translated like the others: its
    // entry names the model's last button marked absent.
    const uint32_t d = deviceSlotOfId(deviceID);
    if (d >= kMaxDevices || rawButton >= kRawButtons)
        return;
    // The input ID is passed on even when it is kNone for a slot that no input has registered.
    const uint32_t inputID = m_inputDeviceOfId[d];
    const Joy::Button button = reverseButton(d, rawButton);
    Singleton<InputManager>::instance()->setGamepadButton(inputID, button, pressed);
}

void GamePadHandler::setAccelerometer(unsigned deviceIndex, unsigned component, float value)
{
    if (m_ringBuffers && deviceIndex < kMaxDevices)
        (*m_ringBuffers)[deviceIndex].addValue(component, value);
}

std::array<float, 3> GamePadHandler::accelerometer(unsigned deviceIndex) const
{
    if (!m_ringBuffers || deviceIndex >= kMaxDevices)
        return {0.0f, 0.0f, 0.0f};
    const RingBuffers& buffers = (*m_ringBuffers)[deviceIndex];
    return {buffers.getValue(0), buffers.getValue(1), buffers.getValue(2)};
}

void GamePadHandler::checkAllDevices()
{
    const unsigned count = m_backend->numDevices();
    for (unsigned d = 0; d < count; ++d) {
        const Gamepad::Device* device = m_backend->deviceAtIndex(d);
        if (!device)
            continue;
        // A device ID's slot is its index in the backend, recorded for every device, even past
        // kMaxDevices, where later range checks stop its events.
        if (device->deviceID < kMaxDeviceIDs)
            m_deviceSlotOfId[device->deviceID] = d;
        if (d >= kMaxDevices)
            continue;
        // The model comes from the product ID; the forward maps are copied from its tables and the
        // reverse maps are rebuilt from them.
        const Model model = Gamepad::modelForProduct(device->productID);
        const auto& buttons = modelButtons(model);
        const auto& axes = modelAxes(model);
        assignMapping(axes.data(), m_axisMap[d].data(), Joy::AxisCount);
        assignMapping(buttons.data(), m_buttonMap[d].data(), Joy::ButtonCount);
        assignReverseMapping(m_axisMap[d].data(), m_reverseAxisMap[d].data(), Joy::AxisCount, Joy::AxisCount);
        assignReverseMapping(m_buttonMap[d].data(), m_reverseButtonMap[d].data(), Joy::ButtonCount, kRawButtons);
    }
}

void GamePadHandler::registerDevice(const Gamepad::Device& /*device*/)
{
    // Every attach rescans all backend devices rather than only the new one.
    checkAllDevices();
}

void GamePadHandler::unregisterDevice(const Gamepad::Device& device)
{
    // Rescans first and then clears the removed ID, so its entry ends at kNone even if the rescan
    // entered it again.
    checkAllDevices();
    if (device.deviceID < kMaxDeviceIDs)
        m_deviceSlotOfId[device.deviceID] = kNone;
}

void GamePadHandler::assignMapping(const uint32_t* source, uint32_t* destination, unsigned count)
{
    std::copy(source, source + count, destination);
}

void GamePadHandler::assignReverseMapping(const uint32_t* source, uint32_t* destination, unsigned count,
    unsigned destinationSize)
{
    // Raw numbers at or beyond destinationSize are skipped, and when two engine entries share a
    // raw number the later engine entry wins.
    for (unsigned i = 0; i < count; ++i)
        if (source[i] < destinationSize)
            destination[source[i]] = i;
}

void GamePadHandler::onDeviceAttached(const Gamepad::Device& device)
{
    VRN_LOG(Warning, "Device ID %u attached (vendor = 0x%X; product = 0x%X)", device.deviceID, device.vendorID,
        device.productID);
    registerDevice(device);
}

void GamePadHandler::onDeviceRemoved(const Gamepad::Device& device)
{
    VRN_LOG(Warning, "Device ID %u removed", device.deviceID);
    unregisterDevice(device);
}

void GamePadHandler::onButtonDown(const Gamepad::Device& device, unsigned button)
{
    // Button events are routed by device ID, which setGamepadButton turns into a slot.
    setGamepadButton(device.deviceID, button, true);
}

void GamePadHandler::onButtonUp(const Gamepad::Device& device, unsigned button)
{
    setGamepadButton(device.deviceID, button, false);
}

void GamePadHandler::onAxisMoved(const Gamepad::Device& /*device*/, unsigned /*axis*/, float /*value*/)
{
    // Axes are read when asked.
}

} // namespace VRN

/*
 * Turns the SFML window's events into InputSink calls in engine terms. init() must fill the key
 * table before the first event arrives. update() drains the queue through handleEvent, which
 * dispatches each event by type. The shared KeyStates turn key repeats into a single keyDown and
 * let focus loss release held modifiers. The last press is remembered for double clicks. x is
 * clamped to zero or more, and y is flipped against the queue's window height so the origin sits
 * at the bottom left.
 */
#include "platform/window/sfml/WindowEventSource.h"

#include "platform/system/System.h"

#include <SFML/Window/Event.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace VRN::Internal {

namespace {

using SfKey = sf::Keyboard::Key;

// init fills the letter, digit and function-key runs by offset from their first key, which is only
// correct while SFML keeps each run contiguous.
static_assert(sf::Keyboard::Z - sf::Keyboard::A == 25);
static_assert(sf::Keyboard::Num9 - sf::Keyboard::Num0 == 9);
static_assert(sf::Keyboard::F12 - sf::Keyboard::F1 == 11);

struct KeyRow {
    SfKey key;
    Key::Code code;
};

// Keys outside the letter, digit and function-key runs. Insert reads as
// Return, the keypad's 1/7/5/3 as arrows and the system keys as controls.
const KeyRow KEY_ROWS[] = {
    {sf::Keyboard::Backspace, Key::Backspace},
    {sf::Keyboard::Tab, Key::Tab},
    {sf::Keyboard::Enter, Key::Return},
    {sf::Keyboard::Escape, Key::Escape},
    {sf::Keyboard::Space, Key::Space},
    {sf::Keyboard::Delete, Key::Delete},
    {sf::Keyboard::Insert, Key::Return},
    {sf::Keyboard::Add, Key::Plus},
    {sf::Keyboard::Equal, Key::Plus},
    {sf::Keyboard::Subtract, Key::Minus},
    {sf::Keyboard::Hyphen, Key::Minus},
    {sf::Keyboard::Comma, Key::Comma},
    {sf::Keyboard::Period, Key::Period},
    {sf::Keyboard::Up, Key::Up},
    {sf::Keyboard::Down, Key::Down},
    {sf::Keyboard::Right, Key::Right},
    {sf::Keyboard::Left, Key::Left},
    {sf::Keyboard::Numpad1, Key::Up},
    {sf::Keyboard::Numpad7, Key::Down},
    {sf::Keyboard::Numpad5, Key::Right},
    {sf::Keyboard::Numpad3, Key::Left},
    {sf::Keyboard::Home, Key::Home},
    {sf::Keyboard::End, Key::End},
    {sf::Keyboard::PageUp, Key::PageUp},
    {sf::Keyboard::PageDown, Key::PageDown},
    {sf::Keyboard::LAlt, Key::LeftAlt},
    {sf::Keyboard::LControl, Key::LeftControl},
    {sf::Keyboard::LSystem, Key::LeftControl},
    {sf::Keyboard::LShift, Key::LeftShift},
    {sf::Keyboard::RAlt, Key::RightAlt},
    {sf::Keyboard::RControl, Key::RightControl},
    {sf::Keyboard::RSystem, Key::RightControl},
    {sf::Keyboard::RShift, Key::RightShift},
};

// Released on focus loss when held, in this order: the window never reports
// their release once another application has the keyboard.
const Key::Code FOCUS_MODIFIERS[] = {
    Key::LeftControl, Key::RightControl, Key::LeftAlt,
    Key::RightAlt, Key::LeftShift, Key::RightShift,
};

// A press counts as a double click when the same button was pressed less than 0.5 time units
// earlier and less than 4 pixels away on each axis.
constexpr double DOUBLE_CLICK_TIME = 0.5;
constexpr long long DOUBLE_CLICK_DISTANCE = 4;

// Millionths of a scroll step, truncated; out-of-range values saturate.
int wheelMillionths(float delta)
{
    // A delta of 1.5 becomes 1500000, while 2200 steps gives 2.2e9 and saturates to INT_MAX.
    const double scaled = static_cast<double>(delta) * 1000000.0;
    // NaN is the only value unequal to itself, and it yields no scroll.
    if (scaled != scaled)
        return 0;
    return static_cast<int>(std::clamp(scaled, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

unsigned clampX(int x)
{
    // A negative x becomes 0.
    return x < 0 ? 0u : static_cast<unsigned>(x);
}

} // namespace

EventSource::EventSource(KeyStates& keys, InputSink& sink, EventQueue& queue)
    : m_keys(keys)
    , m_sink(sink)
    , m_queue(&queue)
{
}

EventSource::~EventSource() = default;

void EventSource::init()
{
    // SFML keys with no entry below stay Unknown.
    m_keyTable.fill(Key::Unknown);
    for (int i = 0; i < 26; ++i)
        m_keyTable[sf::Keyboard::A + i] = static_cast<Key::Code>(Key::A + i);
    for (int i = 0; i < 10; ++i)
        m_keyTable[sf::Keyboard::Num0 + i] = static_cast<Key::Code>(Key::Num0 + i);
    for (int i = 0; i < 12; ++i)
        m_keyTable[sf::Keyboard::F1 + i] = static_cast<Key::Code>(Key::F1 + i);
    // Several SFML keys can share one engine code: Add and Equal both give Plus.
    for (const KeyRow& row : KEY_ROWS)
        m_keyTable[row.key] = row.code;
}

Key::Code EventSource::translate(sf::Keyboard::Key key) const
{
    // Negative values, such as SFML's Unknown, and values past the table give Unknown instead of
    // reading outside m_keyTable.
    if (key < 0 || key >= sf::Keyboard::KeyCount)
        return Key::Unknown;
    return m_keyTable[key];
}

void EventSource::update()
{
    sf::Event event;
    // accepting() is checked before every poll, so when a listener quits partway through, the
    // remaining events stay queued.
    while (m_sink.accepting() && m_queue->pollEvent(event))
        handleEvent(event);
}

void EventSource::handleEvent(const sf::Event& event)
{
    switch (event.type) {
    case sf::Event::Closed:
        m_sink.quit();
        break;
    case sf::Event::Resized:
        m_sink.resized(event.size.width, event.size.height);
        break;
    case sf::Event::LostFocus:
        lostFocus();
        break;
    case sf::Event::GainedFocus:
        m_sink.gainedFocus();
        break;
    case sf::Event::TextEntered:
        m_sink.textEntered(event.text.unicode);
        break;
    case sf::Event::KeyPressed:
        keyPressed(event);
        break;
    case sf::Event::KeyReleased:
        keyReleased(event);
        break;
    case sf::Event::MouseWheelScrolled:
        wheelScrolled(event);
        break;
    case sf::Event::MouseButtonPressed:
        mouseButtonPressed(event);
        break;
    case sf::Event::MouseButtonReleased:
        m_sink.mouseUp(clampX(event.mouseButton.x), flipY(event.mouseButton.y),
                       static_cast<Mouse::Button>(event.mouseButton.button));
        break;
    case sf::Event::MouseMoved:
        m_sink.mouseMoved(clampX(event.mouseMove.x), flipY(event.mouseMove.y));
        break;
    case sf::Event::MouseEntered:
        m_sink.mouseEntered();
        break;
    case sf::Event::MouseLeft:
        m_sink.mouseLeft();
        break;
    default:
        // MouseWheelMoved repeats the vertical part of MouseWheelScrolled;
        // joysticks are polled by the gamepad layer; no touch or sensors here.
        break;
    }
}

void EventSource::keyPressed(const sf::Event& event)
{
    // A press SFML cannot identify is dropped entirely.
    if (event.key.code == sf::Keyboard::Unknown)
        return;
    const Key::Code code = translate(event.key.code);
    const bool alt = event.key.alt;
    // The system keys count as controls, as the key table says.
    const bool control = event.key.control || event.key.system;
    const bool shift = event.key.shift;
    // Holding A sends keyDown once and then a keyPressed for each keyboard repeat.
    if (!m_keys.isKeyDown(code)) {
        m_sink.keyDown(code, alt, control, shift);
        m_keys.setKeyDown(code, true);
    }
    m_sink.keyPressed(code, alt, control, shift);
}

void EventSource::keyReleased(const sf::Event& event)
{
    const Key::Code code = translate(event.key.code);
    bool alt = event.key.alt;
    bool control = event.key.control || event.key.system;
    bool shift = event.key.shift;
    // The window reports the flags as they are after the release.
    switch (code) {
    // Releasing the only held shift arrives with shift false, and forcing the flag on makes the
    // release report the modifier it ends.
    case Key::LeftAlt:
    case Key::RightAlt:
        alt = true;
        break;
    case Key::LeftControl:
    case Key::RightControl:
        control = true;
        break;
    case Key::LeftShift:
    case Key::RightShift:
        shift = true;
        break;
    default:
        break;
    }
    // keyUp only follows a recorded keyDown, while keyReleased goes out for every release.
    if (m_keys.isKeyDown(code)) {
        m_sink.keyUp(code, alt, control, shift);
        m_keys.setKeyDown(code, false);
    }
    m_sink.keyReleased(code, alt, control, shift);
}

void EventSource::lostFocus()
{
    // Held modifiers receive only keyReleased, with no flags set. Clearing their state means the
    // next press after focus returns sends keyDown again.
    for (Key::Code code : FOCUS_MODIFIERS) {
        if (m_keys.isKeyDown(code)) {
            m_sink.keyReleased(code, false, false, false);
            m_keys.setKeyDown(code, false);
        }
    }
    m_sink.lostFocus();
}

void EventSource::wheelScrolled(const sf::Event& event)
{
    const int delta = wheelMillionths(event.mouseWheelScroll.delta);
    // A horizontal scroll reaches only mouseWheelXY. A vertical one reaches both calls, but
    // mouseWheel is skipped when the delta truncates to 0, as 0.0000004 does.
    if (event.mouseWheelScroll.wheel == sf::Mouse::HorizontalWheel) {
        m_sink.mouseWheelXY(delta, 0);
        return;
    }
    if (delta != 0)
        m_sink.mouseWheel(delta);
    m_sink.mouseWheelXY(0, delta);
}

void EventSource::mouseButtonPressed(const sf::Event& event)
{
    const unsigned x = clampX(event.mouseButton.x);
    const unsigned y = flipY(event.mouseButton.y);
    const auto button = static_cast<unsigned>(event.mouseButton.button);
    const double now = System::getTime();
    // A press at (100,200) followed 0.3 later by one at (103,198) is a double click, while one at
    // (104,200) is not, since 4 is not below the limit.
    const bool doubleClick = button == m_lastPress.button
        && now - m_lastPress.time < DOUBLE_CLICK_TIME
        && std::llabs(static_cast<long long>(x) - m_lastPress.x) < DOUBLE_CLICK_DISTANCE
        && std::llabs(static_cast<long long>(y) - m_lastPress.y) < DOUBLE_CLICK_DISTANCE;
    // Every press is recorded, a double click included, so a quick third press also reports
    // mouseDoubleDown.
    m_lastPress = {button, now, x, y};
    if (doubleClick)
        m_sink.mouseDoubleDown(x, y, static_cast<Mouse::Button>(button));
    else
        m_sink.mouseDown(x, y, static_cast<Mouse::Button>(button));
}

unsigned EventSource::flipY(int y) const
{
    // With a height of 720, y 0 maps to 720 and y 719 to 1. A y below the window goes negative and
    // clamps to 0, and the long long keeps the subtraction from overflowing.
    const long long flipped = static_cast<long long>(m_queue->windowHeight()) - y;
    return static_cast<unsigned>(std::clamp(flipped, 0LL, static_cast<long long>(UINT_MAX)));
}

} // namespace VRN::Internal

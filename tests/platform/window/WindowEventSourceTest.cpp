/*
 * Tests the pump that turns window events into the engine's input signals. Each test queues
 * sf::Event values on a ScriptedEventQueue, runs one update of an EventSource, and compares the
 * lines a Recorder wrote, one line per signal it received, in order. The fixture replaces the
 * system clock with fakeNow so that double-click timing is set by the test, and a FakeKeys table
 * holds the engine key codes the pump marks as down. Table-driven cases cover key translation,
 * modifier flags, focus loss, wheel scaling, the y flip against a window 768 pixels high and event
 * kinds that raise nothing; separate tests cover double clicks, quitting in the middle of a pump
 * and the full key table.
 */
#include "platform/window/sfml/WindowEventSource.h"

#include "Varnel.h"
#include "core/Singleton.h"
#include "input/InputEvents.h"
#include "input/WindowInput.h"
#include "platform/window/ScriptedEventQueue.h"
#include "platform/system/System.h"

#include <SFML/Window/Event.hpp>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

using namespace VRN;
namespace IE = VRN::InputEvents;

namespace {

// The time the pump reads; SetUp sets it to 100 and tests change it before a pump.
double fakeNow = 0;
double fakeClock() { return fakeNow; }

// A key table indexed by engine code: reads outside 0 to COUNT minus 1 give false, and writes
// there fail the test, so the pump can never write a code it should not.
class FakeKeys final : public Internal::KeyStates {
public:
    bool isKeyDown(Key::Code code) const override { return inRange(code) && down[code]; }
    void setKeyDown(Key::Code code, bool isDown) override
    {
        ASSERT_TRUE(inRange(code)) << code;
        down[code] = isDown;
    }
    static bool inRange(Key::Code code) { return code >= 0 && code < Key::COUNT; }
    std::array<bool, Key::COUNT> down{};
};

// Every input signal, written down as one short line per emit.
class Recorder {
public:
    // Subscribes to every input signal, so any signal a case does not expect shows up as an extra
    // line.
    void connect()
    {
        IE::OnKeyDown.connectMethod<Recorder, &Recorder::keyDown>(this);
        IE::OnKeyUp.connectMethod<Recorder, &Recorder::keyUp>(this);
        IE::OnKeyPressed.connectMethod<Recorder, &Recorder::keyPressed>(this);
        IE::OnKeyReleased.connectMethod<Recorder, &Recorder::keyReleased>(this);
        IE::OnTextInput.connectMethod<Recorder, &Recorder::text>(this);
        IE::OnMouseDown.connectMethod<Recorder, &Recorder::mouseDown>(this);
        IE::OnMouseDoubleDown.connectMethod<Recorder, &Recorder::mouseDoubleDown>(this);
        IE::OnMouseUp.connectMethod<Recorder, &Recorder::mouseUp>(this);
        IE::OnMouseMoved.connectMethod<Recorder, &Recorder::mouseMoved>(this);
        IE::OnMouseWheel.connectMethod<Recorder, &Recorder::wheel>(this);
        IE::OnMouseWheelXY.connectMethod<Recorder, &Recorder::wheelXY>(this);
        IE::OnMouseEntered.connectMethod<Recorder, &Recorder::mouseEntered>(this);
        IE::OnMouseLeft.connectMethod<Recorder, &Recorder::mouseLeft>(this);
        IE::OnResize.connectMethod<Recorder, &Recorder::resize>(this);
        IE::OnLostFocus.connectMethod<Recorder, &Recorder::lostFocus>(this);
        IE::OnGainedFocus.connectMethod<Recorder, &Recorder::gainedFocus>(this);
        IE::OnQuit.connectMethod<Recorder, &Recorder::quit>(this);
        IE::OnCloseWindow.connectMethod<Recorder, &Recorder::closeWindow>(this);
    }
    // Removes this recorder from every signal by its pointer; TearDown calls it so that signals
    // never call into a fixture that is gone.
    void disconnect()
    {
        IE::OnKeyDown.disconnect(this);
        IE::OnKeyUp.disconnect(this);
        IE::OnKeyPressed.disconnect(this);
        IE::OnKeyReleased.disconnect(this);
        IE::OnTextInput.disconnect(this);
        IE::OnMouseDown.disconnect(this);
        IE::OnMouseDoubleDown.disconnect(this);
        IE::OnMouseUp.disconnect(this);
        IE::OnMouseMoved.disconnect(this);
        IE::OnMouseWheel.disconnect(this);
        IE::OnMouseWheelXY.disconnect(this);
        IE::OnMouseEntered.disconnect(this);
        IE::OnMouseLeft.disconnect(this);
        IE::OnResize.disconnect(this);
        IE::OnLostFocus.disconnect(this);
        IE::OnGainedFocus.disconnect(this);
        IE::OnQuit.disconnect(this);
        IE::OnCloseWindow.disconnect(this);
    }

    std::vector<std::string> lines;

private:
    // Builds the name, the engine code, and a space with letters a, c, s only when a flag is set:
    // Z with alt and shift gives "KeyDown 122 as".
    void key(const char* name, Key::Code code, bool alt, bool control, bool shift)
    {
        std::string line = std::string(name) + " " + std::to_string(code);
        if (alt || control || shift) {
            line += ' ';
            if (alt) line += 'a';
            if (control) line += 'c';
            if (shift) line += 's';
        }
        lines.push_back(line);
    }
    // Writes x,y and adds " bN" only for a button of 0 or more; mouseMoved passes no button, so
    // its -1 adds nothing.
    void mouse(const char* name, unsigned x, unsigned y, int button = -1)
    {
        std::string line = std::string(name) + " " + std::to_string(x) + "," + std::to_string(y);
        if (button >= 0)
            line += " b" + std::to_string(button);
        lines.push_back(line);
    }
    void keyDown(Key::Code c, bool a, bool ctl, bool s) { key("KeyDown", c, a, ctl, s); }
    void keyUp(Key::Code c, bool a, bool ctl, bool s) { key("KeyUp", c, a, ctl, s); }
    void keyPressed(Key::Code c, bool a, bool ctl, bool s) { key("KeyPressed", c, a, ctl, s); }
    void keyReleased(Key::Code c, bool a, bool ctl, bool s) { key("KeyReleased", c, a, ctl, s); }
    // The code point is written in decimal: U+00E9 gives "Text 233".
    void text(unsigned codePoint) { lines.push_back("Text " + std::to_string(codePoint)); }
    void mouseDown(unsigned x, unsigned y, Mouse::Button b) { mouse("MouseDown", x, y, b); }
    void mouseDoubleDown(unsigned x, unsigned y, Mouse::Button b) { mouse("MouseDoubleDown", x, y, b); }
    void mouseUp(unsigned x, unsigned y, Mouse::Button b) { mouse("MouseUp", x, y, b); }
    void mouseMoved(unsigned x, unsigned y) { mouse("MouseMoved", x, y); }
    void wheel(int dy) { lines.push_back("Wheel " + std::to_string(dy)); }
    void wheelXY(int dx, int dy) { lines.push_back("WheelXY " + std::to_string(dx) + "," + std::to_string(dy)); }
    void mouseEntered() { lines.push_back("MouseEntered"); }
    void mouseLeft() { lines.push_back("MouseLeft"); }
    void resize(unsigned w, unsigned h) { lines.push_back("Resize " + std::to_string(w) + "," + std::to_string(h)); }
    void lostFocus() { lines.push_back("LostFocus"); }
    void gainedFocus() { lines.push_back("GainedFocus"); }
    void quit() { lines.push_back("Quit"); }
    void closeWindow() { lines.push_back("CloseWindow"); }
};

// Event builders. Key flags are given as letters: "a", "c", "s", "w" (system).
sf::Event plain(sf::Event::EventType type)
{
    // Value-initialised, so a field a test leaves unset reads as zero; that is why a bare Resized
    // gives "Resize 0,0" and a bare TextEntered gives "Text 0".
    sf::Event event{};
    event.type = type;
    return event;
}

sf::Event keyEvent(sf::Event::EventType type, sf::Keyboard::Key code, const std::string& flags)
{
    sf::Event event = plain(type);
    event.key.code = code;
    // Each flag is set when its letter appears anywhere in the string, so the order of the letters
    // does not matter.
    event.key.alt = flags.find('a') != std::string::npos;
    event.key.control = flags.find('c') != std::string::npos;
    event.key.shift = flags.find('s') != std::string::npos;
    // The "w" letter sets system, which the pump reports as control, as SystemKeyCountsAsControl
    // shows.
    event.key.system = flags.find('w') != std::string::npos;
    return event;
}
sf::Event press(sf::Keyboard::Key code, const std::string& flags = "") { return keyEvent(sf::Event::KeyPressed, code, flags); }
sf::Event release(sf::Keyboard::Key code, const std::string& flags = "") { return keyEvent(sf::Event::KeyReleased, code, flags); }

sf::Event button(sf::Event::EventType type, sf::Mouse::Button which, int x, int y)
{
    sf::Event event = plain(type);
    event.mouseButton.button = which;
    event.mouseButton.x = x;
    event.mouseButton.y = y;
    return event;
}
sf::Event click(int x, int y, sf::Mouse::Button which = sf::Mouse::Left) { return button(sf::Event::MouseButtonPressed, which, x, y); }

sf::Event moved(int x, int y)
{
    sf::Event event = plain(sf::Event::MouseMoved);
    event.mouseMove.x = x;
    event.mouseMove.y = y;
    return event;
}

sf::Event scrolled(sf::Mouse::Wheel wheel, float delta)
{
    sf::Event event = plain(sf::Event::MouseWheelScrolled);
    event.mouseWheelScroll.wheel = wheel;
    event.mouseWheelScroll.delta = delta;
    return event;
}

class EventSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is replaced before init, so the source reads fake time from its first call on.
        fakeNow = 100.0;
        System::setTimeSource(&fakeClock);
        source.init();
        recorder.connect();
    }
    void TearDown() override
    {
        recorder.disconnect();
        // A null source puts the default clock back.
        System::setTimeSource(nullptr);
        // A fresh engine object (running) for the next test.
        Singleton<Varnel>::postMain();
    }

    // Queues the events and pumps them in one frame.
    void pump(const std::vector<sf::Event>& events)
    {
        // Appends, so any events left queued by an earlier pump are handled first; a single update
        // then handles them all.
        for (const sf::Event& event : events)
            queue.events.push_back(event);
        source.update();
    }

    FakeKeys keys;
    // The mouse y is flipped against this height: y becomes 768 minus y, clamped at 0.
    VRN::Test::ScriptedEventQueue queue{768};
    InputEventsSink sink;
    // Declared after the keys, sink and queue it refers to, so those are built before it and
    // destroyed after it.
    Internal::EventSource source{keys, sink, queue};
    Recorder recorder;
};

using Lines = std::vector<std::string>;

struct PumpCase {
    const char* name;
    std::vector<sf::Event> events;
    Lines expected;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.name; }

class EventSourcePumpTest : public EventSourceTest, public ::testing::WithParamInterface<PumpCase> {};

TEST_P(EventSourcePumpTest, RaisesTheSignalsInOrder)
{
    pump(GetParam().events);
    EXPECT_EQ(recorder.lines, GetParam().expected);
    // The pump must drain the whole queue when nothing stops it.
    EXPECT_TRUE(queue.events.empty());
}

// Engine codes show as numbers: A is 97 and Z 122. A first press gives KeyDown and KeyPressed,
// repeats give only KeyPressed. Wheel deltas are scaled by a million and truncated: 1.0 gives
// 1000000, -0.5 gives -500000, 4e-7 gives 0 and raises only WheelXY, and 1e10 saturates at
// INT_MAX. Y flips against 768: 0 gives 768, 767 gives 1, 800 clamps to 0 and -10 gives 778. Focus
// loss raises only KeyReleased for each held modifier, and a later release of that modifier raises
// KeyReleased again but no KeyUp.
const PumpCase PUMP_CASES[] = {
    {"AutoRepeatGivesOneDownManyPressed",
     {press(sf::Keyboard::A), press(sf::Keyboard::A), press(sf::Keyboard::A), release(sf::Keyboard::A)},
     {"KeyDown 97", "KeyPressed 97", "KeyPressed 97", "KeyPressed 97", "KeyUp 97", "KeyReleased 97"}},
    {"FlagsTravelWithTheKey",
     {press(sf::Keyboard::Z, "acs"), release(sf::Keyboard::Z, "s")},
     {"KeyDown 122 acs", "KeyPressed 122 acs", "KeyUp 122 s", "KeyReleased 122 s"}},
    {"ShiftReleaseCarriesItsOwnFlag",
     {press(sf::Keyboard::LShift, "s"), release(sf::Keyboard::LShift)},
     {"KeyDown 299 s", "KeyPressed 299 s", "KeyUp 299 s", "KeyReleased 299 s"}},
    {"RightAltReleaseCarriesItsOwnFlag",
     {press(sf::Keyboard::RAlt, "a"), release(sf::Keyboard::RAlt)},
     {"KeyDown 300 a", "KeyPressed 300 a", "KeyUp 300 a", "KeyReleased 300 a"}},
    {"SystemKeyCountsAsControl",
     {press(sf::Keyboard::LSystem, "w"), press(sf::Keyboard::C, "w"), release(sf::Keyboard::LSystem)},
     {"KeyDown 298 c", "KeyPressed 298 c", "KeyDown 99 c", "KeyPressed 99 c", "KeyUp 298 c", "KeyReleased 298 c"}},
    {"UnknownPressIgnoredReleaseGivesCodeZero",
     {press(sf::Keyboard::Unknown), release(sf::Keyboard::Unknown)},
     {"KeyReleased 0"}},
    {"KeyWithoutEngineCodeArrivesAsZero",
     {press(sf::Keyboard::F13), release(sf::Keyboard::F13)},
     {"KeyDown 0", "KeyPressed 0", "KeyUp 0", "KeyReleased 0"}},
    {"ReleaseWithoutPressGivesOnlyReleased",
     {release(sf::Keyboard::B)},
     {"KeyReleased 98"}},
    {"FocusLossReleasesHeldModifiersOnly",
     {press(sf::Keyboard::RShift, "s"), press(sf::Keyboard::LControl, "cs"), press(sf::Keyboard::B, "cs"),
      plain(sf::Event::LostFocus), release(sf::Keyboard::LControl), release(sf::Keyboard::B)},
     {"KeyDown 302 s", "KeyPressed 302 s", "KeyDown 298 cs", "KeyPressed 298 cs", "KeyDown 98 cs", "KeyPressed 98 cs",
      "KeyReleased 298", "KeyReleased 302", "LostFocus",
      "KeyReleased 298 c", "KeyUp 98", "KeyReleased 98"}},
    {"KeypadKeysReadAsArrows",
     {press(sf::Keyboard::Numpad1), press(sf::Keyboard::Numpad7), press(sf::Keyboard::Numpad5), press(sf::Keyboard::Numpad3)},
     {"KeyDown 273", "KeyPressed 273", "KeyDown 274", "KeyPressed 274",
      "KeyDown 275", "KeyPressed 275", "KeyDown 276", "KeyPressed 276"}},
    {"KeypadArrowAndArrowShareTheKeyState",
     {press(sf::Keyboard::Up), press(sf::Keyboard::Numpad1), release(sf::Keyboard::Numpad1), release(sf::Keyboard::Up)},
     {"KeyDown 273", "KeyPressed 273", "KeyPressed 273", "KeyUp 273", "KeyReleased 273", "KeyReleased 273"}},
    {"VerticalWheelRaisesBothSignals",
     {scrolled(sf::Mouse::VerticalWheel, 1.0f), scrolled(sf::Mouse::VerticalWheel, -0.5f)},
     {"Wheel 1000000", "WheelXY 0,1000000", "Wheel -500000", "WheelXY 0,-500000"}},
    {"HorizontalWheelRaisesOnlyXY",
     {scrolled(sf::Mouse::HorizontalWheel, 2.25f), scrolled(sf::Mouse::HorizontalWheel, -1.0f)},
     {"WheelXY 2250000,0", "WheelXY -1000000,0"}},
    {"WheelBelowOneMillionthTruncatesToZero",
     {scrolled(sf::Mouse::VerticalWheel, 4e-7f)},
     {"WheelXY 0,0"}},
    {"HugeWheelDeltaSaturates",
     {scrolled(sf::Mouse::VerticalWheel, 1e10f), scrolled(sf::Mouse::HorizontalWheel, -1e10f)},
     {"Wheel " + std::to_string(INT_MAX), "WheelXY 0," + std::to_string(INT_MAX), "WheelXY " + std::to_string(INT_MIN) + ",0"}},
    {"LegacyWheelEventIsNotCountedTwice",
     {plain(sf::Event::MouseWheelMoved)},
     {}},
    {"TopLeftPixelIsWindowHeight",
     {click(0, 0), button(sf::Event::MouseButtonReleased, sf::Mouse::Left, 0, 0)},
     {"MouseDown 0,768 b0", "MouseUp 0,768 b0"}},
    {"BottomRowIsOne",
     {moved(5, 767), button(sf::Event::MouseButtonReleased, sf::Mouse::Right, 5, 767)},
     {"MouseMoved 5,1", "MouseUp 5,1 b1"}},
    {"PositionsOutsideTheWindowClampAtZero",
     {moved(-5, 800), moved(-1, -10)},
     {"MouseMoved 0,0", "MouseMoved 0,778"}},
    {"WindowNotifications",
     {plain(sf::Event::GainedFocus), plain(sf::Event::MouseEntered), plain(sf::Event::MouseLeft),
      plain(sf::Event::Resized), plain(sf::Event::TextEntered)},
     {"GainedFocus", "MouseEntered", "MouseLeft", "Resize 0,0", "Text 0"}},
    {"JoystickTouchAndSensorEventsAreIgnored",
     {plain(sf::Event::JoystickButtonPressed), plain(sf::Event::JoystickButtonReleased), plain(sf::Event::JoystickMoved),
      plain(sf::Event::JoystickConnected), plain(sf::Event::JoystickDisconnected), plain(sf::Event::TouchBegan),
      plain(sf::Event::SensorChanged)},
     {}},
    {"CloseRaisesQuit",
     {plain(sf::Event::Closed)},
     {"Quit"}},
};

// Uses each case's name as the test name, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(Events, EventSourcePumpTest, ::testing::ValuesIn(PUMP_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventSourceTest, ResizeAndTextCarryTheirValues)
{
    // Unlike the bare events in WindowNotifications, these carry values that must reach the
    // signals unchanged.
    sf::Event resized = plain(sf::Event::Resized);
    resized.size.width = 1280;
    resized.size.height = 720;
    sf::Event text = plain(sf::Event::TextEntered);
    text.text.unicode = 0x00E9;
    pump({resized, text});
    EXPECT_EQ(recorder.lines, (Lines{"Resize 1280,720", "Text 233"}));
}

TEST_F(EventSourceTest, KeyTableFollowsThePumpAndEndsUp)
{
    // After these two presses, A and the left shift are both marked down.
    pump({press(sf::Keyboard::A), press(sf::Keyboard::LShift, "s")});
    EXPECT_TRUE(keys.isKeyDown(Key::A));
    EXPECT_TRUE(keys.isKeyDown(Key::LeftShift));
    pump({release(sf::Keyboard::A), plain(sf::Event::LostFocus)});
    // The whole table is compared against all false: the release cleared A and the focus loss
    // cleared the shift.
    EXPECT_EQ(keys.down, (std::array<bool, Key::COUNT>{}));
}

// Each press is timed; the clock is the press's own time.
struct ClickCase {
    const char* name;
    double time;
    int x, y;
    sf::Mouse::Button which;
    const char* expected;
};

// From the cases: a press is a double click when it has the same button as the last press, comes
// 0.3 s after it and lies within 3 pixels in each axis; 0.5 s later, another button or 4 pixels
// away starts over. A double click counts as the last press, so a third press 0.3 s later chains.
// Y reads flipped: 100 becomes 668.
TEST_F(EventSourceTest, DoubleClickNeedsSameButtonShortTimeAndSmallDistance)
{
    const ClickCase clicks[] = {
        {"first press", 0.0, 10, 100, sf::Mouse::Left, "MouseDown 10,668 b0"},
        {"0.3 s later, 2 px away", 0.3, 12, 98, sf::Mouse::Left, "MouseDoubleDown 12,670 b0"},
        {"0.3 s after that: chains", 0.6, 12, 98, sf::Mouse::Left, "MouseDoubleDown 12,670 b0"},
        {"0.5 s later is too late", 1.1, 12, 98, sf::Mouse::Left, "MouseDown 12,670 b0"},
        {"other button", 1.2, 12, 98, sf::Mouse::Right, "MouseDown 12,670 b1"},
        {"4 px in x is too far", 1.3, 16, 98, sf::Mouse::Right, "MouseDown 16,670 b1"},
        {"4 px in y is too far", 1.4, 16, 94, sf::Mouse::Right, "MouseDown 16,674 b1"},
        {"3 px in both is near", 1.5, 13, 97, sf::Mouse::Right, "MouseDoubleDown 13,671 b1"},
        {"extra button", 1.6, 13, 97, sf::Mouse::XButton2, "MouseDown 13,671 b4"},
    };
    // The clock is set to each press's own time, and the lines are cleared so that only this
    // press's line is compared.
    for (const ClickCase& c : clicks) {
        fakeNow = 100.0 + c.time;
        recorder.lines.clear();
        pump({click(c.x, c.y, c.which)});
        EXPECT_EQ(recorder.lines, Lines{c.expected}) << c.name;
    }
}

TEST_F(EventSourceTest, FirstPressEverIsNotADoubleClickEvenAtTheRecordsStart)
{
    // The empty record holds time -1 and position -1: a press at time 0 at
    // the bottom-left corner must not match it.
    fakeNow = 0.0;
    // Flipped, y 768 becomes 0, so this press sits at position 0,0 at time 0.
    pump({click(0, 768)});
    EXPECT_EQ(recorder.lines, Lines{"MouseDown 0,0 b0"});
}

// Quits the engine from inside a listener, as the engine's own connection does.
struct Quitter {
    // Stops the engine while the pump is still calling listeners.
    void quit() { Singleton<Varnel>::instance()->quit(); }
};

TEST_F(EventSourceTest, QuitStopsThePumpAndLeavesTheRestQueued)
{
    Quitter quitter;
    IE::OnQuit.connectMethod<Quitter, &Quitter::quit>(&quitter);
    // Closed raises Quit, the Quitter stops the engine, and the pump stops taking events, so the
    // press and the focus event stay queued.
    pump({plain(sf::Event::Closed), press(sf::Keyboard::A), plain(sf::Event::GainedFocus)});
    IE::OnQuit.disconnect(&quitter);

    EXPECT_EQ(recorder.lines, Lines{"Quit"});
    ASSERT_EQ(queue.events.size(), 2u);
    // The events left stay in their order, the press first.
    EXPECT_EQ(queue.events.front().type, sf::Event::KeyPressed);

    source.update(); // still not running: nothing more is taken
    EXPECT_EQ(queue.events.size(), 2u);
}

struct TranslationCase {
    sf::Keyboard::Key key;
    Key::Code code;
};

TEST_F(EventSourceTest, TranslatesKeysByName)
{
    // Several keys share an engine code: Enter and Insert give Return, Add and Equal give Plus,
    // Subtract and Hyphen give Minus, the system keys give control, and keypad 1, 7, 5 and 3 give
    // the arrows; F13, the other keypad keys, Menu, Pause and KeyCount give Unknown.
    const TranslationCase cases[] = {
        {sf::Keyboard::A, Key::A}, {sf::Keyboard::M, Key::M}, {sf::Keyboard::Z, Key::Z},
        {sf::Keyboard::Num0, Key::Num0}, {sf::Keyboard::Num9, Key::Num9},
        {sf::Keyboard::F1, Key::F1}, {sf::Keyboard::F12, Key::F12}, {sf::Keyboard::F13, Key::Unknown},
        {sf::Keyboard::Backspace, Key::Backspace}, {sf::Keyboard::Tab, Key::Tab},
        {sf::Keyboard::Enter, Key::Return}, {sf::Keyboard::Insert, Key::Return},
        {sf::Keyboard::Escape, Key::Escape}, {sf::Keyboard::Space, Key::Space}, {sf::Keyboard::Delete, Key::Delete},
        {sf::Keyboard::Add, Key::Plus}, {sf::Keyboard::Equal, Key::Plus},
        {sf::Keyboard::Subtract, Key::Minus}, {sf::Keyboard::Hyphen, Key::Minus},
        {sf::Keyboard::Comma, Key::Comma}, {sf::Keyboard::Period, Key::Period},
        {sf::Keyboard::Up, Key::Up}, {sf::Keyboard::Down, Key::Down},
        {sf::Keyboard::Right, Key::Right}, {sf::Keyboard::Left, Key::Left},
        {sf::Keyboard::Numpad1, Key::Up}, {sf::Keyboard::Numpad7, Key::Down},
        {sf::Keyboard::Numpad5, Key::Right}, {sf::Keyboard::Numpad3, Key::Left},
        {sf::Keyboard::Numpad2, Key::Unknown}, {sf::Keyboard::Numpad0, Key::Unknown},
        {sf::Keyboard::Home, Key::Home}, {sf::Keyboard::End, Key::End},
        {sf::Keyboard::PageUp, Key::PageUp}, {sf::Keyboard::PageDown, Key::PageDown},
        {sf::Keyboard::LAlt, Key::LeftAlt}, {sf::Keyboard::LControl, Key::LeftControl},
        {sf::Keyboard::LSystem, Key::LeftControl}, {sf::Keyboard::LShift, Key::LeftShift},
        {sf::Keyboard::RAlt, Key::RightAlt}, {sf::Keyboard::RControl, Key::RightControl},
        {sf::Keyboard::RSystem, Key::RightControl}, {sf::Keyboard::RShift, Key::RightShift},
        {sf::Keyboard::Menu, Key::Unknown}, {sf::Keyboard::Pause, Key::Unknown},
        {sf::Keyboard::Unknown, Key::Unknown}, {sf::Keyboard::KeyCount, Key::Unknown},
    };
    for (const TranslationCase& c : cases)
        EXPECT_EQ(source.translate(c.key), c.code) << "sf::Keyboard key " << c.key;
}

TEST(EventSourceWithoutWindow, PumpsNothing)
{
    // No render context window was opened: the default queue is empty.
    FakeKeys keys;
    // The queue that reads the render context's window; no window was opened here.
    RenderContextEventQueue queue;
    InputEventsSink sink;
    Internal::EventSource source(keys, sink, queue);
    source.init();
    source.update();
    source.shutdown();
    // Resets the engine singleton for the tests that follow.
    Singleton<Varnel>::postMain();
}

} // namespace

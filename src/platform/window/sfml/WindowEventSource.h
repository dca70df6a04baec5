#pragma once

#include "platform/window/InputSink.h"
#include "platform/window/Key.h"

#include <SFML/Window/Keyboard.hpp>

#include <array>

namespace sf {
class Event;
}

namespace VRN::Internal {

// The key flags the pump keeps up to date: the input manager's key table.
class KeyStates {
public:
    virtual bool isKeyDown(Key::Code code) const = 0;
    virtual void setKeyDown(Key::Code code, bool down) = 0;

protected:
    ~KeyStates() = default;
};

// Where the pump takes its events from: the window, or a script in tests.
class EventQueue {
public:
    virtual ~EventQueue() = default;
    virtual bool pollEvent(sf::Event& event) = 0;
    // The window's height in pixels; mouse y is flipped against it.
    virtual unsigned windowHeight() const = 0;
};

// The window event pump: turns the window library's events into the
// engine's terms once per frame, hands them to the sink and keeps the key
// table up to date.
class EventSource {
public:
    EventSource(KeyStates& keys, InputSink& sink, EventQueue& queue);
    ~EventSource();
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    // Builds the key translation table.
    void init();
    void shutdown() {}
    // Handles pending events while the sink accepts them; a listener that
    // quits stops the pump and leaves the rest queued.
    void update();
    void handleEvent(const sf::Event& event);

    // Engine code of a window library key; Key::Unknown for keys without one.
    Key::Code translate(sf::Keyboard::Key key) const;

private:
    void keyPressed(const sf::Event& event);
    void keyReleased(const sf::Event& event);
    void lostFocus();
    void wheelScrolled(const sf::Event& event);
    void mouseButtonPressed(const sf::Event& event);
    unsigned flipY(int y) const;

    // The last mouse press, for double clicks.
    struct Press {
        unsigned button = ~0u;
        double time = -1.0;
        long long x = -1;
        long long y = -1;
    };

    KeyStates& m_keys;
    InputSink& m_sink;
    EventQueue* m_queue;
    std::array<Key::Code, sf::Keyboard::KeyCount> m_keyTable{};
    Press m_lastPress;
};

} // namespace VRN::Internal

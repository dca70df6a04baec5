#pragma once

#include "platform/window/sfml/WindowEventSource.h"

#include <SFML/Window/Event.hpp>

#include <deque>

namespace VRN::Test {

// Hands the pump events a test queued, as if from a window of the given height.
class ScriptedEventQueue final : public Internal::EventQueue {
public:
    explicit ScriptedEventQueue(unsigned height = 768) : height(height) {}

    bool pollEvent(sf::Event& event) override
    {
        if (events.empty())
            return false;
        event = events.front();
        events.pop_front();
        return true;
    }
    unsigned windowHeight() const override { return height; }

    std::deque<sf::Event> events;
    unsigned height;
};

} // namespace VRN::Test

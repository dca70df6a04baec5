#include "input/InputManager.h"

#include "input/InputEvents.h"
#include "platform/QuitRequest.h"
#include "platform/SFML/WindowEventSource.h"

namespace VRN {

namespace Internal {
class KeyStateTable final : public KeyStates {
public:
    bool isKeyDown(Key::Code code) const override
    {
        auto index = static_cast<unsigned>(code);
        return index < m_down.size() && m_down[index];
    }
    void setKeyDown(Key::Code code, bool down) override
    {
        auto index = static_cast<unsigned>(code);
        if (index < m_down.size())
            m_down[index] = down;
    }

private:
    std::array<bool, Key::COUNT> m_down{};
};
} // namespace Internal

InputManager::InputManager()
    : m_keys(std::make_unique<Internal::KeyStateTable>())
{
}

InputManager::~InputManager() = default;

void InputManager::init()
{
    m_events = std::make_unique<Internal::EventSource>(*m_keys);
    m_events->init();
}

void InputManager::update()
{
    // The operating system's quit request arrives as a signal between frames.
    if (QuitRequest::consume())
        InputEvents::OnQuit.emit();
    if (m_events)
        m_events->update();
}

void InputManager::checkGamepads()
{
}

void InputManager::shutdown()
{
    if (m_events)
        m_events->shutdown();
    m_events.reset();
}

bool InputManager::isKeyDown(Key::Code code) const
{
    return m_keys->isKeyDown(code);
}

} // namespace VRN

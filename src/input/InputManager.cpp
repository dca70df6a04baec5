#include "input/InputManager.h"

#include "input/InputEvents.h"
#include "platform/QuitRequest.h"

namespace VRN {

void InputManager::init()
{
}

void InputManager::update()
{
    if (QuitRequest::consume())
        InputEvents::OnQuit.emit();
}

void InputManager::checkGamepads()
{
}

void InputManager::shutdown()
{
}

} // namespace VRN

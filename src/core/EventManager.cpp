#include "core/EventManager.h"

namespace VRN {

void EventManager::emitEvent(const char* name, void* data)
{
}

void EventManager::clear()
{
}

} // namespace VRN

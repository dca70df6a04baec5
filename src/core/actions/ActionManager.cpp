#include "core/actions/ActionManager.h"

namespace VRN {

void ActionManager::init(unsigned capacity)
{
}

void ActionManager::update()
{
}

void ActionManager::shutdown()
{
}

} // namespace VRN

#include "componentsystem/ComponentManager.h"

namespace VRN {

void ComponentManager::init()
{
}

void ComponentManager::updateComponents(uint32_t stage)
{
}

void ComponentManager::shutdown()
{
}

} // namespace VRN

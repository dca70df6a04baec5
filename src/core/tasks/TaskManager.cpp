#include "core/tasks/TaskManager.h"

namespace VRN {

void TaskManager::init(unsigned capacity)
{
}

void TaskManager::update()
{
}

void TaskManager::shutdown()
{
}

} // namespace VRN

#include "core/ConfigurationManager.h"

namespace VRN {

void ConfigurationManager::init()
{
}

void ConfigurationManager::shutdown()
{
}

} // namespace VRN

#include "graphics/FontManager.h"

namespace VRN {

void FontManager::init()
{
}

void FontManager::shutdown()
{
}

} // namespace VRN

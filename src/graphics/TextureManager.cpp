#include "graphics/TextureManager.h"

namespace VRN {

void TextureManager::init()
{
}

void TextureManager::shutdown()
{
}

} // namespace VRN

#include "audio/SoundManager.h"

namespace VRN {

void SoundManager::init()
{
}

void SoundManager::update()
{
}

void SoundManager::stop()
{
}

void SoundManager::shutdown()
{
}

} // namespace VRN

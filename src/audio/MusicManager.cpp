#include "audio/MusicManager.h"

namespace VRN {

void MusicManager::init()
{
}

void MusicManager::update()
{
}

void MusicManager::stop()
{
}

} // namespace VRN

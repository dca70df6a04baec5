#include "graphics/animation/AnimationManager.h"

namespace VRN {

void AnimationManager::init()
{
}

void AnimationManager::shutdown()
{
}

} // namespace VRN

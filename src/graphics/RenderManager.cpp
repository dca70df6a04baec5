#include "graphics/RenderManager.h"

namespace VRN {

void RenderManager::init()
{
}

void RenderManager::lock()
{
}

void RenderManager::unlock()
{
}

void RenderManager::predraw()
{
}

void RenderManager::draw()
{
    ++m_drawCount;
}

void RenderManager::shutdown()
{
}

} // namespace VRN

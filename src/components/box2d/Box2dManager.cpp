#include "components/box2d/Box2dManager.h"

#include <box2d/b2_world.h>

namespace VRN {

Box2dManager::Box2dManager() = default;
Box2dManager::~Box2dManager() = default;

void Box2dManager::init()
{
    if (!m_world)
        m_world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
}

void Box2dManager::update(float dt)
{
    ++m_stepCount;
    if (m_world)
        m_world->Step(dt, 10, 10);
}

void Box2dManager::drawDebug()
{
}

void Box2dManager::shutdown()
{
    m_world.reset();
}

} // namespace VRN

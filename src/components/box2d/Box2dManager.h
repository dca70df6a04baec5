#pragma once

#include <memory>

class b2World;

namespace VRN {

// Owner of the physics world, stepped once per simulation tick.
class Box2dManager {
public:
    Box2dManager();
    ~Box2dManager();

    void init();
    void update(float dt);
    void drawDebug();
    void shutdown();
    // Level load: the collision category and group names from the
    // configuration. Level unload: those names are emptied. Collision
    // names come with the physics world's collision tables; until then a
    // level has none and both do nothing.
    void loadConfiguration() {}
    void clearCollisionNames() {}

    b2World* world() const { return m_world.get(); }
    unsigned stepCount() const { return m_stepCount; }

private:
    std::unique_ptr<b2World> m_world;
    unsigned m_stepCount = 0;
};

} // namespace VRN

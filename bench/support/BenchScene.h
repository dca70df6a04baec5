#pragma once
// A scene the game-side benchmarks build by hand: components configured
// from XML as levels configure them, the managers of a level with one
// camera, and a static wind of random forces.
#include "components/box2d/Box2dManager.h"
#include "components/box2d/ForceGrid.h"
#include "components/logic/Pathfinder.h"
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <glm/geometric.hpp>
#include <tinyxml.h>

#include <random>
#include <string>
#include <vector>

namespace VRN::BenchSupport {

// A component added to the node and read from its XML element.
template <class T>
T* addXml(Node* node, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    auto* component = static_cast<T*>(node->addComponent(T::_info.id, nullptr));
    component->loadFromXml(document.RootElement());
    return component;
}

// The game clock of a benchmark's frames: 60 frames per second, never
// paused, from `start`; the benchmark advances `now` and `ticks` itself.
class FrameClock final : public GameClock {
public:
    explicit FrameClock(float start = 0.0f)
        : now(start)
    {
    }
    float currentTime() const override { return now; }
    double frameTime() const override { return 1.0 / 60.0; }
    bool isPaused() const override { return false; }
    void setPaused(bool) override {}
    unsigned tickCount() const override { return ticks; }
    float now;
    unsigned ticks = 0;
};

// The task manager's time source: the installed game clock's time.
inline float gameClockTime()
{
    return GameClock::get() ? GameClock::get()->currentTime() : 0.0f;
}

// The "Path" element of a box of half extents hx, hy round the node.
inline std::string boxPath(float hx, float hy)
{
    const std::string x = std::to_string(hx), y = std::to_string(hy);
    return "<Path points=\"-" + x + " -" + y + ", " + x + " -" + y + ", " + x + " " + y + ", -" + x + " " + y + "\"/>";
}

// The path requests of a frame: the finders whose goal moved since the last
// count (each goal is remembered in `goals`, one per finder).
inline unsigned countNewGoals(const std::vector<Pathfinder*>& finders, std::vector<glm::vec2>& goals)
{
    unsigned requests = 0;
    for (std::size_t i = 0; i < finders.size(); ++i) {
        if (finders[i]->toPosition() != goals[i]) {
            goals[i] = finders[i]->toPosition();
            ++requests;
        }
    }
    return requests;
}

// Configuration, physics, tasks, fresh pools, a scene of `nodeCount` nodes
// and the camera "camera1".
inline void bootLevelScene(unsigned nodeCount)
{
    Singleton<ConfigurationManager>::instance()->init();
    Singleton<Box2dManager>::instance()->init();
    Singleton<TaskManager>::instance()->init(64);
    Singleton<ComponentManager>::instance()->recreatePools();
    NodeManager* nodes = Singleton<NodeManager>::instance();
    nodes->initScene(nodeCount);
    nodes->setSceneState(0);
    auto* camera = new Camera2D("camera1");
    camera->init();
    Singleton<RenderManager>::instance()->registerCamera(camera);
    Singleton<RenderManager>::instance()->useDirectorsCam(false);
}

// Every point of the grid given a static force drawn in [-amplitude,
// amplitude] on each axis.
inline void randomStaticWind(ForceGrid* grid, std::mt19937& random, float amplitude)
{
    std::uniform_real_distribution<float> force(-amplitude, amplitude);
    for (const ForceGrid::GridPoint& point : grid->gridPoints()) {
        auto& p = const_cast<ForceGrid::GridPoint&>(point);
        p.staticForce = glm::vec2(force(random), force(random));
        p.staticForceLength = glm::length(p.staticForce);
    }
}

} // namespace VRN::BenchSupport

/*
 * Each camera test gets fresh registries. SetUp rebuilds the component pools, a 64-node scene, the
 * configuration and a task clock, then saves Camera2D's body velocity reader and installs
 * FakeBody::read in its place. Tests build cameras with makeCamera, which keeps them in m_cameras,
 * and build nodes with makeNode and attach. TearDown undoes this in order: the render manager's
 * cameras are unloaded before the owned cameras are destroyed, and the saved reader is put back
 * before the nodes are deleted.
 */
#pragma once
// A fixture for the camera tests: the registries a camera touches, reset per
// test, a body velocity the cameras read, and nodes with components.
#include "componentsystem/ComponentManager.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/TaskManager.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "support/Probes.h"
#include "support/TaskClock.h"

#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VRN::CameraTests {

using Probes::BoxProbe;

// The body velocity the cameras read: one value for every node, or no body.
struct FakeBody {
    // Static, so the values outlive a single test; SetUp resets both fields.
    static inline bool present = false;
    static inline glm::vec2 velocity{0.0f, 0.0f};
    // The node is ignored, so every node reports the same velocity; with no body, *out is left
    // untouched and false is returned.
    static bool read(const Node*, glm::vec2* out)
    {
        if (present)
            *out = velocity;
        return present;
    }
};

inline NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
inline ConfigurationManager* config() { return Singleton<ConfigurationManager>::instance(); }
inline EventManager* events() { return Singleton<EventManager>::instance(); }
inline TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
inline RenderManager* renderManager() { return Singleton<RenderManager>::instance(); }

class CameraFixture : public ::testing::Test, protected TaskClock {
protected:
    void SetUp() override
    {
        Singleton<ComponentManager>::instance()->recreatePools();
        nodes()->initScene(64);
        nodes()->setSceneState(0);
        config()->init();
        startTaskClock(tasks(), 64);
        FakeBody::present = false;
        FakeBody::velocity = glm::vec2(0.0f);
        // Saved so TearDown can reinstall whatever reader was there before, even a null one.
        m_installedReader = Camera2D::bodyVelocityReader();
        Camera2D::setBodyVelocityReader(&FakeBody::read);
    }

    void TearDown() override
    {
        renderManager()->unloadCameras();
        m_cameras.clear();
        Camera2D::setBodyVelocityReader(m_installedReader);
        nodes()->deleteAll();
        // After deleteAll, a scene of size 0 leaves nothing behind for the next test.
        nodes()->initScene(0);
        Singleton<ComponentManager>::instance()->recreatePools();
        stopTaskClock(tasks());
        config()->shutdown();
        events()->clear();
        ClearSymbols();
    }

    // An initialised camera owned by the test.
    Camera2D* makeCamera(const char* name = "camera1")
    {
        // The camera lives until TearDown clears m_cameras, so the returned pointer is valid only
        // until then.
        m_cameras.push_back(std::make_unique<Camera2D>(name));
        m_cameras.back()->init();
        return m_cameras.back().get();
    }

    static Node* makeNode(const char* name, glm::vec2 position = glm::vec2(0.0f), Node* parent = nullptr)
    {
        // If create returns null, the null is returned as is, with no parenting and no position
        // set.
        Node* node = nodes()->create(name, "level");
        if (node && parent) {
            // Both sides are linked: the parent records the child's handle and the child points
            // back at the parent.
            parent->addChild(node->handle);
            node->setParent(parent);
        }
        if (node)
            node->setPosition(position);
        return node;
    }

    template <class T>
    static T* attach(Node* node)
    {
        // The component id comes from T's registration; the static_cast assumes addComponent built
        // a T for that id.
        return static_cast<T*>(node->addComponent(static_cast<unsigned>(T::_info.id), nullptr));
    }

    std::vector<std::unique_ptr<Camera2D>> m_cameras;
    Camera2D::BodyVelocityReader m_installedReader = nullptr;
};

} // namespace VRN::CameraTests

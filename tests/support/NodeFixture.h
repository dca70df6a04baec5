#pragma once
// A node pool and fresh component pools per test, emptied again afterwards;
// the node tests build on it.
#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "support/ManagerScope.h"

#include <gtest/gtest.h>

class NodeFixture : public ::testing::Test {
    using ManagerScope = TestSupport::ManagerScope;

protected:
    explicit NodeFixture(unsigned capacity = 64)
        : m_capacity(capacity)
    {
    }

    void SetUp() override
    {
        VRN::Singleton<VRN::ComponentManager>::instance()->recreatePools();
        VRN::Singleton<VRN::NodeManager>::instance()->initScene(m_capacity);
        VRN::Singleton<VRN::NodeManager>::instance()->setSceneState(0);
    }

    void TearDown() override
    {
        clearScene();
        VRN::ClearSymbols();
    }

    // Every node and component gone; the symbols stay for the caller's own
    // clean-up that still needs them.
    static void clearScene() { ManagerScope{"NodeManager", "ComponentManager"}; }

    // A node, appended to the parent the way the loaders do it.
    static VRN::Node* make(const char* name, VRN::Node* parent = nullptr)
    {
        VRN::Node* node = VRN::Singleton<VRN::NodeManager>::instance()->create(name, "level");
        if (node && parent) {
            parent->addChild(node->handle);
            node->setParent(parent);
        }
        return node;
    }

private:
    unsigned m_capacity;
};

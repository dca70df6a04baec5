#pragma once
// A node scene and a fresh physics world per test, with helpers that give a
// node a body and fixtures the way a level load does.
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "core/Singleton.h"
#include "support/NodeFixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

class PhysicsFixture : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        VRN::Singleton<VRN::Box2dManager>::instance()->shutdown();
        VRN::Singleton<VRN::Box2dManager>::instance()->init();
    }

    void TearDown() override
    {
        clearScene();
        VRN::Singleton<VRN::Box2dManager>::instance()->shutdown();
        VRN::ClearSymbols();
    }

    static b2World* world() { return VRN::Singleton<VRN::Box2dManager>::instance()->world(); }

    // Allocated, given its record, then placed from the node as the tree is built.
    static VRN::Box2dBody* addBody(VRN::Node* node, int32_t type = b2_dynamicBody)
    {
        auto* body = static_cast<VRN::Box2dBody*>(node->addComponent(VRN::Box2dBody::_info.id, nullptr));
        if (!body)
            return nullptr;
        VRN::Box2dBody::Def def;
        def.bodyType = type;
        body->fromDef(&def, true);
        body->init(nullptr, VRN::INIT_TREE_BUILT);
        return body;
    }

    static VRN::Box2dFixture* addCircle(VRN::Node* node, float radius, bool sensor = false)
    {
        VRN::Box2dFixture::Def def;
        def.shapeType = VRN::Box2dFixture::circle;
        def.radius = radius;
        def.sensor = sensor;
        return addFixture(node, def);
    }

    static VRN::Box2dFixture* addBox(VRN::Node* node, glm::vec2 halfSize)
    {
        VRN::Box2dFixture::Def def;
        def.shapeType = VRN::Box2dFixture::polygon;
        def.halfSize = halfSize;
        return addFixture(node, def);
    }

    static VRN::Box2dFixture* addFixture(VRN::Node* node, const VRN::Box2dFixture::Def& def)
    {
        auto* fixture = static_cast<VRN::Box2dFixture*>(node->addComponent(VRN::Box2dFixture::_info.id, nullptr));
        if (!fixture)
            return nullptr;
        fixture->fromDef(&def, true);
        fixture->init(nullptr, VRN::INIT_TREE_BUILT);
        return fixture;
    }
};

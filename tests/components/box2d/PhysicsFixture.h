#pragma once
// A node scene and a fresh physics world per test, with helpers that give a
// node a body and fixtures the way a level load does.
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "core/Singleton.h"
#include "support/ComponentXml.h"
#include "support/NodeFixture.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <string>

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

    // Configured from XML as a level does, then placed from the node as the
    // tree is built.
    static VRN::Box2dBody* addBody(VRN::Node* node, int32_t type = b2_dynamicBody)
    {
        static const char* const labels[] = {"static", "kinematic", "dynamic"};
        const std::string xml = std::string("<Box2dBody bodyType=\"") + labels[type] + "\"/>";
        auto* body = TestSupport::addFromXml<VRN::Box2dBody>(node, xml.c_str());
        if (body)
            body->init(nullptr, VRN::INIT_TREE_BUILT);
        return body;
    }

    static VRN::Box2dFixture* addCircle(VRN::Node* node, float radius, bool sensor = false)
    {
        return addFixture(node, "<Box2dFixture shapeType=\"circle\" radius=\"" + std::to_string(radius)
                                    + "\" sensor=\"" + (sensor ? "true" : "false") + "\"/>");
    }

    static VRN::Box2dFixture* addBox(VRN::Node* node, glm::vec2 halfSize)
    {
        return addFixture(node, "<Box2dFixture shapeType=\"polygon\" halfSize=\"" + std::to_string(halfSize.x) + " "
                                    + std::to_string(halfSize.y) + "\"/>");
    }

    static VRN::Box2dFixture* addFixture(VRN::Node* node, const std::string& xml)
    {
        auto* fixture = TestSupport::addFromXml<VRN::Box2dFixture>(node, xml.c_str());
        if (fixture)
            fixture->init(nullptr, VRN::INIT_TREE_BUILT);
        return fixture;
    }
};

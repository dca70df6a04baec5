#pragma once
// A node scene and a fresh physics world per test, with helpers that give a
// node a body and fixtures the way a level load does.
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/geometry/Path.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Singleton.h"
#include "support/ComponentXml.h"
#include "support/NodeFixture.h"

#include <tinyxml.h>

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
        physics()->clearCollisionNames();
        physics()->setDebugPrimitives(nullptr);
        physics()->shutdown();
        VRN::Singleton<VRN::ConfigurationManager>::instance()->clear(true);
        VRN::Singleton<VRN::EventManager>::instance()->clear();
        VRN::ClearSymbols();
    }

    static VRN::Box2dManager* physics() { return VRN::Singleton<VRN::Box2dManager>::instance(); }
    static b2World* world() { return physics()->world(); }
    // One simulation tick as the engine runs it: the step, then stage 8.
    static void tick()
    {
        physics()->update(1.0f / 300.0f);
        VRN::Singleton<VRN::ComponentManager>::instance()->updateComponents(VRN::UPDATE_8);
    }

    // A component configured from its XML element, as a level file gives it;
    // the node tree is built separately (build()).
    template <class T>
    static T* addXml(VRN::Node* node, const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        EXPECT_NE(document.RootElement(), nullptr) << xml;
        auto* component = static_cast<T*>(node->addComponent(T::_info.id, nullptr));
        if (component && document.RootElement())
            component->loadFromXml(document.RootElement());
        return component;
    }
    // The stages a level load runs once the tree exists.
    static void build(VRN::Node* root) { root->callInit(nullptr, VRN::INIT_TREE_BUILT); }
    static void loaded(VRN::Node* root) { root->callInit(nullptr, VRN::INIT_LEVEL_LOADED); }

    // Configuration text read as a level's configuration file gives it.
    static void configure(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        ASSERT_NE(document.RootElement(), nullptr) << xml;
        VRN::Singleton<VRN::ConfigurationManager>::instance()->parseScene(
            document.RootElement()->FirstChildElement(), "level");
    }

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

    // Outlines: a square of side 1, and a diamond whose circle has radius 0.5.
    static constexpr const char* UnitBox = "-0.5 -0.5, 0.5 -0.5, 0.5 0.5, -0.5 0.5";
    static constexpr const char* UnitCircle = "0.5 0, 0 0.5, -0.5 0, 0 -0.5";

    // An outline for a fixture of the node: the node's own Path when it has
    // none yet, else a new child's. The path name to give the fixture ("" for
    // the node's own).
    static std::string addOutline(VRN::Node* node, const std::string& points)
    {
        const std::string xml = "<Path points=\"" + points + "\"/>";
        if (!node->getComponentThatImplements<VRN::Path>()) {
            TestSupport::addFromXml<VRN::Path>(node, xml.c_str());
            return "";
        }
        static int outlines = 0;
        const std::string name = "outline" + std::to_string(++outlines);
        TestSupport::addFromXml<VRN::Path>(make(name.c_str(), node), xml.c_str());
        return name;
    }

    static std::string pathAttribute(const std::string& pathName)
    {
        return pathName.empty() ? "" : " pathName=\"" + pathName + "\"";
    }

    // Further attributes of the fixture element follow the shape's own.
    static VRN::Box2dFixture* addCircle(VRN::Node* node, float radius, bool sensor = false,
                                        const std::string& attributes = "")
    {
        const std::string r = std::to_string(radius);
        const std::string path = addOutline(node, r + " 0, 0 " + r + ", -" + r + " 0, 0 -" + r);
        return addFixture(node, "<Box2dFixture shapeType=\"circle\"" + pathAttribute(path) + " sensor=\""
                                    + (sensor ? "true" : "false") + "\" " + attributes + "/>");
    }

    static VRN::Box2dFixture* addBox(VRN::Node* node, glm::vec2 halfSize, const std::string& attributes = "")
    {
        const std::string x = std::to_string(halfSize.x);
        const std::string y = std::to_string(halfSize.y);
        const std::string path = addOutline(node, "-" + x + " -" + y + ", " + x + " -" + y + ", " + x + " " + y
                                                      + ", -" + x + " " + y);
        return addFixture(node, "<Box2dFixture shapeType=\"polygon\"" + pathAttribute(path) + " " + attributes + "/>");
    }

    static VRN::Box2dFixture* addFixture(VRN::Node* node, const std::string& xml)
    {
        auto* fixture = TestSupport::addFromXml<VRN::Box2dFixture>(node, xml.c_str());
        if (fixture)
            fixture->init(nullptr, VRN::INIT_TREE_BUILT);
        return fixture;
    }
};

/*
 * Gives the scene-graph tests a fixture built on NodeFixture. SetUp runs the base setup, then
 * empties the shared probe journal. TearDown drops the probe's deInit hook, then clears the scene,
 * the events, the parallax factors, the journal and the symbols. attach adds a component by its
 * registered id and names it. slotText renders a node's handle slot as text, and load parses XML
 * and builds a root whose scope is "level".
 */
#pragma once
// A sized node pool and fresh component pools per test; everything the
// scene-graph tests touch is reset afterwards.
#include "support/Probes.h"

#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/Layer.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace VRN::SceneGraphTests {

using namespace VRN::Probes;

inline NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
inline ComponentManager* components() { return Singleton<ComponentManager>::instance(); }

class SceneGraph : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        journal().clear();
    }

    void TearDown() override
    {
        // Reset first, because the hook is static and would otherwise reach the probes of every
        // later test.
        NodeProbe::onDeInit = nullptr;
        clearScene();
        Singleton<EventManager>::instance()->clear();
        Layer::clearParallaxFactors();
        Layer::setParallaxFactors();
        journal().clear();
        ClearSymbols();
    }

    template <class T = NodeProbe>
    static T* attach(Node* node, const char* name)
    {
        // addComponent may return null, so the name is set only when a component came back.
        auto* component = static_cast<T*>(node->addComponent(static_cast<unsigned>(T::_info.id), nullptr));
        if (component)
            component->setName(name);
        return component;
    }

    static std::string slotText(const Node* node) { return std::to_string(NodeManager::slotOf(node->handle)); }

    // Builds a root from the document's root element.
    static Node* load(const char* xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        return nodes()->createFromXml(document.RootElement(), "level");
    }
};

} // namespace VRN::SceneGraphTests

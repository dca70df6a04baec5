/*
 * Tests that build node trees from XML through the scene-graph fixture and then read the result
 * back. loadNested reads a file from the test-data directory and hands the first child element of
 * its root to createFromXml; the other tests pass inline text to the fixture's load. The checks
 * cover the load's order: components of the deepest subtree are created first, stage 2 runs only
 * once the whole tree exists, and stages 3 and 4 run only under a non-zero scene state. They also
 * check how each bad attribute value is logged once and replaced by the record's default. The
 * PropertyAccess group sets and reads component and Node properties by type name, component name,
 * path text and through the Node setters.
 */
#include "SceneGraphFixture.h"

#include "core/properties/Property.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "support/LogCapture.h"
#include "utils/XmlUtils.h"

#include <cmath>
#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::SceneGraphTests;

namespace {

// Built from the test-data directory macro, so the file is found wherever the tests run.
const std::string nestedFile = std::string(VARNEL_TEST_DATA_DIR) + "/core/data/nested_nodes.xml";

class Loading : public SceneGraph {
protected:
    // A failed read is reported through EXPECT but does not stop here; a document with no root
    // gives null, which the caller's ASSERT catches.
    Node* loadNested()
    {
        TiXmlDocument document;
        EXPECT_TRUE(XmlUtils::loadDocument(&document, nestedFile.c_str()));
        const TiXmlElement* root = document.RootElement();
        // The file's root element only wraps the data: the tree is built from its first child
        // element, with "level" passed on as given.
        return root ? nodes()->createFromXml(root->FirstChildElement(), "level") : nullptr;
    }
};

TEST_F(Loading, NestedElementsBuildTheTreeDeepestComponentsFirst)
{
    LogCapture log;
    Node* a = loadNested();
    ASSERT_NE(a, nullptr);

    ASSERT_EQ(a->children().size(), 2u);
    Node* b = a->children()[0];
    Node* second = a->children()[1];
    ASSERT_EQ(b->children().size(), 1u);
    Node* deep = b->children()[0];
    EXPECT_STREQ(a->pathName(), "a");
    EXPECT_STREQ(b->pathName(), "a.b");
    // deep has no name, so its part of the path is the slot text the fixture gives for it.
    EXPECT_EQ(std::string(deep->pathName()), "a.b." + slotText(deep));
    EXPECT_EQ(std::string(second->pathName()), "a." + slotText(second));
    // getNamedNode resolves such a slot-text path back to the same node.
    EXPECT_EQ(nodes()->getNamedNode(deep->pathName()), deep);

    // The root's values; the layer reaches the children that have none.
    Node::Def def;
    // toDef copies the node's current values into a definition, which is how the root's position
    // and layer are read back.
    a->toDef(&def);
    EXPECT_EQ(def.position, glm::vec2(1, 2));
    EXPECT_EQ(def.layer, Layer::back08Parallax);
    EXPECT_EQ(deep->layer(), Layer::back08Parallax);
    EXPECT_FLOAT_EQ(b->rotation(), 0.5f);

    auto* top = a->getComponent<NodeProbe>();
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->value(), 4.0f);
    auto* spatial = second->getComponent<SpatialProbe>();
    ASSERT_NE(spatial, nullptr);
    EXPECT_EQ(spatial->size(), glm::vec2(3, 4));

    // Created deepest subtree first; stage 2 only once the whole tree exists.
    // (A component has no name yet when it is allocated.)
    EXPECT_EQ(journal(), (std::vector<std::string>{"?:init0", "deep:init1", "?:init0", "mid:init1", "?:init0",
                             "top:init1", "deep:init2", "mid:init2", "top:init2"}));
    // An unknown element is logged and skipped, and the load goes on.
    EXPECT_TRUE(log.contains("unknown element <Bogus> skipped"));
}

TEST_F(Loading, StagesThreeAndFourOnlyWhileALevelIsLoaded)
{
    const char* xml = "<r><node><NodeProbe name='child'/></node><NodeProbe name='own'/></r>";
    struct Case {
        uint32_t sceneState;
        std::vector<std::string> stages;
    } cases[] = {
        {0, {"child:init2", "own:init2"}},
        {1, {"child:init2", "own:init2", "child:init3", "own:init3", "child:init4", "own:init4"}},
        {2, {"child:init2", "own:init2", "child:init3", "own:init3", "child:init4", "own:init4"}},
    };
    for (const Case& c : cases) {
        // The scene state is set before each load. 0 gives stage 2 only; 1 and 2 add stages 3 and
        // 4. Each stage runs for both probes before the next stage starts, with the child's probe
        // first.
        nodes()->setSceneState(c.sceneState);
        // Cleared so that only this load's entries are compared.
        journal().clear();
        ASSERT_NE(load(xml), nullptr);
        std::vector<std::string> initStages;
        for (const std::string& entry : journal()) {
            // Stages 0 and 1 are filtered out because they run for every load alike; the cases
            // list only the later stages.
            if (entry.find(":init0") == std::string::npos && entry.find(":init1") == std::string::npos)
                initStages.push_back(entry);
        }
        EXPECT_EQ(initStages, c.stages) << "scene state " << c.sceneState;
    }
}

// The parent's definition is applied after its children are built, and its
// active flag (true by default) reaches the whole subtree: a child's own
// active="false" does not survive under a parent that says nothing.
TEST_F(Loading, ActiveFlagOfTheParentOverridesItsChildren)
{
    struct Case {
        const char* xml;
        bool rootActive;
        bool childActive;
    } cases[] = {
        {"<r><node active='false'><NodeProbe name='c'/></node></r>", true, true},
        {"<r active='false'><node active='true'><NodeProbe name='c'/></node></r>", false, false},
        {"<r active='false'><node><NodeProbe name='c'/></node></r>", false, false},
    };
    for (const Case& c : cases) {
        Node* root = load(c.xml);
        ASSERT_NE(root, nullptr);
        // at throws instead of reading past the end if the child is missing.
        Node* child = root->children().at(0);
        EXPECT_EQ(root->active(), c.rootActive) << c.xml;
        EXPECT_EQ(child->active(), c.childActive) << c.xml;
        ASSERT_FALSE(child->components().empty()) << c.xml;
        // The component's active flag follows its node's.
        EXPECT_EQ(child->components().front()->active(), c.childActive) << c.xml;
    }
}

TEST_F(Loading, AttributesAndElementsThatNameNothing)
{
    LogCapture log;
    // shear holds one number where two are needed; layer is the label "UI 1", spaces included;
    // useParentTransform is a plain boolean.
    Node* root = load("<r name='r' colour='red' useParentTransform='false' shear='0.5' layer='UI 1'>"
                      "<Spatial2d size='1 1'/><node/><Bogus2 x='1'/></r>");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->useParentTransform());
    EXPECT_EQ(root->shear(), glm::vec2(0.0f, 0.0f)) << "a value short of a number is not used";
    EXPECT_TRUE(log.contains("Node r: \"shear\" \"0.5\" is not two numbers; (0, 0) is used (row 1)")) << log.text();
    EXPECT_EQ(root->layer(), Layer::UI1);
    // Spatial2d is abstract, so its element adds no component.
    EXPECT_TRUE(root->components().empty()) << "an abstract type creates nothing";
    // The empty <node/> still becomes a child; only the unknown element is dropped.
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_TRUE(log.contains("unknown element <Bogus2> skipped"));
    EXPECT_FALSE(log.contains("colour")) << "unknown node attributes are skipped silently";
}

TEST_F(Loading, TemplateReferenceIsLoggedAndLoadedPlain)
{
    // The ref is not followed: the node keeps its own name and its inline child, and templateName
    // stays null.
    Node* root = load("<r ref='house' name='h'><node name='c'/></r>");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->pathName(), "h");
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_EQ(root->templateName(), nullptr);
}

TEST_F(Loading, PoolFullSkipsTheChildrenWithoutRoom)
{
    // A pool of two slots: the root and child "one" fill it, so "two" and "three" get no slot.
    nodes()->initScene(2);
    LogCapture log;
    Node* root = load("<r><node name='one'/><node name='two'/><node name='three'/></r>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->children().size(), 1u);
    EXPECT_TRUE(log.contains("the node pool is full (2 nodes); node \"two\" not created"));
    EXPECT_EQ(nodes()->count(), 2u);
}

// Node attributes are found in a table of the record's properties kept
// beside the registry: it answers as the registry does, also once the
// registry has changed.
TEST_F(Loading, RecordAttributesFindWhatTheRegistryHolds)
{
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    // Real Node::Def members, near misses in spelling or case, an unregistered name and the empty
    // string, each of which must get the registry's answer.
    const char* const names[] = {"active", "name", "position", "rotation", "scale", "shear", "useParentTransform",
        "layer", "ref", "templateName", "colour", "positions", "Position", "p", "probeTurn", ""};
    auto expectSameAnswers = [&](const char* when) {
        for (const char* name : names)
            EXPECT_EQ(Node::defProperty(name), properties->member(Symbols::NodeDef, name)) << when << ": " << name;
    };
    expectSameAnswers("as registered");
    ASSERT_NE(Node::defProperty("position"), nullptr);
    EXPECT_EQ(Node::defProperty("probeTurn"), nullptr);

    // Stays in the registry: no data names it.
    PropertyTable<Node::Def>("Node::Def").member(&Node::Def::rotation, PropertyType::f32, "probeTurn", 0.0f);
    ASSERT_NE(Node::defProperty("probeTurn"), nullptr);
    expectSameAnswers("after a property was added");
    Node* root = load("<r name='r' probeTurn='0.5'/>");
    ASSERT_NE(root, nullptr);
    // The value arrives through the new name: rotation becomes 0.5.
    EXPECT_FLOAT_EQ(root->rotation(), 0.5f);
}

// Each attribute of a node passes the door every value from data passes:
// one that is not a value of its type, or not finite, keeps the record's
// value, with one line naming the node, the attribute, the text and the row.
TEST_F(Loading, NodeAttributesPassTheDoorOfEveryValue)
{
    struct Case {
        const char* xml;
        const char* line;
        glm::vec2 position;
        float rotation;
        glm::vec2 scale;
        Layer::Value layer;
    };
    const Case cases[] = {
        {"<r name='a0' position='3 high'/>", "Node a0: \"position\" \"3 high\" is not two numbers; (0, 0) is used (row 1)",
         {0, 0}, 0.0f, {1, 1}, Layer::none},
        {"<r name='a1' position='nan 2' rotation='0.5'/>",
         "Node a1: \"position\" (nan, 2) is not finite; (0, 0) is used (row 1)", {0, 0}, 0.5f, {1, 1}, Layer::none},
        {"<r name='a2' rotation='a quarter'/>", "Node a2: \"rotation\" \"a quarter\" is not a number; 0 is used",
         {0, 0}, 0.0f, {1, 1}, Layer::none},
        {"<r name='a3' rotation='-inf'/>", "Node a3: \"rotation\" -inf is not finite; 0 is used", {0, 0}, 0.0f,
         {1, 1}, Layer::none},
        {"<r name='a4' scale='2'/>", "Node a4: \"scale\" \"2\" is not two numbers; (1, 1) is used", {0, 0}, 0.0f,
         {1, 1}, Layer::none},
        {"<r name='a5' scale='1e39 1' position='1 1'/>", "Node a5: \"scale\" (inf, 1) is not finite; (1, 1) is used",
         {1, 1}, 0.0f, {1, 1}, Layer::none},
        {"<r name='a6' layer='middel'/>", "Node a6: \"layer\" \"middel\" is not a label of Layer; \"none\" is used",
         {0, 0}, 0.0f, {1, 1}, Layer::none},
        {"<r name='a7'>\n  <node name='b' position='1,2'/></r>",
         "Node a7.b: \"position\" \"1,2\" is not two numbers; (0, 0) is used (row 2)", {0, 0}, 0.0f, {1, 1},
         Layer::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        LogCapture log;
        Node* root = load(c.xml);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // find and rfind agree only when the line occurs exactly once.
        EXPECT_EQ(log.text().find(c.line), log.text().rfind(c.line)) << "one line:\n" << log.text();
        // For a7 the child b is the node that was checked; for every other case it is the root.
        Node* node = root->children().empty() ? root : root->children().front();
        EXPECT_EQ(node->position(), c.position);
        EXPECT_FLOAT_EQ(node->rotation(), c.rotation);
        EXPECT_EQ(node->scale(), c.scale);
        EXPECT_EQ(node->layer(), c.layer);
    }
}

using PropertyAccess = SceneGraph;

TEST_F(PropertyAccess, ByTypeNameReachesDerivedComponents)
{
    Node* node = load("<n name='n'><NodeProbe name='first' value='2'/><NodeProbe name='second' value='3'/>"
                      "<SpatialProbe name='box' size='1 1'/></n>");
    ASSERT_NE(node, nullptr);

    glm::vec2 size(5, 6);
    EXPECT_TRUE(node->setPropertyValue("Spatial2d", "size", &size)) << "a base type reaches the derived one";
    EXPECT_EQ(node->getComponent<SpatialProbe>()->size(), size);
    glm::vec2 read(0);
    EXPECT_TRUE(node->getPropertyValue("SpatialProbe", "size", &read));
    EXPECT_EQ(read, size);
    // The templated form takes the value directly instead of through a pointer; the size (1, 2)
    // set here is the fallback seen further down.
    EXPECT_TRUE(node->setProperty("SpatialProbe", "size", glm::vec2(1, 2)));

    float value = 0;
    EXPECT_TRUE(node->getPropertyValue("NodeProbe", "value", &value));
    EXPECT_FLOAT_EQ(value, 2.0f);
    // The four-argument form picks the component by its name, so it reads the second probe's 3.
    EXPECT_TRUE(node->getPropertyValue("NodeProbe", "second", "value", &value));
    EXPECT_FLOAT_EQ(value, 3.0f);
    bool active = false;
    EXPECT_TRUE(node->getPropertyValue("NodeProbe", "active", &active)) << "a property of \"Component\"";
    EXPECT_TRUE(active);

    struct Miss {
        const char* type;
        const char* property;
    } misses[] = {{"NoSuchType", "value"}, {"NodeProbe", "noSuchProperty"}, {"RenderProbe", "size"}};
    for (const Miss& m : misses)
        EXPECT_FALSE(node->getPropertyValue(m.type, m.property, &value)) << m.type << "." << m.property;
    EXPECT_FALSE(node->getPropertyValue("NodeProbe", "third", "value", &value));

    auto* first = node->getComponent<NodeProbe>();
    // value is a plain property, so triggering it fails. poke reaches the first probe through the
    // unnamed call and the second probe through the named one, which leaves first with one poke.
    EXPECT_FALSE(node->triggerPropertyCallback("NodeProbe", "value")) << "not a callback";
    EXPECT_TRUE(node->triggerPropertyCallback("NodeProbe", "poke"));
    EXPECT_TRUE(node->triggerPropertyCallback("NodeProbe", "second", "poke"));
    EXPECT_EQ(first->pokes, 1);

    float twelve = 12;
    // The manager form finds the node by its path name first; an unknown node fails.
    EXPECT_TRUE(nodes()->setPropertyValue("n", "NodeProbe", "value", &twelve));
    EXPECT_FLOAT_EQ(first->value(), 12.0f);
    EXPECT_FALSE(nodes()->setPropertyValue("nobody", "NodeProbe", "value", &twelve));

    // A value set at run time passes the door too: one without a number
    // leaves the component's own, with a line naming the setter.
    LogCapture log;
    // setProperty still returns true, but the non-finite value is refused and the earlier 12
    // stays.
    EXPECT_TRUE(node->setProperty("NodeProbe", "value", NAN));
    EXPECT_FLOAT_EQ(first->value(), 12.0f);
    EXPECT_TRUE(node->setProperty("SpatialProbe", "size", glm::vec2(INFINITY, 1)));
    EXPECT_EQ(node->getComponent<SpatialProbe>()->size(), glm::vec2(1, 2));
    EXPECT_TRUE(log.contains("NodeProbe \"first\" on node n: \"value\" nan is not finite; 12 is used "
                             "(set by Node::setPropertyValue)\n")) << log.text();
    EXPECT_TRUE(log.contains("SpatialProbe \"box\" on node n: \"size\" (inf, 1) is not finite; (1, 2) is used "
                             "(set by Node::setPropertyValue)\n")) << log.text();
}

TEST_F(PropertyAccess, ComponentByPathText)
{
    Node* a = load("<a name='a'><node name='b'><NodeProbe name='mid'/><SpatialProbe/></node></a>");
    ASSERT_NE(a, nullptr);
    ComponentManager* manager = components();
    ASSERT_FALSE(a->children().at(0)->components().empty());
    Component* mid = a->children().at(0)->components().front();
    // The text is the node path, ':' and the exact type name; unlike the property calls above, the
    // base type Spatial2d does not find the SpatialProbe.
    EXPECT_EQ(manager->getComponent("a.b:NodeProbe"), mid);
    EXPECT_EQ(manager->getComponent("a.b:Spatial2d"), nullptr) << "exact type only";
    EXPECT_EQ(manager->getComponent("a.b"), nullptr);
    EXPECT_EQ(manager->getComponent("a.x:NodeProbe"), nullptr);
    EXPECT_EQ(manager->getComponent("a.b:NoSuchType"), nullptr);
}

// The "Node" properties run the node's setters, with their side effects.
TEST_F(PropertyAccess, NodePropertiesGoThroughTheSetters)
{
    Node* parent = make("p");
    Node* child = make("c", parent);
    PropertyManager* properties = Singleton<PropertyManager>::instance();

    // The child's world position follows the parent's, so the position setter's transform update
    // ran.
    properties->get("Node", "position")->setString(parent, "3 4");
    EXPECT_EQ(child->worldPosition(), glm::vec2(3, 4));
    // The child's path changes with its parent's name.
    properties->get("Node", "name")->setString(parent, "q");
    EXPECT_STREQ(child->pathName(), "q.c");
    properties->get("Node", "layer")->setString(parent, "UI 1");
    EXPECT_EQ(child->layer(), Layer::UI1);
    properties->get("Node", "active")->setString(parent, "false");
    EXPECT_FALSE(child->active());

    std::string text;
    // getString gives the layer label back in the same text form it was set with, "UI 1".
    EXPECT_TRUE(properties->get("Node", "layer")->getString(child, text));
    EXPECT_EQ(text, "UI 1");
    // Node::Def has its own property table under that class name, beside the "Node" one.
    EXPECT_TRUE(properties->get("Node::Def", "rotation") != nullptr);
}

} // namespace

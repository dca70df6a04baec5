// Templates: registration order, instantiation with overrides, matching of
// nested nodes by name and of components by type and name, link info.
#include "support/Probes.h"

#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/SceneManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::Probes;

namespace {

// Shorthand for the singletons that every test drives.
NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
TemplateManager* templates() { return Singleton<TemplateManager>::instance(); }

// Looks up a node definition property by name, used as the key in override checks.
PropertyBase* nodeDefProperty(const char* name)
{
    return Singleton<PropertyManager>::instance()->get("Node::Def", name);
}

class Templates : public ::testing::Test {
protected:
    // Pools are rebuilt and the scene is set to LOADING, so objects created during a test get only
    // the stages a loading scene gives (see the spawning test). The journal is cleared so stage
    // records start empty.
    void SetUp() override
    {
        Singleton<ComponentManager>::instance()->recreatePools();
        nodes()->initScene(64);
        Singleton<SceneManager>::instance()->setState(SceneManager::LOADING);
        journal().clear();
    }

    // Undoes SetUp in order: the probe hook, templates and their links, nodes, scene, pools,
    // events and journal, and finally the level symbols that the test interned.
    void TearDown() override
    {
        LevelProbe::onInit = nullptr;
        templates()->clear();
        nodes()->deleteAll();
        nodes()->initScene(0);
        Singleton<SceneManager>::instance()->setState(SceneManager::LOADING);
        Singleton<ComponentManager>::instance()->recreatePools();
        Singleton<EventManager>::instance()->clear();
        journal().clear();
        ClearSymbols();
    }

    // Parses the text and keeps the document alive for the test.
    const TiXmlElement* parse(const char* xml)
    {
        // The returned element points into the document, so each document is kept in m_documents
        // until the fixture is destroyed.
        auto& document = m_documents.emplace_back(std::make_unique<TiXmlDocument>());
        document->Parse(xml);
        // A parse error fails the check, but the root element is still returned and may be null.
        EXPECT_FALSE(document->Error()) << document->ErrorDesc();
        return document->RootElement();
    }

    // Registers the templates of a template file's text (read from `file`).
    void addTemplates(const char* xml, const char* file = nullptr)
    {
        // The element passed is the first child of the wrapping root, and "global" is the scope.
        // The file name is what duplicate-definition messages print, with rows counted over the
        // text's lines.
        templates()->parseScene(parse(xml)->FirstChildElement(), "global", file);
    }

    // Instantiates the element's "ref" template into a new root node.
    Node* instantiate(const char* xml)
    {
        const TiXmlElement* element = parse(xml);
        // If no template has the ref name, the test fails here and the node is returned without
        // being loaded from the element.
        NodeTemplate* nodeTemplate = templates()->getNodeTemplate(element->Attribute("ref"));
        EXPECT_NE(nodeTemplate, nullptr);
        Node* node = nodes()->create(nullptr, "level");
        if (nodeTemplate && node)
            nodeTemplate->loadObject(node, element, "level");
        return node;
    }

    static LevelProbe* probe(const Node* node, const char* name)
    {
        // Finds a component by its given name. The cast assumes that every named component in
        // these tests is a LevelProbe.
        for (Component* component : node->components()) {
            if (component->name() && std::string(component->name()) == name)
                return static_cast<LevelProbe*>(component);
        }
        return nullptr;
    }

    static Node* child(const Node* node, const char* name)
    {
        // Finds a direct child by given name, not by path.
        for (Node* c : node->children()) {
            if (c->givenName() && std::string(c->givenName()) == name)
                return c;
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TiXmlDocument>> m_documents;
};

TEST_F(Templates, FirstDefinitionOfANameWinsSoGlobalBeatsProject)
{
    // The scene manager reads the global file before the project's.
    addTemplates("<t><node templateName='cloud' position='1 1'><LevelProbe name='p' value='10'/></node></t>");
    addTemplates("<t><node templateName='cloud' position='2 2'><LevelProbe name='p' value='20'/></node>"
                 "<LevelProbe templateName='onlyProject' value='5'/></t>");

    // Two templates: "cloud" from the first text and "onlyProject" from the second; the second
    // "cloud" is not added.
    EXPECT_EQ(templates()->templateCount(), 2u);
    Node* node = templates()->getNodeTemplate("cloud")->createObject("c", "level");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position(), glm::vec2(1.0f, 1.0f));
    ASSERT_NE(probe(node, "p"), nullptr);
    EXPECT_FLOAT_EQ(probe(node, "p")->value(), 10.0f);
    EXPECT_NE(templates()->getComponentTemplate("onlyProject"), nullptr);
}

// A name defined again is said with both places, the one that stands first;
// a name defined once, or a template without a name, says nothing.
TEST_F(Templates, ANameDefinedTwiceIsSaidWithBothPlacesAndTheFirstStands)
{
    LogCapture log;
    // Rows count lines of the text: "<t>" is row 1, so "cloud" is row 2 and "knob" row 3. In the
    // second text the blank line makes "cloud" row 4 and "knob" row 6. The unnamed nodes are never
    // reported.
    addTemplates("<t>\n<node templateName='cloud' position='1 1'/>\n<LevelProbe templateName='knob'/>\n"
                 "<node position='5 5'/>\n</t>",
                 "project.templates.xml");
    addTemplates("<t>\n<node templateName='rain'/>\n\n<node templateName='cloud' position='2 2'/>\n"
                 "<node position='6 6'/>\n<LevelProbe templateName='knob' value='3'/>\n</t>",
                 "environments/test.templates.xml");
    EXPECT_TRUE(log.contains("template \"cloud\" is defined twice: \"project.templates.xml\" row 2 stands, "
                             "\"environments/test.templates.xml\" row 4 is dropped"))
        << log.text();
    EXPECT_TRUE(log.contains("template \"knob\" is defined twice: \"project.templates.xml\" row 3 stands, "
                             "\"environments/test.templates.xml\" row 6 is dropped"))
        << log.text();
    EXPECT_FALSE(log.contains("\"rain\"")) << log.text();
    EXPECT_FALSE(log.contains("\"\" is defined twice")) << log.text();
    Node* node = templates()->getNodeTemplate("cloud")->createObject("c", "level");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->position(), glm::vec2(1.0f, 1.0f));
}

TEST_F(Templates, LookupsAnswerOnlyTheirKindAndCreateNoSymbols)
{
    // "Unknown" names no component type, so it is not registered at all.
    addTemplates("<t><node templateName='n'/><LevelProbe templateName='c'/><Unknown templateName='u'/></t>");

    EXPECT_NE(templates()->getNodeTemplate("n"), nullptr);
    EXPECT_EQ(templates()->getComponentTemplate("n"), nullptr);
    EXPECT_NE(templates()->getComponentTemplate("c"), nullptr);
    EXPECT_EQ(templates()->getNodeTemplate("c"), nullptr);
    EXPECT_EQ(templates()->getTemplate("u"), nullptr) << "elements naming no component type are skipped";
    // A lookup of a name that was never interned must not intern it.
    EXPECT_EQ(templates()->getTemplate("neverInterned"), nullptr);
    EXPECT_EQ(FindSymbol("neverInterned"), nullptr);

    LogCapture log;
    // The asserted lookups log why they return null: no such template, or a template of the other
    // kind.
    EXPECT_EQ(templates()->getAssertedNodeTemplate("missing"), nullptr);
    EXPECT_TRUE(log.contains("no node template named \"missing\"")) << log.text();
    EXPECT_EQ(templates()->getAssertedComponentTemplate("n"), nullptr);
    EXPECT_TRUE(log.contains("\"n\" is a node template")) << log.text();
}

TEST_F(Templates, PositionOverrideIsRecordedButTheNameIsNot)
{
    addTemplates("<t><node templateName='rock' position='1 2' scale='3 3'/></t>");
    // The element gives a name and a position; scale is not given, so the template's "3 3" is
    // used.
    Node* node = instantiate("<node ref='rock' name='boulder' position='5 6'/>");
    ASSERT_NE(node, nullptr);

    EXPECT_EQ(node->position(), glm::vec2(5.0f, 6.0f));
    EXPECT_EQ(node->scale(), glm::vec2(3.0f, 3.0f)) << "values the element does not give come from the template";
    EXPECT_STREQ(node->givenName(), "boulder");
    // Only position counts as overridden; giving a name is not recorded as an override.
    EXPECT_TRUE(templates()->checkOverridden(node, nodeDefProperty("position")));
    EXPECT_FALSE(templates()->checkOverridden(node, nodeDefProperty("name")));
    EXPECT_FALSE(templates()->checkOverridden(node, nodeDefProperty("scale")));

    TemplateLinkInfo* info = templates()->getLinkInfo(node);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->templateBase, templates()->getTemplate("rock"));
    // The template lists the live objects linked to it; here only the new node.
    EXPECT_EQ(info->templateBase->linkedObjects, std::vector<void*>{node});

    // Clearing the flag removes position from the overrides.
    templates()->setOverridden(node, nodeDefProperty("position"), false);
    EXPECT_FALSE(templates()->checkOverridden(node, nodeDefProperty("position")));
}

TEST_F(Templates, ComponentTemplatesMatchByTypeAndName)
{
    // Three probe templates: "a", one without a name, and "b". The instance gives "a" and the
    // unnamed one, so "b" still comes from the template and the node ends up with three
    // components.
    addTemplates("<t><node templateName='kite'>"
                 "  <LevelProbe name='a' value='2'/>"
                 "  <LevelProbe value='3'/>"
                 "  <LevelProbe name='b' value='4'/>"
                 "</node></t>");
    Node* node = instantiate("<node ref='kite'>"
                             "  <LevelProbe name='a' value='7'/>"
                             "  <LevelProbe value='8'/>"
                             "</node>");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->components().size(), 3u) << "the template's unmatched component is still created";

    LevelProbe* a = probe(node, "a");
    LevelProbe* b = probe(node, "b");
    LevelProbe* unnamed = nullptr;
    for (Component* component : node->components()) {
        if (!component->name())
            unnamed = static_cast<LevelProbe*>(component);
    }
    ASSERT_TRUE(a && b && unnamed);
    EXPECT_FLOAT_EQ(a->value(), 7.0f);
    EXPECT_FLOAT_EQ(unnamed->value(), 8.0f) << "an element without a name overrides the unnamed template";
    EXPECT_FLOAT_EQ(b->value(), 4.0f);

    // The value property of the LevelProbe definition, used as the override key for components.
    PropertyBase* value = Singleton<ComponentManager>::instance()->getComponentDefProperty(
        FindFixedSymbol("LevelProbe"), "value");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(templates()->checkOverridden(a, value));
    EXPECT_TRUE(templates()->checkOverridden(unnamed, value));
    EXPECT_FALSE(templates()->checkOverridden(b, value));
    ASSERT_NE(templates()->getLinkInfo(b), nullptr) << "components from unmatched templates are linked too";

    // A named element that no template of its name matches is a plain
    // component: the unnamed template is not taken over by it.
    Node* other = instantiate("<node ref='kite'><LevelProbe name='c' value='9'/></node>");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->components().size(), 4u);
    LevelProbe* c = probe(other, "c");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->value(), 9.0f);
    EXPECT_EQ(templates()->getLinkInfo(c), nullptr);
    LevelProbe* fromUnnamed = nullptr;
    for (Component* component : other->components()) {
        if (!component->name())
            fromUnnamed = static_cast<LevelProbe*>(component);
    }
    ASSERT_NE(fromUnnamed, nullptr);
    EXPECT_FLOAT_EQ(fromUnnamed->value(), 3.0f);
    EXPECT_NE(templates()->getLinkInfo(fromUnnamed), nullptr);
}

TEST_F(Templates, NestedTemplatesMatchChildElementsByNameAndTheRestAreCreated)
{
    // "bird" has nested "wing" and "tail". The instance matches "wing" by name and adds "extra",
    // so robin gets three children.
    addTemplates("<t><node templateName='bird'>"
                 "  <node name='wing' position='1 0'><LevelProbe name='wingProbe' value='2'/></node>"
                 "  <node name='tail' position='-1 0'><LevelProbe name='tailProbe'/></node>"
                 "</node></t>");
    Node* node = instantiate("<node ref='bird' name='robin'>"
                             "  <node name='wing' position='3 3'/>"
                             "  <node name='extra'><LevelProbe name='extraProbe'/></node>"
                             "</node>");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->children().size(), 3u);

    Node* wing = child(node, "wing");
    Node* extra = child(node, "extra");
    Node* tail = child(node, "tail");
    ASSERT_TRUE(wing && extra && tail);
    // The instance's position for wing replaces the nested template's "1 0", and the template's
    // components on wing are still created.
    EXPECT_EQ(wing->position(), glm::vec2(3.0f, 3.0f));
    ASSERT_NE(probe(wing, "wingProbe"), nullptr) << "the matched nested template supplies its components";
    EXPECT_FLOAT_EQ(probe(wing, "wingProbe")->value(), 2.0f);
    EXPECT_TRUE(templates()->checkOverridden(wing, nodeDefProperty("position")));
    EXPECT_EQ(tail->position(), glm::vec2(-1.0f, 0.0f));
    EXPECT_NE(probe(tail, "tailProbe"), nullptr);
    EXPECT_NE(probe(extra, "extraProbe"), nullptr);
    EXPECT_EQ(templates()->getLinkInfo(extra), nullptr) << "an unmatched child element is a plain node";
    // A child's path joins its parent's path and its own name with a dot.
    EXPECT_STREQ(wing->pathName(), "robin.wing");
    EXPECT_EQ(wing->parent(), node);
}

// A template is not built from another one: a "ref" on a node inside a
// template is named in the log, and the nested node keeps its own contents.
TEST_F(Templates, ARefInsideATemplateIsLoggedAndNotRead)
{
    // "wing" is registered first, so the ref inside "bird" could resolve; it is still logged and
    // ignored.
    addTemplates("<t><node templateName='wing'><LevelProbe name='feather'/></node></t>");
    LogCapture log;
    addTemplates("<t><node templateName='bird'>"
                 "  <node name='left' ref='wing'/>"
                 "</node></t>");
    // The second text has no line breaks, so every element sits on row 1.
    EXPECT_TRUE(log.contains("node template \"bird\": the nested node at row 1 names the template \"wing\" with "
                             "\"ref\", which is not read inside a template"))
        << log.text();
    Node* node = instantiate("<node ref='bird' name='robin'/>");
    ASSERT_NE(node, nullptr);
    Node* left = child(node, "left");
    ASSERT_NE(left, nullptr);
    // left keeps its own (empty) contents; nothing comes from the "wing" template.
    EXPECT_EQ(probe(left, "feather"), nullptr);
}

TEST_F(Templates, SpawnedObjectsGetLevelStagesOnlyOnceTheLevelHasLoaded)
{
    addTemplates("<t><node templateName='spark'><LevelProbe name='p'/></node></t>");
    NodeTemplate* spark = templates()->getNodeTemplate("spark");

    // Created while the scene is LOADING, as set in SetUp.
    ASSERT_NE(spark->createObject(nullptr, "level"), nullptr);
    EXPECT_EQ(stagesOf("p"), "12") << "while loading: definition and tree stages only";

    journal().clear();
    // Once the scene is LOADED, a new object also gets stages 3 and 4.
    Singleton<SceneManager>::instance()->setState(SceneManager::LOADED);
    ASSERT_NE(spark->createObject(nullptr, "level"), nullptr);
    EXPECT_EQ(stagesOf("p"), "1234");
}

TEST_F(Templates, ClearForgetsTemplatesAndLinks)
{
    addTemplates("<t><node templateName='rock'><LevelProbe name='p'/></node></t>");
    Node* node = templates()->getNodeTemplate("rock")->createObject("r", "level");
    ASSERT_NE(node, nullptr);
    // Two links: the node and its probe component.
    EXPECT_EQ(templates()->linkCount(), 2u);

    templates()->clear();
    EXPECT_EQ(templates()->getNodeTemplate("rock"), nullptr);
    EXPECT_EQ(templates()->getLinkInfo(node), nullptr);
    EXPECT_EQ(templates()->linkCount(), 0u);
}

TEST_F(Templates, LinkInfoIsRemovedWithItsObjectAndAFirstLinkStays)
{
    addTemplates("<t><node templateName='a'/><node templateName='b'/></t>");
    TemplateBase* a = templates()->getTemplate("a");
    TemplateBase* b = templates()->getTemplate("b");
    int object = 0;

    // The second addLinkInfo on the same object is refused, so the link to "a" stays and "b" lists
    // nothing.
    templates()->addLinkInfo(&object, new TemplateLinkInfo{a, {}});
    templates()->addLinkInfo(&object, new TemplateLinkInfo{b, {}});
    EXPECT_EQ(templates()->getLinkInfo(&object)->templateBase, a);
    EXPECT_TRUE(b->linkedObjects.empty()) << "the refused link leaves nothing behind";

    templates()->removeLinkInfo(&object);
    EXPECT_EQ(templates()->getLinkInfo(&object), nullptr);
    EXPECT_TRUE(a->linkedObjects.empty());
    // Removing an object that has no link does nothing.
    templates()->removeLinkInfo(&object); // a second removal is harmless
}

// What is linked and overridden, read back as text: one line per node by
// name, its template and its overridden node properties, then its
// components' templates and overrides.
std::string linkReport(const std::vector<const char*>& names)
{
    // The properties are checked in this fixed order, so the report does not depend on the order
    // the overrides are stored in.
    static const char* const nodeProperties[] = {"position", "scale", "shear", "rotation", "useParentTransform",
                                                 "active", "layer"};
    PropertyBase* value =
        Singleton<ComponentManager>::instance()->getComponentDefProperty(FindFixedSymbol("LevelProbe"), "value");
    std::string out;
    for (const char* name : names) {
        Node* node = nodes()->getNamedNode(name);
        out += name;
        if (!node) {
            out += " missing\n";
            continue;
        }
        const TemplateLinkInfo* info = templates()->getLinkInfo(node);
        // A template without a name prints as empty angle brackets.
        out += info ? std::string(" <") + (info->templateBase->templateName ? info->templateBase->templateName : "") + ">"
                    : std::string(" unlinked");
        for (const char* property : nodeProperties) {
            if (templates()->checkOverridden(node, nodeDefProperty(property)))
                out += std::string(" ") + property;
        }
        for (Component* component : node->components()) {
            out += " |";
            // A component without a name is shown as "-".
            out += component->name() ? component->name() : "-";
            if (templates()->getLinkInfo(component))
                out += " linked";
            if (templates()->checkOverridden(component, value))
                out += " value";
        }
        out += "\n";
    }
    return out;
}

TEST_F(Templates, LinksAndOverridesAreTheSameAfterAReload)
{
    // "rock" has a nested probe "p" with value 1, and "bush" has one unnamed probe. The nested "p"
    // is part of "rock" and is not registered as a template of its own.
    const char* const templateFile = "<t><node templateName='rock' position='1 2'><LevelProbe name='p' value='1'/>"
                                     "</node><node templateName='bush'><LevelProbe/></node></t>";
    // The second level reuses the first one's link storage: overrides of an
    // object gone must not show on an object that now takes its place.
    const char* const levels[][4] = {
        {"<node ref='rock' name='a' position='5 6' rotation='1' scale='2 2' shear='1 0' active='false'>"
         "<LevelProbe name='p' value='3'/></node>",
         "<node ref='bush' name='b' layer='main'><LevelProbe value='4'/></node>", "<node ref='rock' name='c'/>",
         "<node name='d'/>"},
        {"<node name='d'/>", "<node ref='rock' name='c'/>", "<node ref='bush' name='b'/>", "<node ref='rock' name='a'/>"},
    };
    // Round 0: "a" overrides five node properties but not its name, "b" overrides only layer, and
    // both probes override value. Round 1 builds the same objects without attributes, so no
    // override from round 0 may show.
    const char* const expected[] = {
        "a <rock> position scale shear rotation active |p linked value\n"
        "b <bush> layer |- linked value\n"
        "c <rock> |p linked\n"
        "d unlinked\n",
        "a <rock> |p linked\n"
        "b <bush> |- linked\n"
        "c <rock> |p linked\n"
        "d unlinked\n",
    };
    // Round 1 clears the templates and nodes first, so its objects take the place of round 0's.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            templates()->clear();
            nodes()->deleteAll();
            EXPECT_EQ(templates()->linkCount(), 0u);
        }
        addTemplates(templateFile);
        for (const char* xml : levels[round])
            ASSERT_NE(nodes()->createFromXml(parse(xml), "level"), nullptr) << xml;
        EXPECT_EQ(linkReport({"a", "b", "c", "d"}), expected[round]);
        // Six links: nodes a, b and c, plus one probe each; d has no template and no component.
        EXPECT_EQ(templates()->linkCount(), 6u);

        // Each template lists exactly the live objects made from it.
        Node* a = nodes()->getNamedNode("a");
        Node* c = nodes()->getNamedNode("c");
        std::vector<void*> rocks = templates()->getTemplate("rock")->linkedObjects;
        std::sort(rocks.begin(), rocks.end());
        std::vector<void*> expectedRocks{a, c};
        std::sort(expectedRocks.begin(), expectedRocks.end());
        EXPECT_EQ(rocks, expectedRocks);
        EXPECT_EQ(templates()->getTemplate("bush")->linkedObjects, std::vector<void*>{nodes()->getNamedNode("b")});
        // The nested probe "p" is not a template that can be looked up.
        EXPECT_EQ(templates()->getTemplate("p"), nullptr);
    }
}

// Destroying nodes one by one while the level runs: each unlinks, the rest
// stay linked with their own overrides, in whatever order they go.
TEST_F(Templates, ANodeDestroyedAloneUnlinksAndTheRestStayLinked)
{
    addTemplates("<t><node templateName='leaf'><LevelProbe name='p'/></node></t>");
    // The level counts as loaded, so destroy runs with the scene running.
    Singleton<SceneManager>::instance()->setState(SceneManager::LOADED);
    constexpr int count = 12;
    std::vector<Node*> leaves;
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("leaf" + std::to_string(i));
        // Odd-numbered leaves override rotation, so each survivor's override must stay with it
        // whatever is destroyed around it.
        const std::string xml = "<node ref='leaf' name='" + names.back() + "'" + (i % 2 ? " rotation='1'" : "") +
                                "><LevelProbe name='p' value='" + std::to_string(i) + "'/></node>";
        leaves.push_back(nodes()->createFromXml(parse(xml.c_str()), "level"));
        ASSERT_NE(leaves.back(), nullptr);
    }
    TemplateBase* leaf = templates()->getTemplate("leaf");
    PropertyBase* rotation = nodeDefProperty("rotation");
    ASSERT_EQ(leaf->linkedObjects.size(), static_cast<std::size_t>(count));

    // The first, the last, the middle, then the rest from both ends.
    const int order[count] = {0, 11, 5, 6, 1, 10, 2, 9, 3, 8, 4, 7};
    std::vector<bool> gone(count, false);
    for (int step = 0; step < count; ++step) {
        const int victim = order[step];
        SCOPED_TRACE(names[victim]);
        // The component is taken before destroy, because the node's component list cannot be read
        // afterwards; after destroy both pointers are only compared as keys.
        Component* component = leaves[victim]->components().front();
        nodes()->destroy(leaves[victim], false);
        gone[victim] = true;
        EXPECT_EQ(templates()->getLinkInfo(leaves[victim]), nullptr);
        EXPECT_EQ(templates()->getLinkInfo(component), nullptr);

        std::vector<void*> expected;
        for (int i = 0; i < count; ++i) {
            if (gone[i])
                continue;
            expected.push_back(leaves[i]);
            const TemplateLinkInfo* info = templates()->getLinkInfo(leaves[i]);
            ASSERT_NE(info, nullptr) << names[i];
            EXPECT_EQ(info->templateBase, leaf);
            // After every step, each surviving leaf must keep its own link and its own rotation
            // flag.
            EXPECT_EQ(templates()->checkOverridden(leaves[i], rotation), i % 2 == 1) << names[i];
        }
        std::vector<void*> linked = leaf->linkedObjects;
        std::sort(linked.begin(), linked.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(linked, expected);
    }
    // Once all twelve are gone, the template lists nothing and no link remains.
    EXPECT_TRUE(leaf->linkedObjects.empty());
    EXPECT_EQ(templates()->linkCount(), 0u);
}

// More overrides than an object usually has: every one is kept once, in the
// order given, and removing some keeps the rest.
TEST_F(Templates, ManyOverridesAreAllKeptAndRemovedOneByOne)
{
    addTemplates("<t><node templateName='rock'/></t>");
    // All seven node properties are given, in the same order as `all`.
    Node* node = instantiate("<node ref='rock' name='r' position='1 1' scale='2 2' shear='1 0' rotation='1' "
                             "useParentTransform='false' active='false' layer='main'/>");
    ASSERT_NE(node, nullptr);
    const char* const all[] = {"position", "scale", "shear", "rotation", "useParentTransform", "active", "layer"};
    // Lists the overrides in their stored order, naming each by matching it against the seven
    // properties.
    auto listed = [&] {
        std::string out;
        for (PropertyBase* property : templates()->getLinkInfo(node)->overridden) {
            for (const char* name : all) {
                if (property == nodeDefProperty(name))
                    out += std::string(name) + " ";
            }
        }
        return out;
    };
    ASSERT_NE(templates()->getLinkInfo(node), nullptr);
    EXPECT_EQ(listed(), "position scale shear rotation useParentTransform active layer ");

    // Clearing removes one entry and keeps the others in order. Setting a property that is not
    // stored appends it at the end, as scale and then shear show. Setting rotation while it is
    // stored changes nothing.
    const struct {
        const char* property;
        bool flag;
        const char* after;
    } steps[] = {
        {"scale", false, "position shear rotation useParentTransform active layer "},
        {"layer", false, "position shear rotation useParentTransform active "},
        {"shear", false, "position rotation useParentTransform active "},
        {"position", false, "rotation useParentTransform active "},
        {"scale", true, "rotation useParentTransform active scale "},
        {"shear", true, "rotation useParentTransform active scale shear "},
        {"rotation", true, "rotation useParentTransform active scale shear "},
        {"active", false, "rotation useParentTransform scale shear "},
        {"rotation", false, "useParentTransform scale shear "},
        {"useParentTransform", false, "scale shear "},
        {"scale", false, "shear "},
        {"shear", false, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.property) + (step.flag ? " on" : " off"));
        templates()->setOverridden(node, nodeDefProperty(step.property), step.flag);
        EXPECT_EQ(listed(), step.after);
        for (const char* name : all) {
            // A name counts as present only at the start of the list or between spaces, so one
            // name cannot match inside another.
            EXPECT_EQ(templates()->checkOverridden(node, nodeDefProperty(name)),
                      std::string(step.after).find(std::string(name) + " ") == 0 ||
                          std::string(step.after).find(" " + std::string(name) + " ") != std::string::npos)
                << name;
        }
    }
}

// A link info's address holds while other objects are linked and unlinked,
// however many.
TEST_F(Templates, LinkInfoStaysInPlaceWhileOthersComeAndGo)
{
    addTemplates("<t><node templateName='a'/></t>");
    TemplateBase* a = templates()->getTemplate("a");
    int first = 0;
    // link returns the new info, or null if the object is already linked.
    TemplateLinkInfo* info = templates()->link(&first, a);
    ASSERT_NE(info, nullptr);
    info->overridden.add(nodeDefProperty("position"));
    EXPECT_EQ(templates()->link(&first, a), nullptr) << "an object is linked once";

    std::vector<int> others(3000);
    for (int& other : others)
        ASSERT_NE(templates()->link(&other, a), nullptr);
    // Unlinking every other object removes 1500 of the 3000, leaving 1501 links with the first.
    for (std::size_t i = 0; i < others.size(); i += 2)
        templates()->removeLinkInfo(&others[i]);
    // The first object's info keeps its address and its override through all the links and
    // unlinks.
    EXPECT_EQ(templates()->getLinkInfo(&first), info);
    EXPECT_EQ(info->templateBase, a);
    EXPECT_TRUE(templates()->checkOverridden(&first, nodeDefProperty("position")));
    EXPECT_EQ(a->linkedObjects.size(), 1u + others.size() / 2);
    EXPECT_EQ(templates()->linkCount(), 1u + others.size() / 2);
}

// Overrides are applied to a copy of the template's definition made in
// place; a record that does not fit the space given is refused, not cut.
TEST_F(Templates, DefinitionCopiesInPlaceKeepTheTemplatesValues)
{
    addTemplates("<t><LevelProbe templateName='probe' name='p' value='6'/></t>");
    ComponentTemplate* probeTemplate = templates()->getComponentTemplate("probe");
    ASSERT_NE(probeTemplate, nullptr);
    ComponentManager* manager = Singleton<ComponentManager>::instance();

    alignas(std::max_align_t) unsigned char storage[512];
    // Eight bytes are not enough for the definition, so the copy is refused and nothing is
    // written.
    EXPECT_EQ(manager->copyDefInto(probeTemplate->type, storage, 8, alignof(std::max_align_t), probeTemplate->def),
              nullptr);
    // An unknown type name is refused before anything is copied.
    EXPECT_EQ(manager->copyDefInto("NoSuchType", storage, sizeof storage, alignof(std::max_align_t), nullptr),
              nullptr);
    Component::Def* copy =
        manager->copyDefInto(probeTemplate->type, storage, sizeof storage, alignof(std::max_align_t), probeTemplate->def);
    // The copy is built at the start of the storage and starts out with the template's name "p".
    ASSERT_EQ(static_cast<void*>(copy), static_cast<void*>(storage));
    EXPECT_STREQ(copy->name, "p");
    PropertyBase* value = manager->getComponentDefProperty(probeTemplate->type, "value");
    ASSERT_NE(value, nullptr);
    value->setString(copy, "9");
    std::string copied;
    std::string kept;
    EXPECT_TRUE(value->getString(copy, copied));
    EXPECT_TRUE(value->getString(probeTemplate->def, kept));
    // The copy's value changes to 9 while the template's definition keeps 6; values print with one
    // decimal.
    EXPECT_EQ(copied, "9.0");
    EXPECT_EQ(kept, "6.0");
    // The copy was constructed in the local buffer, so its destructor is called by hand; the
    // buffer itself is not freed.
    copy->~Def();
}

// Children are registered under their paths only, whether an element or a
// template made them: no bare child name is left in the registry, and each
// child hangs under its parent's transform.
TEST_F(Templates, ChildrenAreRegisteredByPathOnlyAndFollowTheirParent)
{
    // "tree" has child "c" with grandchild "g", and an unnamed child. The template case gives only
    // c's position and takes the rest from the template.
    addTemplates("<t><node templateName='tree'><node name='c'><node name='g'/></node><node/></node></t>");
    const struct {
        const char* what;
        const char* xml;
    } cases[] = {
        {"elements", "<node name='p' position='10 0'><node name='c' position='1 0'><node name='g'/></node><node/></node>"},
        {"template", "<node name='p' ref='tree' position='10 0'><node name='c' position='1 0'/></node>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* p = nodes()->createFromXml(parse(c.xml), "level");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->children().size(), 2u);
        Node* g = nodes()->getNamedNode("p.c.g");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->parent(), nodes()->getNamedNode("p.c"));
        // g has no position of its own, so its world position is p's 10 plus c's 1, giving (11,
        // 0).
        EXPECT_EQ(g->worldPosition(), glm::vec2(11.0f, 0.0f));
        // An unnamed child is registered under its parent's path followed by its slot number.
        const std::string unnamed = "p." + std::to_string(NodeManager::slotOf(p->children()[1]->handle));
        EXPECT_EQ(nodes()->getNamedNode(unnamed.c_str()), p->children()[1]);
        EXPECT_EQ(nodes()->getNamedNode("c"), nullptr);
        EXPECT_EQ(nodes()->getNamedNode("g"), nullptr);
        // Four entries: p, p.c, p.c.g and the unnamed child's path, with no bare "c" or "g".
        EXPECT_EQ(nodes()->registrySize(), 4u);
        nodes()->destroy(p, false);
        // Destroying p removes every registered path under it, so the next case starts from an
        // empty registry.
        EXPECT_EQ(nodes()->registrySize(), 0u);
    }
}

// Overrides on a template instance and the template's own values pass the
// door a plain attribute passes: a value refused keeps the template's (or the
// type's default in the template), with one line naming the node, the
// component, the property, the value and the row.
TEST_F(Templates, OverridesAndDefinitionsPassTheDoorOfEveryValue)
{
    {
        LogCapture definitions;
        // Bad values inside template definitions are logged when the templates are read: tail's
        // rotation falls back to 0, and b's and the loose template's values fall back to the
        // type's default 1.
        addTemplates("<t>\n"
                     "<node templateName='kite' position='1 2' scale='3 3'>\n"
                     "  <LevelProbe name='a' value='2'/>\n"
                     "  <node name='tail' rotation='none'/>\n"
                     "  <LevelProbe name='b' value='inf'/>\n"
                     "</node>\n"
                     "<LevelProbe templateName='loose' value='heavy'/>\n"
                     "</t>");
        for (const char* line : {
                 "Node tail of template \"kite\": \"rotation\" \"none\" is not a number; 0 is used (row 4)\n",
                 "LevelProbe \"b\" of template \"kite\": \"value\" inf is not finite; 1 is used (row 5)\n",
                 "LevelProbe of template \"loose\": \"value\" \"heavy\" is not a number; 1 is used (row 7)\n"})
            EXPECT_TRUE(definitions.contains(line)) << line << definitions.text();
    }

    struct Case {
        const char* xml;
        const char* line;
        // The instance's values after the load.
        glm::vec2 position;
        glm::vec2 scale;
        float a;
    };
    // Each bad override keeps the template's value. The texts without line breaks report row 1;
    // "1e40" is on row 2 and does not fit a float, so it is read as inf and refused as not finite.
    const Case cases[] = {
        {"<node ref='kite' position='nan 4'/>",
         "Node {node}: \"position\" (nan, 4) is not finite; (1, 2) from template \"kite\" is used (row 1)",
         {1.0f, 2.0f}, {3.0f, 3.0f}, 2.0f},
        {"<node ref='kite' scale='2'/>",
         "Node {node}: \"scale\" \"2\" is not two numbers; (3, 3) from template \"kite\" is used (row 1)",
         {1.0f, 2.0f}, {3.0f, 3.0f}, 2.0f},
        {"<node ref='kite' layer='nowhere'/>",
         "Node {node}: \"layer\" \"nowhere\" is not a label of Layer; \"none\" from template \"kite\" is used",
         {1.0f, 2.0f}, {3.0f, 3.0f}, 2.0f},
        {"<node ref='kite'>\n<LevelProbe name='a' value='1e40'/></node>",
         "LevelProbe \"a\" on node {node}: \"value\" inf is not finite; 2 from template \"kite\" is used (row 2)",
         {1.0f, 2.0f}, {3.0f, 3.0f}, 2.0f},
        {"<node ref='kite'><LevelProbe name='a' value='seven'/></node>",
         "LevelProbe \"a\" on node {node}: \"value\" \"seven\" is not a number; 2 from template \"kite\" is used",
         {1.0f, 2.0f}, {3.0f, 3.0f}, 2.0f},
        // A good override beside a bad one still counts.
        {"<node ref='kite' position='5 6' scale='x y'><LevelProbe name='a' value='7'/></node>",
         "Node {node}: \"scale\" \"x y\" is not two numbers; (3, 3) from template \"kite\" is used",
         {5.0f, 6.0f}, {3.0f, 3.0f}, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        LogCapture log;
        Node* node = instantiate(c.xml);
        ASSERT_NE(node, nullptr);
        // The instance is a root without a name: its path is its slot.
        std::string line = c.line;
        // Six is the length of "{node}", replaced by the instance's path.
        line.replace(line.find("{node}"), 6, node->pathName());
        EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
        EXPECT_EQ(node->position(), c.position);
        EXPECT_EQ(node->scale(), c.scale);
        ASSERT_NE(probe(node, "a"), nullptr);
        EXPECT_FLOAT_EQ(probe(node, "a")->value(), c.a);
        // Each case's instance is deleted, so the next one starts with no nodes.
        nodes()->deleteAll();
    }
}

} // namespace

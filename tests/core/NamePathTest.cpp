// Name paths of nodes, components and properties, the name database's
// listing, fresh node names and the two fuzzy searches.
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyManager.h"
#include "support/NodeFixture.h"
#include "core/NameDatabase.h"
#include "core/NamePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace VRN::NameProbes {

// A component type with a reflected property "visible" and one that is not
// listed for tools.
class PathProbe : public Component {
    // The macro declares what the out-of-class definitions below rely on, among them describe and
    // the static _info whose id and name the tests pass to addComponent and
    // getComponentProperties.
    VRN_COMPONENT(PathProbe)
    static void staticInitialise();
public:
    // Adds no fields of its own, so loading a PathProbe definition touches only what
    // Component::Def carries.
    struct Def : Component::Def {};
    // Registered as listed, so refresh produces paths such as Alpha:PathProbe/visible for it.
    bool visible = true;
    // Registered with a trailing false, and the listing test expects no ".../hidden" entry, so
    // that flag keeps it out of the listing.
    int hidden = 0;
};

// Declares Component as the base, which is why a PathProbe's listing also carries Component's
// listed properties such as active.
VRN_REGISTER_COMPONENT(PathProbe, Component, UPDATE_NONE)
void PathProbe::staticInitialise()
{
    // The table is registered under the class name "PathProbe", which is the name the tests'
    // property("PathProbe", ...) lookups use; the value after each name is its default.
    PropertyTable<PathProbe>("PathProbe")
        .member(&PathProbe::visible, PropertyType::boolType, "visible", true)
        .member(&PathProbe::hidden, PropertyType::i32, "hidden", 0, "", false);
}
// No rows: the probe only has to exist and carry its two reflected members.
void PathProbe::describe(ComponentRows<PathProbe>&) {}

namespace {
// Adds the probe to whatever type list it is given; TestTypes below receives it as a callback.
void probeTypes(TypeList& list)
{
    list.add<PathProbe>();
}
// A namespace-scope object, so it is built during static initialisation and hands probeTypes over
// without any test having to call it.
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::NameProbes

using namespace VRN;
using VRN::NameProbes::PathProbe;

namespace {

// Deleter for unique_ptr: the path strings returned by the NameUtils::new... calls are owned by
// the caller, and the tests release them with std::free.
struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
// Moves an owned C string into a std::string and frees it on every path; a null result becomes the
// text "<null>" so null and non-null results compare the same way, e.g. take(newNodePath(nullptr))
// gives "<null>".
std::string take(char* text)
{
    std::unique_ptr<char, FreeText> owned(text);
    return owned ? std::string(owned.get()) : std::string("<null>");
}

// Looks up a reflected property by class and member name in the shared PropertyManager; a miss
// gives null, which callers guard with ASSERT_NE before using it.
PropertyBase* property(const char* className, const char* name)
{
    return Singleton<PropertyManager>::instance()->get(className, name);
}

// Each test starts with an emptied NameDatabase on top of the node fixture, so entries made by one
// test never show up in another.
class Names : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        // Cleared after the base setup, whatever the node fixture created.
        m_database.clear();
    }

    void TearDown() override
    {
        m_database.clear();
        NodeFixture::TearDown();
    }

    // Adds a PathProbe by its type id and names it only when a name is given; an unnamed probe
    // gives paths with no '#' part, e.g. a.b:PathProbe rather than a.b:PathProbe#c. Returns
    // whatever addComponent gave, null included.
    static PathProbe* attach(Node* node, const char* name)
    {
        auto* component = static_cast<PathProbe*>(node->addComponent(PathProbe::_info.id, nullptr));
        if (component && name)
            component->setName(name);
        return component;
    }

    // Flattens entries to their text, so whole result lists compare with one EXPECT_EQ; a null
    // text shows as "<null>".
    static std::vector<std::string> names(const std::vector<NameDatabase::Entry>& entries)
    {
        std::vector<std::string> out;
        for (const auto& entry : entries)
            out.emplace_back(entry.second ? entry.second : "<null>");
        return out;
    }

    NameDatabase m_database;
};

// ---- Paths ------------------------------------------------------------------------

TEST_F(Names, PathsOfNodesComponentsAndProperties)
{
    Node* a = make("a");
    Node* b = make("b", a);
    PathProbe* unnamed = attach(b, nullptr);
    PathProbe* named = attach(b, "c");
    PropertyBase* visible = property("PathProbe", "visible");
    PropertyBase* position = property("Node", "position");
    ASSERT_NE(visible, nullptr);
    ASSERT_NE(position, nullptr);

    // Node names are joined with '.'; a component adds ':' and its type, plus '#name' when it has
    // a name; a property adds '/' and its name, both after a component path and straight after a
    // node path.
    EXPECT_EQ(take(NameUtils::newNodePath(b)), "a.b");
    EXPECT_EQ(take(NameUtils::newComponentPath(unnamed)), "a.b:PathProbe");
    EXPECT_EQ(take(NameUtils::newPropertyPath(unnamed, visible)), "a.b:PathProbe/visible");
    EXPECT_EQ(take(NameUtils::newPropertyPath(named, visible)), "a.b:PathProbe#c/visible");
    EXPECT_EQ(take(NameUtils::newNodePropertyPath(b, position)), "a.b/position");
    // A null node or a null property gives no path at all.
    EXPECT_EQ(take(NameUtils::newNodePath(nullptr)), "<null>");
    EXPECT_EQ(take(NameUtils::newPropertyPath(named, nullptr)), "<null>");
}

TEST_F(Names, LongPathsAreCutTo199Characters)
{
    // Two 150-character names joined by '.' make 301 characters, which forces the cut.
    const std::string longName(150, 'n');
    Node* root = make(longName.c_str());
    Node* child = make(longName.c_str(), root);
    PathProbe* component = attach(child, "c");

    const std::string nodePath = take(NameUtils::newNodePath(child));
    EXPECT_EQ(nodePath, (longName + "." + longName).substr(0, 199));
    // The property path begins with the same 199 characters as the node path, so cutting it at 199
    // leaves exactly the node path.
    const std::string propertyPath = take(NameUtils::newPropertyPath(component, property("PathProbe", "visible")));
    EXPECT_EQ(propertyPath.size(), 199u);
    EXPECT_EQ(propertyPath, nodePath.substr(0, 199));
}

TEST_F(Names, SplittingAPath)
{
    // A '/' with no ':' before it marks a node property: the node name then comes out empty, and
    // both the component path and the component name fall back to the node path, e.g.
    // "a.b/position" gives "a.b" for both. A path with no '/' has no property and no component
    // name.
    struct Case {
        const char* path;
        const char* nodeName;
        const char* componentPath;
        const char* propertyName;
        const char* componentName;
    } cases[] = {
        {"a.b:T#c/visible", "a.b", "a.b:T#c", "visible", "T#c"},
        {"a.b:T/visible", "a.b", "a.b:T", "visible", "T"},
        {"a.b/position", "", "a.b", "position", "a.b"},
        {"a.b:T", "a.b", "a.b:T", "", ""},
        {"a.b", "", "a.b", "", ""},
        {"a/b:c", "a/b", "a", "b:c", ""}, // a ':' behind the last '/' encloses nothing
        {"", "", "", "", ""},
        {nullptr, "", "", "", ""},
    };
    // Every output starts as "stale", so each check also proves that the getter overwrites it,
    // with an empty string for an empty or null path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "<null>");
        std::string out = "stale";
        NameUtils::getNodeName(&out, c.path);
        EXPECT_EQ(out, c.nodeName);
        out = "stale";
        NameUtils::getComponentPath(&out, c.path);
        EXPECT_EQ(out, c.componentPath);
        out = "stale";
        NameUtils::getPropertyName(&out, c.path);
        EXPECT_EQ(out, c.propertyName);
        out = "stale";
        NameUtils::getComponentName(&out, c.path);
        EXPECT_EQ(out, c.componentName);
    }
}

TEST_F(Names, ValidNamesUseLettersDigitsDashDotAndUnderscore)
{
    // Only letters, digits, '-', '.' and '_' pass; the empty name passes as well, while a space or
    // any of the path marks ':', '/' and '#' fails.
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"door_007.frame-2", true}, {"", true},       {"ABCxyz09", true}, {"a b", false},
        {"a:b", false},             {"a/b", false},   {"a#b", false},     {"\xc3\xa9t\xc3\xa9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameUtils::checkValidity(c.name), c.valid) << c.name;
}

// ---- Listing --------------------------------------------------------------------------

TEST_F(Names, RefreshListsNodesTheirListedPropertiesComponentsAndTheirs)
{
    Node* a = make("Alpha");
    Node* b = make("beta", a);
    attach(b, "c");
    attach(a, nullptr);

    // The expectations below require refresh to list every node, its listed Node properties, every
    // component, and the listed properties of the component's type and of its base.
    m_database.refresh();

    const std::vector<std::string> listed = names(m_database.entries());
    // Looks only at the first entry with that text and reports whether its type matches; a name
    // that is not there counts as false.
    auto has = [&](const std::string& name, ItemType type) {
        for (const auto& entry : m_database.entries()) {
            if (entry.second && name == entry.second)
                return entry.first == type;
        }
        return false;
    };
    EXPECT_TRUE(has("Alpha", ItemType::Node));
    EXPECT_TRUE(has("Alpha.beta", ItemType::Node));
    EXPECT_TRUE(has("Alpha/position", ItemType::Property));
    EXPECT_TRUE(has("Alpha.beta/rotation", ItemType::Property));
    EXPECT_TRUE(has("Alpha:PathProbe", ItemType::Component));
    EXPECT_TRUE(has("Alpha.beta:PathProbe", ItemType::Component));
    EXPECT_TRUE(has("Alpha:PathProbe/visible", ItemType::Property));
    EXPECT_TRUE(has("Alpha.beta:PathProbe#c/visible", ItemType::Property));
    EXPECT_TRUE(has("Alpha.beta:PathProbe#c/active", ItemType::Property)) << "the base type's properties too";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Alpha.beta:PathProbe#c/hidden"), 0) << "not listed";

    // Two nodes, each with every listed "Node" property, two components, each
    // with its own and the base's listed properties.
    std::vector<PropertyBase*> nodeProperties;
    // The expected total is built from the registries rather than a fixed number, so adding a
    // listed property to Node or Component does not break the test.
    Singleton<PropertyManager>::instance()->getClassProperties(&nodeProperties, FindFixedSymbol("Node"));
    std::vector<PropertyBase*> componentProperties;
    Singleton<ComponentManager>::instance()->getComponentProperties(componentProperties, PathProbe::_info.name);
    auto listedCount = [](const std::vector<PropertyBase*>& all) {
        return std::count_if(all.begin(), all.end(), [](const PropertyBase* p) { return p->isListed(); });
    };
    // Two nodes and two probes: 2 × (1 + listed Node properties) + 2 × (1 + listed PathProbe
    // properties); isListed drops hidden from the second count.
    EXPECT_EQ(static_cast<long>(listed.size()), 2 * (1 + listedCount(nodeProperties)) + 2 * (1 + listedCount(componentProperties)));

    // strcasecmp orders by letter regardless of case, so "Alpha" sorts among lower-case names
    // rather than ahead of all of them.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const std::string& x, const std::string& y) {
        return strcasecmp(x.c_str(), y.c_str()) < 0;
    })) << "sorted without regard to case";

    // A second refresh starts over.
    m_database.refresh();
    // An equal size shows that the second pass replaces the entries instead of adding a second
    // copy of each.
    EXPECT_EQ(m_database.entries().size(), listed.size());
}

TEST_F(Names, GetPathFindsOnlyExistingSymbols)
{
    Node* door = make("door");
    PathProbe* component = attach(door, nullptr);
    EXPECT_EQ(m_database.getPath(component), nullptr) << "nothing interned yet";
    m_database.addComponent(component);
    EXPECT_STREQ(m_database.getPath(component), "door:PathProbe");
    ASSERT_FALSE(m_database.entries().empty());
    // EXPECT_EQ compares the pointers here: getPath hands back the very text stored in the newest
    // entry.
    EXPECT_EQ(m_database.getPath(component), m_database.entries().back().second);
}

// ---- Fresh node names -------------------------------------------------------------------

TEST_F(Names, NewNodeNamesContinueTheCounter)
{
    // Taken names: door, and door with counter 007; gate with 001 and 002; and two names whose '_'
    // tail is not made only of digits.
    for (const char* taken : {"door", "door_007", "a_1b", "gate", "gate_001", "gate_002", "x_"})
        make(taken);

    // A '_' followed only by digits is a counter that is continued (door_007 gives door_008); any
    // other name gets _001 appended; taken counters are skipped. door_1234 is not taken, so it
    // comes back unchanged even though door exists.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"door", "door_001"},
        {"door_007", "door_008"},
        {"a_1b", "a_1b_001"},
        {"gate", "gate_003"}, // the next free one
        {"x_", "x__001"},     // "_" without digits is no counter
        {"door_1234", "door_1234"},
    };
    for (const Case& c : cases) {
        const char* result = m_database.getNewNodeName(c.name);
        EXPECT_STREQ(result, c.expected) << c.name;
        EXPECT_EQ(Node::find(result), nullptr) << "not taken: " << c.name;
    }

    const char* free = "window";
    // EXPECT_EQ compares pointers: a free name comes back as the same pointer that was passed in.
    EXPECT_EQ(m_database.getNewNodeName(free), free) << "a free name is handed back as given";
    EXPECT_TRUE(IsSymbol(m_database.getNewNodeName("door"))) << "a new name is interned";
}

// ---- Searches ------------------------------------------------------------------------------

TEST_F(Names, FuzzyMatchFindsTheFilterInOrderAllowingRepeats)
{
    // Each filter character must appear at or after the position matched for the previous one,
    // ignoring case; one name character can serve twice, so "aa" matches "a" and "door" matches
    // "dor", while "dx" fails on the missing x.
    struct Case {
        const char* filter;
        const char* name;
        bool matches;
    } cases[] = {
        {"abc", "aXbXc", true}, {"abc", "acb", false}, {"aa", "a", true},   {"ABC", "xaybzc", true},
        {"abc", "ABC", true},   {"door", "dor", true}, {"dx", "door", false}, {"", "anything", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameDatabase::fuzzyMatch(c.filter, c.name, nullptr), c.matches) << c.filter << " in " << c.name;

    // positions gets the name index matched for each filter character. In backdoor, d is at 4 and
    // o at 5; the second o reuses 5 and r is at 7, giving {4, 5, 5, 7}.
    std::vector<unsigned> positions;
    ASSERT_TRUE(NameDatabase::fuzzyMatch("door", "backdoor", &positions));
    EXPECT_EQ(positions, (std::vector<unsigned>{4, 5, 5, 7}));
}

TEST_F(Names, SeparatorSearchLeavesOutPathsUnlessTheFilterAsksForThem)
{
    Node* door = make("door");
    m_database.addNode(door);
    m_database.addNodeProperty(door, property("Node", "position"));
    // out starts with a stale entry; the checks show that find replaces its contents rather than
    // adding to them.
    std::vector<NameDatabase::Entry> out{{ItemType::Node, "stale"}};

    // With '/' as the separator, names that contain it are left out unless the filter contains it
    // too: "door" finds only the node, and "door/" finds only the property path.
    EXPECT_EQ(m_database.find("door", '/', &out, 0), 1);
    EXPECT_EQ(names(out), std::vector<std::string>{"door"});
    EXPECT_EQ(m_database.find("door/", '/', &out, 0), 1);
    EXPECT_EQ(names(out), std::vector<std::string>{"door/position"});
    EXPECT_EQ(m_database.find("door", '\0', &out, 0), 2) << "no separator leaves nothing out";
    EXPECT_EQ(m_database.find("door", '\0', &out, 1), 1) << "the result limit";
    EXPECT_EQ(names(out), std::vector<std::string>{"door"});
    // The empty filter and the literal "filter" count as no search: they return zero and leave out
    // empty.
    for (const char* placeholder : {"", "filter"}) {
        EXPECT_EQ(m_database.find(placeholder, '\0', &out, 0), 0) << placeholder;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(Names, RankedSearchPutsShortNamesWithEarlyMatchesFirst)
{
    // List order: abcd, backdoor, door, doorway, a long name, xab.
    const std::string far = std::string(150, 'q') + "door";
    for (const char* name : {"abcd", "backdoor", "door", "doorway", far.c_str(), "xab"})
        m_database.addNode(make(name));
    std::vector<NameDatabase::Entry> out;

    // door: 4 + (0+0+0+1) = 5; doorway: 7 + 1 = 8; backdoor: 8 + (2+2+2+3) = 17;
    // the long name ranks 154 + 4 * 75 and is dropped.
    EXPECT_EQ(m_database.find("door", "", &out, 0), 3);
    // Results come back in rank order, lowest score first, not in list order.
    EXPECT_EQ(names(out), (std::vector<std::string>{"door", "doorway", "backdoor"}));

    // abcd and xab both rank 4: the later one takes the next free rank.
    EXPECT_EQ(m_database.find("ab", nullptr, &out, 0), 2);
    EXPECT_EQ(names(out), (std::vector<std::string>{"abcd", "xab"}));

    // The limit counts ranked entries in list order: backdoor comes first.
    EXPECT_EQ(m_database.find("door", "", &out, 1), 1);
    EXPECT_EQ(names(out), std::vector<std::string>{"backdoor"});

    // Here "Find" joins the placeholder texts; each returns zero and leaves out empty.
    for (const char* placeholder : {"", "filter", "Find"}) {
        EXPECT_EQ(m_database.find(placeholder, "", &out, 0), 0) << placeholder;
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(Names, RankedSearchDropsNamesWithExcludedCharactersTheFilterLacks)
{
    Node* door = make("door");
    m_database.addNode(door);
    m_database.addNodeProperty(door, property("Node", "position"));
    m_database.addNode(make("doormat"));
    std::vector<NameDatabase::Entry> out;

    // '/' is barred: the property path goes; the barred count (two '/', one
    // ':') comes off every score, which keeps the order.
    EXPECT_EQ(m_database.find("door", "//:", &out, 0), 2);
    EXPECT_EQ(names(out), (std::vector<std::string>{"door", "doormat"}));

    // A filter holding the character lifts the bar.
    EXPECT_EQ(m_database.find("door/", "/", &out, 0), 1);
    EXPECT_EQ(names(out), std::vector<std::string>{"door/position"});

    // "m" is barred: doormat goes, the property path stays.
    EXPECT_EQ(m_database.find("door", "m", &out, 0), 2);
    EXPECT_EQ(names(out), (std::vector<std::string>{"door", "door/position"}));

    // The barred count comes off every score alike, so it moves a name across
    // the highest rank: 98 q's, door, 2 x's ranks 104 + (49 + 49 + 49 + 50)
    // = 301 and is dropped, less the two barred z's 299 and kept last.
    const std::string late = std::string(98, 'q') + "door" + "xx";
    m_database.addNode(make(late.c_str()));
    // With no bar, the long name scores 301 and is dropped, so only the three short matches
    // remain.
    EXPECT_EQ(m_database.find("door", "", &out, 0), 3);
    EXPECT_EQ(m_database.find("door", "zz", &out, 0), 4);
    EXPECT_EQ(names(out), (std::vector<std::string>{"door", "doormat", "door/position", late}));
}

} // namespace

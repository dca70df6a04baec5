/*
 * Exercises PropertyReferenceManager, which files PropertyReference entries in named scopes, each
 * pairing a registered property with a component. Lookups by node, type and property name build
 * and file a fresh reference on every call. Lookups by component first return one already filed
 * under the component's key. A scope must be registered, by init or addPropertyReferenceMap,
 * before anything can be filed in it; an unregistered scope yields null and files nothing. Each
 * test attaches probe components to one fixture node and checks adding, finding, removing and
 * clearing.
 */
#include "support/Probes.h"

#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/properties/PropertyManager.h"
#include "core/properties/PropertyReference.h"
#include "core/properties/PropertyReferenceManager.h"

#include <gtest/gtest.h>

using namespace VRN;
using namespace VRN::Probes;

namespace {

ComponentManager* components() { return Singleton<ComponentManager>::instance(); }

class PropertyReferences : public ::testing::Test {
protected:
    // Pools are rebuilt before init so each test starts with no components; init registers the
    // temp and configuration scopes the tests file into.
    void SetUp() override
    {
        components()->recreatePools();
        references.init();
    }
    // References hold pointers to components, so they are shut down before the node's component
    // chain is freed. Symbols are cleared last so names interned by one test do not carry into the
    // next.
    void TearDown() override
    {
        references.shutdown();
        components()->freeChain(node.components());
        components()->recreatePools();
        ClearSymbols();
    }

    // Allocates a component of the given type id on the fixture node, passing null as the third
    // argument.
    Component* attach(uint32_t typeId) { return components()->allocateFor(typeId, &node, nullptr); }
    // Dereferences the scope's map, so it may only be called for a registered scope.
    std::size_t count(const char* scope) { return references.getPropertyReferenceMap(scope)->size(); }

    PropertyReferenceManager references;
    Node node;
};

TEST_F(PropertyReferences, ComponentLookupHandsOutANewReferenceEachCall)
{
    Component* probe = attach(ProbeA::_info.id);
    ASSERT_NE(probe, nullptr);
    // This form resolves the type name to the node's component of that type and the property by
    // name, then files a new reference under the given name.
    PropertyReference* first = references.get(&node, "ProbeA", "speed", Symbols::temp);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property, Singleton<PropertyManager>::instance()->get("ProbeA", "speed"));
    EXPECT_EQ(first->object, probe);
    EXPECT_EQ(first->name, Symbols::temp);

    PropertyReference* second = references.get(&node, "ProbeA", "speed", Symbols::temp);
    ASSERT_NE(second, nullptr);
    // A second identical lookup is not deduplicated: it files another reference to the same
    // property and component, making two in temp.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->property, first->property);
    EXPECT_EQ(second->object, first->object);
    EXPECT_EQ(count(Symbols::temp), 2u);

    // Through the reference, the property acts on that component.
    first->property->setString(first->object, "7.5");
    EXPECT_FLOAT_EQ(static_cast<ProbeA*>(probe)->speed(), 7.5f);
}

// A reference filed under "<node path>.<Type>[.<name>].<property>" is the one
// handed out for that component.
TEST_F(PropertyReferences, ReferencesFiledUnderTheComponentsKeyAreFound)
{
    // Node and component names make up the keys: "bird", "ProbeA", "speed" for the unnamed
    // component, and "bird", "ProbeC", "wing", "depth" for the named one.
    node.setName("bird");
    Component* unnamed = attach(ProbeA::_info.id);
    Component* named = attach(ProbeC::_info.id);
    named->setName("wing");
    PropertyManager* properties = Singleton<PropertyManager>::instance();
    PropertyReference* speed =
        references.add(properties->get("ProbeA", "speed"), unnamed, "bird.ProbeA.speed", nullptr, Symbols::temp);
    PropertyReference* depth =
        references.add(properties->get("ProbeBase", "depth"), named, "bird.ProbeC.wing.depth", nullptr, Symbols::temp);
    // The component-and-property lookup returns the references filed above instead of filing new
    // ones, so temp still holds two.
    EXPECT_EQ(references.get(unnamed, "speed", Symbols::temp), speed);
    EXPECT_EQ(references.get(named, "depth", Symbols::temp), depth);
    EXPECT_EQ(count(Symbols::temp), 2u);
}

TEST_F(PropertyReferences, PropertiesOfBaseTypesAreFound)
{
    Component* derived = attach(ProbeC::_info.id);
    // The property found for "ProbeC"/"depth" is the one registered under ProbeBase, bound to the
    // ProbeC component.
    PropertyReference* reference = references.get(&node, "ProbeC", "depth", Symbols::temp);
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->property, Singleton<PropertyManager>::instance()->get("ProbeBase", "depth"));
    EXPECT_EQ(reference->object, derived);
}

TEST_F(PropertyReferences, MissingComponentsPropertiesAndScopesGiveNullAndFileNothing)
{
    attach(ProbeA::_info.id);
    struct Case {
        const char* type;
        const char* property;
        const char* scope;
    } cases[] = {
        {"ProbeC", "depth", Symbols::temp},      // no such component on the node
        {"NoSuchType", "speed", Symbols::temp},  // no such type at all
        {"ProbeA", "noSuchProperty", Symbols::temp},
        {"ProbeA", "speed", Symbols::level},     // scope not registered
    };
    // Each case fails at a different step: the component, the type, the property or the scope.
    for (const Case& c : cases)
        EXPECT_EQ(references.get(&node, c.type, c.property, c.scope), nullptr) << c.type << "." << c.property;
    EXPECT_EQ(count(Symbols::temp), 0u);
    EXPECT_EQ(count(Symbols::configuration), 0u);
    // A failed lookup in an unregistered scope does not create that scope.
    EXPECT_EQ(references.getPropertyReferenceMap(Symbols::level), nullptr);
}

TEST_F(PropertyReferences, AddFilesUnderTheAliasOrTheFullName)
{
    Component* probe = attach(ProbeA::_info.id);
    PropertyBase* speed = Singleton<PropertyManager>::instance()->get("ProbeA", "speed");

    // With a null alias the reference is filed under the symbol of the property's full name; the
    // fourth argument does not change the key.
    PropertyReference* unnamed = references.add(speed, probe, nullptr, "ignored", Symbols::temp);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(references.getBySymbol(Symbolize(speed->fullName()), Symbols::temp), unnamed);
    // An empty alias is treated like a null one and files under the same full name.
    EXPECT_EQ(references.add(speed, probe, "", nullptr, Symbols::temp)->name, unnamed->name);

    PropertyReference* aliased = references.add(speed, probe, "wingSpeed", nullptr, Symbols::configuration);
    EXPECT_EQ(references.getBySymbol(Symbolize("wingSpeed"), Symbols::configuration), aliased);
    // Each scope keeps its own names, so the alias filed in configuration is not visible from
    // temp.
    EXPECT_EQ(references.getBySymbol(Symbolize("wingSpeed"), Symbols::temp), nullptr);

    EXPECT_EQ(references.add(speed, probe, "x", nullptr, Symbols::level), nullptr);
    // A reference built directly can be filed with the two-argument add, which returns it on
    // success and null for an unregistered scope.
    auto* loose = new PropertyReference(speed, probe, Symbolize("loose"));
    EXPECT_EQ(references.add(loose, Symbols::level), nullptr);
    EXPECT_EQ(references.add(loose, Symbols::temp), loose);
    // Temp holds the full-name reference, the empty-alias one and loose.
    EXPECT_EQ(count(Symbols::temp), 3u);
}

TEST_F(PropertyReferences, RemoveDeletesTheFirstOfAName)
{
    Component* probe = attach(ProbeA::_info.id);
    PropertyBase* speed = Singleton<PropertyManager>::instance()->get("ProbeA", "speed");
    PropertyReference* first = references.add(speed, probe, "twin", nullptr, Symbols::temp);
    PropertyReference* second = references.add(speed, probe, "twin", nullptr, Symbols::temp);
    // Duplicate names are allowed, and lookup returns the earliest one filed.
    EXPECT_EQ(references.getBySymbol(Symbolize("twin"), Symbols::temp), first) << "same names keep filing order";

    // Removing by name takes only the earliest entry, which exposes the second; unknown names and
    // unregistered scopes are ignored.
    references.removePropertyReference("twin", Symbols::temp);
    EXPECT_EQ(references.getBySymbol(Symbolize("twin"), Symbols::temp), second);
    references.removePropertyReference("twin", Symbols::level);
    references.removePropertyReference("nobody", Symbols::temp);
    EXPECT_EQ(count(Symbols::temp), 1u);
}

TEST_F(PropertyReferences, ScopesAreEmptiedRegisteredAndCleared)
{
    Component* probe = attach(ProbeA::_info.id);
    // Files one reference in temp and one in configuration.
    references.get(probe, "speed", Symbols::temp);
    references.get(probe, "speed", Symbols::configuration);

    PropertyReferenceManager::PropertyReferenceMap* temp = references.getPropertyReferenceMap(Symbols::temp);
    // Adding an existing scope returns its map as it is, with its reference still inside.
    EXPECT_EQ(references.addPropertyReferenceMap(Symbols::temp), temp) << "an existing scope is unchanged";
    EXPECT_EQ(temp->size(), 1u);

    // A level unload empties "temp" only.
    references.clearPropertyReferenceMap(Symbols::temp);
    // Clearing empties the map but keeps the same map object registered; clearing an unregistered
    // scope does nothing.
    EXPECT_EQ(references.getPropertyReferenceMap(Symbols::temp), temp);
    EXPECT_TRUE(temp->empty());
    EXPECT_EQ(count(Symbols::configuration), 1u);
    references.clearPropertyReferenceMap(Symbols::level);

    // Registers a new empty scope and hands back the same map that later lookups return.
    PropertyReferenceManager::PropertyReferenceMap* added = references.addPropertyReferenceMap(Symbols::level);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->empty());
    EXPECT_EQ(references.getPropertyReferenceMap(Symbols::level), added);

    // clear drops every scope, not just their contents, so even temp lookups now fail.
    references.clear();
    EXPECT_EQ(references.getPropertyReferenceMap(Symbols::temp), nullptr);
    EXPECT_EQ(references.getPropertyReferenceMap(Symbols::configuration), nullptr);
    EXPECT_EQ(references.get(probe, "speed", Symbols::temp), nullptr);
    // Registers the default scopes again, as SetUp did, before TearDown's shutdown runs.
    references.init();
}

} // namespace

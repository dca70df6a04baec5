/*
 * Tests the component manager singleton: type registration and id order, stage updates, pooled
 * allocation with handles and generations, pool sizing and recreation, queries over a node's
 * component list, property lookup up the parent chain, and definition records read from and
 * written to XML. Most tests use the ComponentSystem fixture, which gives each test fresh pools
 * and an empty journal, then frees its node's chain and recreates the pools again afterwards. The
 * probes append "name:stage" entries to journal(), so tests check the order of calls by comparing
 * that list. Registration tests read the singleton as it is, except one that builds its own local
 * manager.
 */
#include "support/Probes.h"

#include "EngineTypes.h"
#include "components/box2d/Box2dBody.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TypeList.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::Probes;

namespace {

// Every test reaches the same singleton, so pool state carries from one test to the next unless
// the fixture resets it.
ComponentManager* manager() { return Singleton<ComponentManager>::instance(); }

class ComponentSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pools are reset first so no probe from an earlier test is allocated; the journal is
        // cleared afterwards, so it holds only what the test itself causes.
        manager()->recreatePools();
        journal().clear();
    }
    void TearDown() override
    {
        // The node's chain is freed while its handles still belong to the current pools; after a
        // recreate, old handles resolve to nothing.
        manager()->freeChain(node.components());
        manager()->recreatePools();
        ClearSymbols();
    }

    // Attaches to the fixture's node when no owner is given, and names the probe only after
    // allocation, so the init0 entry made during allocateFor reads "?".
    ProbeA* addA(const char* name, Node* owner = nullptr)
    {
        auto* c = static_cast<ProbeA*>(manager()->allocateFor(ProbeA::_info.id, owner ? owner : &node, nullptr));
        c->setName(name);
        return c;
    }

    // Default owner for addA; TearDown frees whatever its components() list still holds.
    Node node;
};

// The test probes come after the engine's types, in their list's order.
TEST(ComponentRegistration, ProbesRegisterAfterTheEngineInTheirListsOrder)
{
    ComponentManager* m = manager();
    const char* names[] = {"ProbeA", "ProbeBase", "ProbeC"};
    // Starting from Box2dBody's id, each probe must exceed both that id and the probe before it,
    // which fixes the three probes' order after it.
    uint32_t previous = Box2dBody::_info.id;
    for (const char* name : names) {
        ComponentInfo* info = m->getInfo(Symbol::fixed(name));
        ASSERT_NE(info, nullptr) << name << " was not registered";
        EXPECT_EQ(m->getNameSafe(info->id), info->name);
        EXPECT_GT(info->id, previous) << name;
        previous = info->id;
    }
    EXPECT_EQ(ProbeC::_info.parentId, ProbeBase::_info.id);
    // ProbeBase is abstract: it has info and an id but no pool, so nothing of that exact type can
    // be allocated.
    EXPECT_EQ(m->pool(ProbeBase::_info.id), nullptr) << "abstract types have no pool";
    EXPECT_EQ(m->typeSafe(Symbol::fixed("NoSuchType")), ComponentInfo::NONE);
    EXPECT_EQ(m->getInfoSafe(Symbol()), nullptr);
}

// The engine's types take their ids, and so their update order within a
// stage, in the order of the engine's type list (the pulser writes its
// renderers' alpha before they file their faces), whatever the build: the
// registered types, in id order, are exactly the list's component types.
TEST(ComponentRegistration, EngineTypesRegisterInTheOrderOfTheSourceList)
{
    TypeList list;
    engineTypes(list);
    std::vector<std::string> listed;
    // Entries with a null type are skipped, leaving only the component type names in list order.
    for (const TypeList::Entry& entry : list.entries())
        if (entry.type)
            listed.emplace_back(entry.type);
    // A lower bound, so an empty or barely filled list cannot pass the comparison below.
    ASSERT_GT(listed.size(), 80u);

    ComponentManager* m = manager();
    std::vector<std::string> registered;
    // Ids 0 to n-1 are read back by name, so the engine's types must hold exactly the first ids in
    // list order; an id with no name shows as "?".
    for (uint32_t id = 0; id < listed.size(); ++id)
        registered.emplace_back(m->getNameSafe(id) ? m->getNameSafe(id) : "?");
    EXPECT_EQ(registered, listed);

    // Orders the types' stages depend on.
    const char* names[] = {"Path", "Pulser", "Timer", "SpriteRenderer", "NurbsRenderer", "ControlCamera",
        "Exposure", "SoundEvent", "Box2dBody", "Box2dFixture", "Box2dContactListener",
        "Trigger", "AnimationController", "Knob", "Spawner", "AStar", "Capacitor", "Button", "Snap"};
    uint32_t previous = 0;
    const char* previousName = nullptr;
    for (const char* name : names) {
        ComponentInfo* info = m->getInfo(Symbol::fixed(name));
        ASSERT_NE(info, nullptr) << name << " was not registered";
        // The first name is not compared, so it may hold any id including 0.
        if (previousName) {
            EXPECT_GT(info->id, previous) << name << " registered before " << previousName;
        }
        previous = info->id;
        previousName = name;
    }
}

TEST(ComponentRegistration, IdsAreConsecutiveOverBothKindsAndPrinted)
{
    // A local manager, not the singleton, so its ids start at 0 and its registration output can be
    // captured exactly.
    ComponentManager local;
    ComponentInfo a("LocalA", ""), b("LocalB", ""), c("LocalC", "LocalB");
    testing::internal::CaptureStdout();
    local.registerType(&a, new ComponentPool<ProbeA>(), UPDATE_1 | UPDATE_16, 0);
    // Registered with no pool, LocalB is printed as abstract but still takes the next id, 1.
    local.registerType(&b);
    local.registerType(&c, new ComponentPool<ProbeC>(), UPDATE_16, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "registered type 0 (LocalA)\nregistered abstract type 1 (LocalB)\nregistered type 2 (LocalC)\n");
    // init resolves the parent given by name ("LocalB" for c) into parentId, checked as 1 below.
    local.init();
    EXPECT_EQ(c.parentId, 1u);
    // With false a type does not count as implementing itself (1, 1 fails) but its child does (2,
    // 1); with true the type itself counts, while NONE implements nothing.
    EXPECT_TRUE(local.implements(2, 1, false));
    EXPECT_FALSE(local.implements(1, 1, false));
    EXPECT_TRUE(local.implements(1, 1, true));
    EXPECT_FALSE(local.implements(ComponentInfo::NONE, 1, true));
}

TEST_F(ComponentSystem, StagesRunTypesInRegistrationOrderAndActiveOnly)
{
    addA("a1");
    ProbeA* a2 = addA("a2");
    auto* c = static_cast<ProbeC*>(manager()->allocateFor(ProbeC::_info.id, &node, nullptr));
    c->setName("c");
    // a2 is still in the pool but inactive, so the stage skips it while a1 and c run.
    a2->setActive(false);
    // Clears the init entries the allocations recorded, so only the update stage is compared.
    journal().clear();
    manager()->updateComponents(UPDATE_16);
    // ProbeA's entries come before ProbeC's because stages run types in id order.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1:update16", "c:update16"}));
    journal().clear();
    manager()->updateComponents(UPDATE_1024);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:update1024"})) << "registered for 1024, which only the frame skips";
}

TEST_F(ComponentSystem, StaleHandlesResolveUntilTheSlotIsReused)
{
    ProbeA* a = addA("a");
    PoolHandle h = a->handle;
    // The type id is recoverable from the handle alone, which is how resolveHandle finds the pool.
    EXPECT_EQ(Handle::typeId(h), ProbeA::_info.id);
    EXPECT_EQ(manager()->resolveHandle(h), a);

    manager()->freeComponent(ProbeA::_info.id, h, nullptr);
    EXPECT_EQ(a->state, Component::FREE);
    EXPECT_TRUE(node.components().empty());
    // Freeing marks the slot FREE and unlinks it from the node, but the slot keeps its generation,
    // so the old handle still resolves.
    EXPECT_EQ(manager()->resolveHandle(h), a) << "freed but not reused: still resolves";

    ProbeA* b = addA("b");
    // The freed slot is reused, so the reused object carries a new handle and the old one now
    // resolves to nullptr.
    EXPECT_EQ(b, a) << "the freed slot is handed out first";
    EXPECT_EQ(manager()->resolveHandle(h), nullptr);
    EXPECT_EQ(manager()->getComponent(ProbeA::_info.id, b->handle), b);
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal().front(), "?:init0") << "stage 0 runs at allocation, before a name is set";
}

// The first refusal of a pool's sizing names the node that asked; the ones
// after it (a chain or a crowd of thousands) are counted, not said.
TEST_F(ComponentSystem, FullPoolRefusesWithOneLineNamingTheFirstThatAsked)
{
    node.setName("holder");
    Node other;
    other.setName("late");
    // Capacity 2, so the two addA calls below fill it and every later allocation is refused.
    manager()->recreatePool(ProbeA::_info.id, 2);
    addA("a");
    addA("b");
    LogCapture log;
    // The counter is read before and compared after, so counts left from earlier allocations do
    // not matter.
    const uint64_t refused = manager()->componentsNotCreated();
    // Two refusals, from two nodes, yield only one log line, and it names the first node (holder).
    EXPECT_EQ(manager()->allocateFor(ProbeA::_info.id, &node, nullptr), nullptr);
    EXPECT_EQ(manager()->allocateFor(ProbeA::_info.id, &other, nullptr), nullptr);
    EXPECT_EQ(log.text(), "ComponentManager: pool of ProbeA is full (2 components); ProbeA on node holder is not "
                          "created, nor is any later one until the next level\n");
    EXPECT_EQ(node.components().size(), 2u);
    EXPECT_EQ(manager()->componentsNotCreated() - refused, 2u) << "counted for a benchmark to report";

    // Sized again (the next level), the pool speaks again.
    manager()->freeChain(node.components());
    manager()->recreatePool(ProbeA::_info.id, 1);
    addA("c");
    // Drops any earlier text, so the check sees only the line from this refusal.
    log.clear();
    EXPECT_EQ(manager()->allocateFor(ProbeA::_info.id, &other, nullptr), nullptr);
    EXPECT_TRUE(log.contains("ProbeA on node late is not created")) << log.text();
}

// After a recreate a pool has its capacity and fresh objects only: either
// no storage until its first allocation, or, for a type the last level
// used, its storage kept with every object made anew. Handles from before
// resolve to nothing either way.
TEST_F(ComponentSystem, APoolRecreatedResolvesNoOldHandleAndHandsOutFreshObjects)
{
    ProbeA* a = addA("a");
    // Speed is set away from its default 2.5 so a reused object would show 9 below.
    a->setSpeed(9.0f);
    PoolHandle old = a->handle;
    manager()->freeComponent(ProbeA::_info.id, old, nullptr);
    manager()->recreatePools();
    IComponentPool* pool = manager()->pool(ProbeA::_info.id);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->capacity(), ComponentManager::POOL_CAPACITY);
    EXPECT_EQ(pool->numActiveComponents(), 0u);
    // Generations restart with the recreated pool, so the handle from before is invalid even
    // though its slot may come back.
    EXPECT_FALSE(pool->isValid(old));
    EXPECT_EQ(manager()->resolveHandle(old), nullptr);
    // Freeing the stale handle and running a stage on the empty pool must both leave the pool
    // unchanged; the count of 1 below shows it.
    pool->freeComponentBase(old);
    pool->updateComponents(UPDATE_1);

    ProbeA* b = addA("b");
    EXPECT_EQ(b->info, &ProbeA::_info);
    // 2.5 is ProbeA's default speed, so the object was constructed anew rather than kept from
    // before.
    EXPECT_EQ(b->speed(), 2.5f) << "a fresh object, not the one of before";
    EXPECT_EQ(manager()->resolveHandle(b->handle), b);
    EXPECT_EQ(pool->numActiveComponents(), 1u);
}

// Components are constructed as their slots are first reached. A slot
// beyond them answers as a freshly constructed free component would: only a
// handle of generation 0 is valid for it, resolving to a free component of
// the type, and freeing it does nothing.
TEST_F(ComponentSystem, SlotsNotReachedYetAnswerAsFreshComponents)
{
    ProbeA* a = addA("a");
    IComponentPool* pool = manager()->pool(ProbeA::_info.id);
    ASSERT_NE(pool, nullptr);
    // Five slots past a's, beyond anything constructed yet; if a is at slot 0, this is slot 5.
    const uint32_t beyond = Handle::slot(a->handle) + 5;
    // Generation 3 cannot match a slot that was never constructed, so it is invalid, resolves to
    // null and freeing it is a no-op.
    const PoolHandle stale = Handle::make(beyond, 3, ProbeA::_info.id);
    EXPECT_FALSE(pool->isValid(stale));
    EXPECT_EQ(pool->getComponentBase(stale), nullptr);
    pool->freeComponentBase(stale);
    EXPECT_EQ(pool->numActiveComponents(), 1u);

    // Generation 0 is what a freshly constructed slot holds, so this handle is valid and yields a
    // FREE ProbeA whose own handle is 0.
    const PoolHandle zero = Handle::make(beyond, 0, ProbeA::_info.id);
    EXPECT_TRUE(pool->isValid(zero));
    Component* fresh = pool->getComponentBase(zero);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->info, &ProbeA::_info);
    EXPECT_EQ(fresh->state, Component::FREE);
    EXPECT_EQ(fresh->handle, 0u);
    pool->freeComponentBase(zero);
    EXPECT_EQ(pool->numActiveComponents(), 1u);

    // The slots between are made on the way and handed out in order.
    ProbeA* b = addA("b");
    EXPECT_EQ(Handle::slot(b->handle), Handle::slot(a->handle) + 1);
    EXPECT_EQ(b->info, &ProbeA::_info);
    EXPECT_EQ(manager()->resolveHandle(b->handle), b);
    EXPECT_EQ(manager()->resolveHandle(a->handle), a);
}

// Components made ahead for a level's spawns answer as slots not reached
// yet would, and are handed out in order as fresh components.
TEST_F(ComponentSystem, ComponentsMadeAheadAreHandedOutFreshInOrder)
{
    ProbeA* a = addA("a");
    a->setSpeed(9.0f);
    // Free and re-allocate so a's slot has been used before constructAhead makes the next ones.
    manager()->freeComponent(ProbeA::_info.id, a->handle, nullptr);
    a = addA("a");
    manager()->constructAhead(4);
    IComponentPool* pool = manager()->pool(ProbeA::_info.id);
    ASSERT_NE(pool, nullptr);
    const uint32_t slot = Handle::slot(a->handle);
    // A made-ahead slot behaves like one not reached yet: generation 3 is invalid, generation 0
    // gives a FREE component, and the active count is unchanged.
    EXPECT_FALSE(pool->isValid(Handle::make(slot + 2, 3, ProbeA::_info.id)));
    Component* ahead = pool->getComponentBase(Handle::make(slot + 2, 0, ProbeA::_info.id));
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->state, Component::FREE);
    EXPECT_EQ(pool->numActiveComponents(), 1u);

    std::vector<ProbeA*> made;
    // Six allocations, more than the four made ahead, so the run covers slots made ahead and slots
    // constructed on demand.
    for (int i = 0; i < 6; ++i)
        made.push_back(addA("b"));
    for (int i = 0; i < 6; ++i) {
        // Handed out consecutively from the slot after a's, each with the default speed.
        EXPECT_EQ(Handle::slot(made[i]->handle), slot + 1 + i);
        EXPECT_EQ(made[i]->speed(), 2.5f) << "a fresh object";
        EXPECT_EQ(manager()->resolveHandle(made[i]->handle), made[i]);
    }
    for (ProbeA* b : made)
        manager()->freeComponent(ProbeA::_info.id, b->handle, nullptr);
}

TEST_F(ComponentSystem, QueriesOverTheNodesList)
{
    ProbeA* a = addA("a");
    auto* c = static_cast<ProbeC*>(manager()->allocateFor(ProbeC::_info.id, &node, nullptr));
    const auto& list = node.components();
    EXPECT_EQ(manager()->getComponent(ProbeC::_info.id, list), c);
    // getComponent matches the exact type only; getComponentThatImplements also accepts subtypes,
    // so it finds c.
    EXPECT_EQ(manager()->getComponent(ProbeBase::_info.id, list), nullptr) << "exact type only";
    EXPECT_EQ(manager()->getComponentThatImplements(ProbeBase::_info.id, list), c);
    // Lookup by interned name finds the same component as lookup by id.
    EXPECT_EQ(manager()->getComponent(Symbol::interned(ProbeA::_info.name), list), a);
    std::vector<Component*> found;
    manager()->getComponentsThatImplement(found, ProbeBase::_info.id, list);
    EXPECT_EQ(found, (std::vector<Component*>{c}));
}

TEST_F(ComponentSystem, PropertiesAreFoundUpTheParentChain)
{
    // depth is declared on ProbeBase and active on Component, so both lookups climb ProbeC's
    // parent chain.
    PropertyBase* depth = manager()->getComponentProperty(ProbeC::_info.name, "depth");
    ASSERT_NE(depth, nullptr);
    EXPECT_STREQ(depth->className(), "ProbeBase");
    PropertyBase* active = manager()->getComponentProperty(ProbeC::_info.name, "active");
    ASSERT_NE(active, nullptr);
    EXPECT_STREQ(active->className(), "Component");
    PropertyBase* defDepth = manager()->getComponentDefProperty(ProbeC::_info.name, "depth");
    ASSERT_NE(defDepth, nullptr);
    EXPECT_STREQ(defDepth->fullName(), "ProbeBase::Def.depth");
    EXPECT_EQ(manager()->getComponentProperty(FixedSymbolize("NoSuchType"), "active"), nullptr);

    std::vector<PropertyBase*> all;
    manager()->getComponentProperties(all, ProbeC::_info.name);
    EXPECT_EQ(all.size(), manager()->getNumComponentProperties(ProbeC::_info.name));
    // The nearest class's properties come first, so ProbeBase's depth precedes Component's name
    // and active.
    ASSERT_EQ(all.size(), 3u); // depth, then name and active of Component
    EXPECT_STREQ(all[0]->name(), "depth");
}

TEST_F(ComponentSystem, ComponentFromXmlAppliesItsDefinition)
{
    TiXmlDocument doc;
    // The padded name is trimmed, and the unknown colour attribute is logged but does not stop the
    // other attributes from being read.
    doc.Parse(R"(<ProbeA name=" x " active="false" speed="4.5" colour="red"/>)");
    // A null name is passed so that the name comes only from the XML.
    ProbeA* a = addA(nullptr);
    LogCapture log;
    a->loadFromXml(doc.RootElement());
    EXPECT_STREQ(a->name(), "x");
    // Names are interned symbols, so the stored pointer equals the symbol for "x".
    EXPECT_EQ(a->name(), Symbolize("x"));
    EXPECT_FALSE(a->active());
    EXPECT_FLOAT_EQ(a->speed(), 4.5f);
    EXPECT_TRUE(log.contains("unknown attribute \"colour\""));
    ASSERT_FALSE(journal().empty());
    // Stage 1 runs as loading finishes, after the name is set, so its entry reads "x".
    EXPECT_EQ(journal().back(), "x:init1");
}

TEST_F(ComponentSystem, DefinitionRecordsSnapshotAndDefaults)
{
    ProbeA* a = addA("a");
    a->setSpeed(9.0f);
    // createDef on the component snapshots its current values, while defaultDef keeps the type's
    // defaults.
    std::unique_ptr<Component::Def> snapshot(a->createDef());
    EXPECT_FLOAT_EQ(static_cast<ProbeA::Def*>(snapshot.get())->speed, 9.0f);
    EXPECT_FLOAT_EQ(static_cast<const ProbeA::Def*>(a->defaultDef())->speed, 2.5f);

    // The manager copies the record it is given, or, given nullptr, starts from the defaults.
    std::unique_ptr<Component::Def> copy(manager()->createDef(ProbeA::_info.name, snapshot.get()));
    EXPECT_FLOAT_EQ(static_cast<ProbeA::Def*>(copy.get())->speed, 9.0f);
    std::unique_ptr<Component::Def> fresh(manager()->createDef(ProbeA::_info.name, nullptr));
    EXPECT_FLOAT_EQ(static_cast<ProbeA::Def*>(fresh.get())->speed, 2.5f);

    TiXmlElement element("ProbeA");
    manager()->defToXml(ProbeA::_info.name, snapshot.get(), &element);
    EXPECT_STREQ(element.Attribute("speed"), "9.0");
    EXPECT_STREQ(element.Attribute("name"), "a");
}

TEST_F(ComponentSystem, NamesAreTrimmedSymbolsAndBlankMeansUnnamed)
{
    ProbeA* a = addA("  door ");
    EXPECT_EQ(a->name(), Symbolize("door"));
    PropertyBase* name = a->getProperty("name");
    ASSERT_NE(name, nullptr);
    // A name made only of blanks trims to nothing and leaves the component unnamed (nullptr).
    name->setString(a, "   ");
    EXPECT_EQ(a->name(), nullptr);
}

TEST_F(ComponentSystem, LevelStagesReachInactiveOwnersOnce)
{
    Node sleeping;
    sleeping.setActive(false);
    ProbeA* awake = addA("awake");
    ProbeA* asleep = addA("asleep", &sleeping);
    journal().clear();
    manager()->levelLoaded();
    EXPECT_TRUE(awake->active());
    // Stage 3 reaches components of inactive nodes too, and deactivates them.
    EXPECT_FALSE(asleep->active()) << "a component of an inactive node becomes inactive at stage 3";
    // Called twice, but the journal shows one init4 per component, so the stage runs only once.
    manager()->levelStarts();
    manager()->levelStarts();
    EXPECT_EQ(journal(), (std::vector<std::string>{"awake:init3", "asleep:init3", "awake:init4", "asleep:init4"}));
    manager()->freeChain(sleeping.components());
}

TEST_F(ComponentSystem, UpdatesFollowThePoolOrderAfterAFree)
{
    ProbeA* a1 = addA("a1");
    addA("a2");
    addA("a3");
    manager()->freeComponent(ProbeA::_info.id, a1->handle, nullptr);
    journal().clear();
    manager()->updateComponents(UPDATE_1);
    // Freeing a1 moved a3 into its slot, so the pool order, and hence the update order, is a3 then
    // a2.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a3:update1", "a2:update1"}));
}

// Both forms list every allocated component of the type, inactive ones
// too, in pool order (a free moves the last one into the gap).
TEST_F(ComponentSystem, ComponentListsOfATypeInBothForms)
{
    // Preset to 99 to prove the count is written as 0 when the type has no components.
    unsigned count = 99;
    EXPECT_EQ(manager()->getComponents(ProbeA::_info.id, &count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(manager()->getComponents(ComponentInfo::NONE, &count), nullptr) << "unknown type";
    EXPECT_EQ(count, 0u);

    ProbeA* a1 = addA("a1");
    ProbeA* a2 = addA("a2");
    ProbeA* a3 = addA("a3");
    a2->setActive(false);
    manager()->freeComponent(ProbeA::_info.id, a1->handle, nullptr);

    // Pre-filled with a1 to show the vector form appends rather than replaces.
    std::vector<Component*> listed{a1};
    manager()->getComponents(listed, ProbeA::_info.id);
    // The inactive a2 is still listed, and a3 comes first because it filled a1's slot.
    EXPECT_EQ(listed, (std::vector<Component*>{a1, a3, a2})) << "appended";

    std::unique_ptr<Component*[]> array = manager()->getComponents(ProbeA::_info.id, &count);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(array[0], a3);
    EXPECT_EQ(array[1], a2);
    EXPECT_EQ(manager()->getNumComponents(ProbeA::_info.id), 2u);
}

TEST_F(ComponentSystem, SetOwnerNullWithoutOwnerOnlyClearsIt)
{
    ProbeA* a = addA("a");
    // Clearing the owner unlinks the component from the node's list; a second call with no owner
    // just keeps it null.
    a->setOwner(nullptr);
    EXPECT_EQ(a->owner, nullptr);
    EXPECT_TRUE(node.components().empty());
    a->setOwner(nullptr);
    EXPECT_EQ(a->owner, nullptr);
}

} // namespace

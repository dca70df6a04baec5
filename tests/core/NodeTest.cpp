/*
 * Tests for scene-graph nodes in the SceneGraph fixture. They cover how nodes are named and
 * registered, how events are scoped, how parent and child links are walked, how components are
 * found, added and removed, how layers are handed down, and how activation spreads. Each test
 * builds its nodes through the fixture's make(name, parent) and attach(node, name) and reads the
 * fixture's registry through nodes(). Component stages are checked as text entries in journal(),
 * so a test clears the journal before the step it checks.
 */
#include "SceneGraphFixture.h"

#include "support/LogCapture.h"

#include <vector>

using namespace VRN;
using namespace VRN::SceneGraphTests;

namespace {

using Names = SceneGraph;

// An unnamed root has no given name, and its path name and id text are its slot text. Naming the
// root registers it and makes it the prefix of its children's paths.
TEST_F(Names, UnnamedRootTakesItsSlotTextAndChildrenAppendTheirs)
{
    Node* root = make(nullptr);
    EXPECT_EQ(root->givenName(), nullptr);
    EXPECT_STREQ(root->pathName(), slotText(root).c_str());
    EXPECT_STREQ(root->idText(), slotText(root).c_str());

    root->setName("a");
    Node* child = make(nullptr, root);
    EXPECT_STREQ(root->pathName(), "a");
    EXPECT_EQ(std::string(child->pathName()), "a." + slotText(child));
    EXPECT_EQ(nodes()->getNamedNode(("a." + slotText(child)).c_str()), child);

    // Losing its name makes the root unregistered again; the child follows.
    root->setName("   ");
    // A name made only of spaces counts as no name. The old entry "a" goes, and the child's path
    // falls back to the root's slot text.
    EXPECT_EQ(nodes()->getNamedNode("a"), nullptr);
    EXPECT_EQ(std::string(child->pathName()), slotText(root) + "." + slotText(child));
}

TEST_F(Names, RenamingAParentReachesTheGrandchildren)
{
    Node* a = make("a");
    Node* b = make("b", a);
    Node* c = make("c", b);
    ASSERT_STREQ(c->pathName(), "a.b.c");

    a->setName("x");
    EXPECT_STREQ(b->pathName(), "x.b");
    EXPECT_STREQ(c->pathName(), "x.b.c");
    EXPECT_EQ(nodes()->getNamedNode("a.b.c"), nullptr);
    EXPECT_EQ(nodes()->getNamedNode("x.b.c"), c);
    // Three entries for three nodes shows that renaming replaced the old paths in the registry
    // rather than adding to them.
    EXPECT_EQ(nodes()->registrySize(), 3u) << "one entry per registered node, none left behind";
}

TEST_F(Names, NamedLookupAgainstLookupWithScan)
{
    Node* unnamed = make(nullptr);
    Node* a = make("a");
    Node* b = make("b", a);
    const std::string id = slotText(unnamed);

    struct Case {
        const char* text;
        Node* named;   // getNamedNode: registry only
        Node* scanned; // getNode: registry, then path names
    } cases[] = {
        {id.c_str(), nullptr, unnamed}, // unnamed roots are found by slot text only through the scan
        {"b", nullptr, nullptr},        // a child is registered under its path
        {"a.b", b, b},
        {"a", a, a},
        {"nobody", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    // getAssertedNode is expected to give the same answer as getNamedNode in every case, including
    // the unnamed root, which only getNode's scan finds.
    for (const Case& c : cases) {
        EXPECT_EQ(nodes()->getNamedNode(c.text), c.named) << c.text;
        EXPECT_EQ(nodes()->getAssertedNode(c.text), c.named) << c.text << ": no fallback to the scan";
        EXPECT_EQ(nodes()->getNode(c.text), c.scanned) << c.text;
    }
    EXPECT_EQ(Node::find("a.b"), b);
    EXPECT_EQ(Node::get(id.c_str()), unnamed);
    EXPECT_EQ(a->getChildByPath("b"), b);
}

TEST_F(Names, DuplicateNamesResolveToTheFirstRegisteredUntilItGoes)
{
    // Both nodes register the path "twin". Lookup gives the earlier one, and after it is destroyed
    // it gives the later one, so destroying one twin does not drop the other's entry.
    Node* first = make("twin");
    Node* second = make("twin");
    EXPECT_EQ(nodes()->getNamedNode("twin"), first);
    nodes()->destroy(first, false);
    EXPECT_EQ(nodes()->getNamedNode("twin"), second);
    nodes()->destroy(second, false);
    EXPECT_EQ(nodes()->getNamedNode("twin"), nullptr);
}

// Events of a node are scoped by its given name, or its slot text, never by
// its path name.
TEST_F(Names, SendEventScopesByGivenNameOrSlotText)
{
    struct Receiver {
        std::vector<void*> got;
        void hit(void* data) { got.push_back(data); }
    };
    // door has the path "house.door", but its events are expected under its given name "door". The
    // unnamed child's events go under its slot text.
    Node* house = make("house");
    Node* door = make("door", house);
    Node* unnamed = make(nullptr, house);

    EventManager* events = Singleton<EventManager>::instance();
    Receiver byName, bySlot, byPath;
    events->getEvent("door", "opened")->connectMethod<Receiver, &Receiver::hit>(&byName);
    events->getEvent(slotText(unnamed).c_str(), "opened")->connectMethod<Receiver, &Receiver::hit>(&bySlot);
    events->getEvent("house.door", "opened")->connectMethod<Receiver, &Receiver::hit>(&byPath);

    int payload = 0;
    door->sendEvent("opened", &payload);
    unnamed->sendEvent("opened", nullptr);
    EXPECT_EQ(byName.got, std::vector<void*>{&payload});
    EXPECT_EQ(bySlot.got, std::vector<void*>{nullptr});
    EXPECT_TRUE(byPath.got.empty());

    // Resolved once, the same events by handle.
    const VRN::EventHandle doorOpened = door->event("opened");
    const VRN::EventHandle slotOpened = unnamed->event("opened");
    EXPECT_STREQ(doorOpened.name(), "door.opened");
    door->sendEvent(doorOpened, nullptr);
    unnamed->sendEvent(slotOpened, &payload);
    EXPECT_EQ(byName.got, (std::vector<void*>{&payload, nullptr}));
    EXPECT_EQ(bySlot.got, (std::vector<void*>{nullptr, &payload}));
    EXPECT_TRUE(byPath.got.empty());
    EXPECT_STREQ(unnamed->scopeSymbol(), slotText(unnamed).c_str());
    EXPECT_TRUE(VRN::IsSymbol(unnamed->scopeSymbol()));

    // Named later, the node's events take the new scope.
    unnamed->setName("window");
    EXPECT_STREQ(unnamed->scopeSymbol(), "window");
    EXPECT_STREQ(unnamed->event("opened").name(), "window.opened");
}

using Hierarchy = SceneGraph;

TEST_F(Hierarchy, LinksAndWalks)
{
    // The tree built here is r with children a and b, a with child a1, and b with child pivot.
    Node* r = make("r");
    Node* a = make("a", r);
    Node* a1 = make("a1", a);
    Node* b = make("b", r);
    Node* pivot = make("pivot", b);

    std::vector<Node*> descendants;
    r->getDescendants(&descendants);
    // Descendants come in depth-first preorder: a, then a's child a1, then b and b's child pivot.
    EXPECT_EQ(descendants, (std::vector<Node*>{a, a1, b, pivot}));
    EXPECT_EQ(a1->root(), r);
    EXPECT_EQ(b->pivot(), pivot);
    EXPECT_EQ(r->pivot(), nullptr) << "pivot is a direct child only";

    Node* c = make("c", r);
    // removeChild takes a pool handle, not a Node pointer.
    r->removeChild(a->handle);
    EXPECT_EQ(r->children(), (std::vector<Node*>{b, c})) << "order of the others kept";

    // orphan() clears the link only; the former parent still lists the node.
    c->orphan();
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_STREQ(c->pathName(), "c");
    EXPECT_EQ(r->children().size(), 2u);
}

TEST_F(Hierarchy, ChildBySymbolTestsAllDirectChildrenBeforeGrandchildren)
{
    // The deep "s" under first is created before the direct "s" under r. A depth-first search
    // would therefore return deep, so getting direct shows that every direct child is tested
    // before any grandchild.
    Node* r = make("r");
    Node* first = make("first", r);
    Node* deep = make("s", first);
    Node* direct = make("s", r);
    const char* s = Symbolize("s");
    EXPECT_EQ(r->getChildBySymbol(s, true), direct);
    EXPECT_EQ(first->getChildBySymbol(s, false), deep);
    EXPECT_EQ(r->getChildBySymbol(Symbolize("nothing"), true), nullptr);
}

TEST_F(Hierarchy, StaleHandlesAddNothing)
{
    Node* r = make("r");
    Node* gone = make("gone");
    // The handle is copied before destroy, so it outlives its node and becomes stale.
    PoolHandle stale = gone->handle;
    nodes()->destroy(gone, false);
    LogCapture log;
    // The stale handle is rejected: it is logged and nothing is added. setParent with the same
    // handle also leaves the child without a parent.
    r->addChild(stale);
    EXPECT_TRUE(r->children().empty());
    EXPECT_TRUE(log.contains("stale handle"));
    Node* child = make("child");
    child->setParent(stale);
    EXPECT_EQ(child->parent(), nullptr);
}

using ComponentLookups = SceneGraph;

TEST_F(ComponentLookups, ExactTypeAgainstImplementedType)
{
    Node* node = make("n");
    NodeProbe* plain = attach(node, "plain");
    SpatialProbe* spatial = attach<SpatialProbe>(node, "box");
    RenderProbe* render = attach<RenderProbe>(node, "sprite");

    // Attach order is plain, spatial, render. SpatialProbe and RenderProbe both implement
    // Spatial2d, so the first implementer is spatial unless the name "sprite" narrows the search
    // to render.
    EXPECT_EQ(node->getComponent(Spatial2d::_info.id), nullptr) << "derived types do not match exactly";
    EXPECT_EQ(node->getComponentThatImplements(Spatial2d::_info.id), spatial);
    EXPECT_EQ(node->getComponentThatImplements(Spatial2d::_info.id, "sprite"), render);
    EXPECT_EQ(node->getComponentThatImplements("RenderBase2D", "sprite"), render);
    EXPECT_EQ(node->getAssertedComponentThatImplements("Spatial2d"), spatial);
    EXPECT_EQ(node->getComponentThatImplements("NoSuchType", nullptr), nullptr);
    EXPECT_EQ(node->getComponent<NodeProbe>(), plain);
    EXPECT_EQ(node->getComponentBySymbol(FindFixedSymbol("RenderProbe")), render);

    std::vector<Component*> spatials;
    node->getComponentsThatImplement(&spatials, Spatial2d::_info.id);
    EXPECT_EQ(spatials, (std::vector<Component*>{spatial, render}));
    // hasAnyComponent matches exact types, so RenderProbe counts but Spatial2d, a type that only
    // bases the probes, does not.
    EXPECT_TRUE(node->hasAnyComponent({FindFixedSymbol("Box2dBody"), FindFixedSymbol("RenderProbe")}));
    EXPECT_FALSE(node->hasAnyComponent({FindFixedSymbol("Spatial2d")}));
}

TEST_F(ComponentLookups, NamesAndLastOfType)
{
    Node* node = make("n");
    attach(node, nullptr);
    NodeProbe* second = attach(node, nullptr);
    NodeProbe* twinA = attach(node, "twin");
    NodeProbe* twinB = attach(node, "twin");

    // With the last argument true, a name that matches nothing falls back to the last component of
    // the type (twinB). With it false the result is null. A name that does match gives the first
    // holder (twinA).
    EXPECT_EQ(node->getComponent("NodeProbe", "missing", true), twinB) << "no name match: the last of the type";
    EXPECT_EQ(node->getComponent("NodeProbe", "missing", false), nullptr);
    EXPECT_EQ(node->getComponent("NodeProbe", "twin", true), twinA);
    ASSERT_FALSE(node->components().empty());
    // The empty name matches the first unnamed NodeProbe, which is the front of the list.
    EXPECT_EQ(node->getComponentThatImplements(NodeProbe::_info.id, ""), node->components().front())
        << "an empty name matches unnamed components";
    // findComponent by name returns the later of the two "twin" components, unlike getComponent
    // above, which returns the first.
    EXPECT_EQ(node->findComponent("twin"), twinB) << "the later of two with the name";
    (void)second;
}

TEST_F(ComponentLookups, SubtreeCollectionsAndSearches)
{
    Node* r = make("r");
    Node* a = make("a", r);
    Node* a1 = make("a1", a);
    Node* b = make("b", r);
    NodeProbe* pr = attach(r, "R");
    NodeProbe* pa = attach(a, "A");
    NodeProbe* pa1 = attach(a1, "A1");
    NodeProbe* pb = attach(b, "B");

    std::vector<Component*> out;
    // With both flags set, r's own component comes first. Under a, the grandchild's component
    // (pa1) is listed before a's own (pa).
    r->getComponentsOfChildren(&out, NodeProbe::_info.id, true, true);
    EXPECT_EQ(out, (std::vector<Component*>{pr, pa1, pa, pb}));
    out.clear();
    // With both flags clear, only the direct children's components are collected, and r's own and
    // a1's are left out.
    r->getComponentsOfChildrenThatImplement(&out, NodeProbe::_info.id, false, false);
    EXPECT_EQ(out, (std::vector<Component*>{pa, pb}));

    EXPECT_EQ(r->findComponent("A1"), pa1);
    EXPECT_EQ(a->findComponent(NodeProbe::_info.id), pa);
    EXPECT_EQ(r->findComponent(SpatialProbe::_info.id), nullptr);

    // Inactive components are listed too.
    NodeProbe* second = attach(r, "R2");
    second->setActive(false);
    ASSERT_FALSE(second->active());
    out.clear();
    r->getComponents(&out, NodeProbe::_info.id);
    EXPECT_EQ(out, (std::vector<Component*>{pr, second}));
}

TEST_F(ComponentLookups, AddInitAndRemove)
{
    Node* node = make("n");
    LogCapture log;
    // An unknown type name yields null and a log line instead of a component.
    EXPECT_EQ(node->addComponent("NoSuchType", nullptr), nullptr);
    EXPECT_TRUE(log.contains("no component type \"NoSuchType\""));

    struct Case {
        uint32_t sceneState;
        std::vector<std::string> stages;
    } cases[] = {
        {0, {"late:init2"}},
        {1, {"late:init2", "late:init3", "late:init4"}},
    };
    for (const Case& c : cases) {
        // Scene state 0 runs only the init2 stage on a late-added component. State 1 runs init2
        // through init4 in order.
        nodes()->setSceneState(c.sceneState);
        NodeProbe* late = attach(node, "late");
        journal().clear();
        node->initComponent(late);
        EXPECT_EQ(journal(), c.stages) << "scene state " << c.sceneState;
        node->removeComponent(late, true);
    }

    NodeProbe* kept = attach(node, "kept");
    journal().clear();
    // Passing false detaches without deInit: the journal stays empty and the component keeps its
    // ACTIVE state, so it can be added again.
    node->removeComponent(kept, false);
    EXPECT_TRUE(node->components().empty());
    EXPECT_EQ(kept->state, Component::ACTIVE) << "detached, still allocated";
    EXPECT_TRUE(journal().empty());
    node->addComponent(kept);
    EXPECT_EQ(kept->owner, node);
    // Removing by type name runs deInit on the component it removes.
    node->removeComponent("NodeProbe");
    EXPECT_EQ(journal(), std::vector<std::string>{"kept:deInit"});
    EXPECT_TRUE(node->components().empty());
}

TEST_F(ComponentLookups, OwnListKeepsTheOrderOfAddingThroughRemovalsAndReusedSlots)
{
    Node* node = make("n");
    Node* other = make("o");
    NodeProbe* a = attach(node, "a");
    NodeProbe* b = attach(node, "b");
    attach(node, "c");
    const auto names = [](const Node* n) {
        std::vector<std::string> out;
        for (Component* component : n->components())
            out.emplace_back(component->name() ? component->name() : "?");
        return out;
    };
    using Names = std::vector<std::string>;

    // Passing true frees b's pool slot. d, attached next, is expected to reuse that slot, yet it
    // still lands at the end of the list, after a and c.
    node->removeComponent(b, true); // its pool slot is free for the next
    EXPECT_EQ(names(node), (Names{"a", "c"}));
    NodeProbe* d = attach(node, "d");
    EXPECT_EQ(names(node), (Names{"a", "c", "d"}));
    EXPECT_EQ(node->components().size(), 3u);
    EXPECT_EQ(node->components().front(), a);
    EXPECT_EQ(node->components().back(), d);

    // Detached twice, the second time from nothing; then on another node.
    node->removeComponent(a, false);
    // A second detach of a component the node no longer holds changes nothing.
    node->removeComponent(a, false);
    EXPECT_EQ(names(node), (Names{"c", "d"}));
    other->addComponent(a);
    // Adding a component that another node owns moves it. e leaves other and is appended to node,
    // which becomes its owner.
    node->addComponent(attach(other, "e"));
    EXPECT_EQ(names(other), (Names{"a"})) << "e went over to the node";
    EXPECT_EQ(names(node), (Names{"c", "d", "e"}));
    other->removeComponent(a, true);
    EXPECT_TRUE(other->components().empty());
    EXPECT_EQ(names(node), (Names{"c", "d", "e"}));
    EXPECT_EQ(node->getComponent("NodeProbe", "e", false)->owner, node);
}

using Layers = SceneGraph;

TEST_F(Layers, NoneTakesTheParentsLayerDownToTheFirstOwnLayer)
{
    Node* root = make("root");
    Node* child = make("child", root);
    Node* grandchild = make("grandchild", child);
    Node* other = make("other", root);
    Node* otherChild = make("otherChild", other);
    // other gets a layer of its own before root's layer is set, so the hand-down stops at other.
    other->setLayer(Layer::backParallax08);

    root->setLayer(Layer::back08Parallax);
    EXPECT_EQ(child->layer(), Layer::back08Parallax);
    EXPECT_EQ(grandchild->layer(), Layer::back08Parallax);
    EXPECT_EQ(other->layer(), Layer::backParallax08) << "a layer of its own stops the hand-down";
    EXPECT_EQ(otherChild->layer(), Layer::backParallax08);

    // Setting child back to none makes it follow root again. grandchild now has its own layer and
    // stays on it.
    child->setLayer(Layer::none);
    grandchild->setLayer(Layer::backParallax08);
    root->setLayer(Layer::main);
    EXPECT_EQ(child->layer(), Layer::main);
    EXPECT_EQ(grandchild->layer(), Layer::backParallax08);

    // setChildrenLayer writes root's layer into every descendant, overriding own layers such as
    // other's and grandchild's.
    root->setChildrenLayer();
    for (Node* node : {child, grandchild, other, otherChild})
        EXPECT_EQ(node->layer(), Layer::main) << node->pathName();
}

using Activation = SceneGraph;

TEST_F(Activation, ReachesTheWholeSubtreeAndEveryComponent)
{
    Node* root = make("root");
    Node* child = make("child", root);
    NodeProbe* own = attach(root, "own");
    NodeProbe* below = attach(child, "below");
    below->setActive(false);

    // Activating the root also reactivates below, which had been switched off on its own.
    root->setActive(true);
    EXPECT_TRUE(below->active()) << "activating forces every component active";
    root->setActive(false);
    EXPECT_FALSE(child->active());
    EXPECT_FALSE(own->active());
    EXPECT_FALSE(below->active());
}

TEST_F(Activation, InitOfAnInactiveRootInitialisesEverythingThenDeactivates)
{
    Node* root = make("root");
    Node* child = make("child", root);
    NodeProbe* own = attach(root, "own");
    NodeProbe* below = attach(child, "below");
    root->setActive(false);
    below->setActive(true); // as a component might do on its own
    journal().clear();

    // Components are initialised child first (below before own). Because the root is inactive,
    // every component ends up inactive afterwards, including below, which had been set active.
    root->callInit(nullptr, INIT_TREE_BUILT);
    EXPECT_EQ(journal(), (std::vector<std::string>{"below:init2", "own:init2"})) << "children first";
    EXPECT_FALSE(below->active());
    EXPECT_FALSE(own->active());

    // Later stages do not touch the flags of an active tree.
    root->setActive(true);
    // On an active tree a later stage leaves the active flags as they are.
    root->callInit(nullptr, INIT_LEVEL_LOADED);
    EXPECT_TRUE(below->active());
}

} // namespace

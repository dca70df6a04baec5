// Editing nodes from outside: the edited events, their order over a subtree,
// the body hook, and components added with full initialisation.
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/NodeUtils.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "support/NodeFixture.h"

#include <gtest/gtest.h>
#include <glm/vec2.hpp>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VRN::EditProbes {

// Function-local static, so one record is shared by every EditProbe and outlives each component;
// the fixture clears it in SetUp and TearDown so a test reads only the stages of its own
// components.
std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

// Journals its init stages; its default definition carries a value the
// object itself does not start with, so applying the definition shows.
class EditProbe : public Component {
    VRN_COMPONENT(EditProbe)
public:
    struct Def : Component::Def {
        float value = 7.0f;
    };
    // Runs the base init first, resets m_value only at INIT_ALLOCATED, then appends "init" plus
    // the stage number; a later value of 7 therefore can only have come from the definition, and a
    // full run journals init0 through init4 in order.
    void init(void* data, InitStage stage) override
    {
        Component::init(data, stage);
        if (stage == INIT_ALLOCATED)
            m_value = 0.0f;
        journal().push_back("init" + std::to_string(stage));
    }
    // Starts at 0 and is bound to Def::value in describe, so reading 7 right after an add shows
    // the default definition was applied over the allocation reset.
    float m_value = 0.0f;
};

// Stands in for the physics body in the hook tests.
class BodyProbe : public Component {
    VRN_COMPONENT(BodyProbe)
public:
    struct Def : Component::Def {};
};

VRN_REGISTER_COMPONENT(EditProbe, Component, UPDATE_NONE)
void EditProbe::describe(ComponentRows<EditProbe>& rows)
{
    // Binds the definition field to this member under the property name "value", the same
    // attribute the template XML in the last test sets to 3.
    rows.bind<&Def::value, &EditProbe::m_value>(PropertyType::f32, "value");
}

VRN_REGISTER_COMPONENT(BodyProbe, Component, UPDATE_NONE)
void BodyProbe::describe(ComponentRows<BodyProbe>&) {}

namespace {
void probeTypes(TypeList& list)
{
    list.add<EditProbe>();
    list.add<BodyProbe>();
}
// Built during static initialisation with probeTypes, the list that adds both probe types to the
// test registry.
const ::TestSupport::TestTypes registration(&probeTypes);
} // namespace

} // namespace VRN::EditProbes

using namespace VRN;
using namespace VRN::EditProbes;

namespace {

NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
EventManager* events() { return Singleton<EventManager>::instance(); }

// What listeners heard, as "<node path>:<event>".
std::vector<std::string>& heard()
{
    // Function-local static shared by every Listener; the fixture clears it in SetUp, TearDown and
    // between cases, so the order it holds is the order of one edit's notifications.
    static std::vector<std::string> entries;
    return entries;
}

// One listener per node and event name.
struct Listener {
    std::string label;
    // Starts at the non-null sentinel 1: still 1 means hear never ran, while null means it ran and
    // the event passed no data.
    void* lastData = reinterpret_cast<void*>(1);
    void hear(void* data)
    {
        lastData = data;
        heard().push_back(label);
    }
};

class NodeEdits : public NodeFixture {
protected:
    NodeEdits()
        : NodeFixture(32)
    {
    }

    void SetUp() override
    {
        NodeFixture::SetUp();
        heard().clear();
        journal().clear();
        // Saves the installed body hook and type id so that TearDown can restore them after a test
        // installs or clears its own.
        m_bodyFollow = NodeUtils::bodyFollow();
        m_bodyTypeId = NodeUtils::bodyTypeId();
    }

    void TearDown() override
    {
        NodeUtils::setBodyFollow(m_bodyTypeId, m_bodyFollow);
        Singleton<TemplateManager>::instance()->clear();
        // Events are cleared before the listeners are freed, because each connection holds only a
        // raw pointer to its Listener.
        events()->clear();
        m_listeners.clear();
        clearScene();
        heard().clear();
        journal().clear();
        ClearSymbols();
    }

    // Listens to the node's event the way other components join it.
    void listen(Node* node, const char* eventName)
    {
        // The listener is heap-held in m_listeners, since the event keeps only the raw pointer
        // from connectMethod. The path name in the label lets heard() show the order of
        // notifications across a subtree.
        auto listener = std::make_unique<Listener>();
        listener->label = std::string(node->pathName()) + ":" + eventName;
        events()->getEvent(node->handle, eventName)->connectMethod<Listener, &Listener::hear>(listener.get());
        m_listeners.push_back(std::move(listener));
    }

    std::vector<std::unique_ptr<Listener>> m_listeners;
    NodeUtils::BodyFollow m_bodyFollow = nullptr;
    unsigned m_bodyTypeId = 0;
};

TEST_F(NodeEdits, ScalingRaisesOnScaleEditedForTheNodeThenItsDescendants)
{
    Node* root = make("root");
    Node* child = make("child", root);
    Node* grandchild = make("grandchild", child);
    // Connects in reverse tree order, so the order in heard() reflects the order of notification
    // and not the order of connection.
    for (Node* node : {grandchild, child, root})
        listen(node, "onScaleEdited");

    NodeUtils::setNodeScale(root, glm::vec2(2.0f, 3.0f), false);

    EXPECT_EQ(heard(), (std::vector<std::string>{"root:onScaleEdited", "root.child:onScaleEdited",
                                                  "root.child.grandchild:onScaleEdited"}));
    EXPECT_EQ(root->scale(), glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(child->scale(), glm::vec2(1.0f)) << "only the edited node's own scale changes";
    // The child keeps scale 1, so the grandchild's world scale is 2*1*1 by 3*1*1, which equals the
    // root's new scale.
    EXPECT_EQ(grandchild->worldScale(), glm::vec2(2.0f, 3.0f)) << "the descendants' transforms follow";
}

TEST_F(NodeEdits, ScaleNotificationWalksTheSubtreeDepthFirstInChildOrder)
{
    Node* root = make("r");
    Node* a = make("a", root);
    Node* a1 = make("a1", a);
    Node* b = make("b", root);
    for (Node* node : {root, a, a1, b})
        listen(node, "onScaleEdited");

    // Expects depth-first pre-order: a1 is heard before its parent's sibling b, and each parent
    // before its children.
    NodeUtils::notifyScaleEdited(root);

    EXPECT_EQ(heard(), (std::vector<std::string>{"r:onScaleEdited", "r.a:onScaleEdited", "r.a.a1:onScaleEdited",
                                                  "r.b:onScaleEdited"}));
}

// Each setter stores its value, moves the world transform and raises its
// own event once, on the node only, with no data; none needs a body.
TEST_F(NodeEdits, EachSetterStoresItsValueAndRaisesItsEventWithoutABody)
{
    // Each case pairs an event name with the setter that should raise it and a check on the stored
    // value. For position, the parent sits at (1, 0), so a local (4, -2) must give a world
    // position of (5, -2).
    struct Case {
        const char* event;
        std::function<void(Node*)> edit;
        std::function<bool(const Node*)> stored;
    } cases[] = {
        {"onPositionEdited", [](Node* n) { NodeUtils::setNodePosition(n, glm::vec2(4.0f, -2.0f), true); },
         [](const Node* n) { return n->position() == glm::vec2(4.0f, -2.0f) && n->worldPosition() == glm::vec2(5.0f, -2.0f); }},
        {"onRotationEdited", [](Node* n) { NodeUtils::setNodeRotation(n, 1.5f, false); },
         [](const Node* n) { return n->rotation() == 1.5f; }},
        {"onShearEdited", [](Node* n) { NodeUtils::setNodeShear(n, glm::vec2(0.25f, 0.0f), false); },
         [](const Node* n) { return n->shear() == glm::vec2(0.25f, 0.0f); }},
        {"onScaleEdited", [](Node* n) { NodeUtils::setNodeScale(n, glm::vec2(0.5f), false); },
         [](const Node* n) { return n->scale() == glm::vec2(0.5f); }},
    };
    const char* allEvents[] = {"onPositionEdited", "onRotationEdited", "onShearEdited", "onScaleEdited"};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Node* parent = make("p");
        parent->setPosition(glm::vec2(1.0f, 0.0f));
        Node* node = make("n", parent);
        (void)node->worldPosition(); // a cached transform must not survive the edit
        for (const char* name : allEvents)
            listen(node, name);
        // Connected last, so m_listeners.back() is the parent's listener; the lastData check on
        // the parent below relies on this order.
        listen(parent, c.event);

        c.edit(node);

        EXPECT_EQ(heard(), std::vector<std::string>{std::string("p.n:") + c.event});
        EXPECT_TRUE(c.stored(node));
        EXPECT_EQ(m_listeners.back()->lastData, reinterpret_cast<void*>(1)) << "the parent heard nothing";
        // i + 1 < size skips the parent's listener at the back; only the node's listener for the
        // edited event must have been called with null data.
        for (std::size_t i = 0; i + 1 < m_listeners.size(); ++i) {
            if (m_listeners[i]->label == std::string("p.n:") + c.event) {
                EXPECT_EQ(m_listeners[i]->lastData, nullptr) << "emitted with no data";
            }
        }

        // Resets events, listeners, the journal and the subtree so that the next case starts with
        // a fresh parent and nothing connected.
        events()->clear();
        m_listeners.clear();
        heard().clear();
        nodes()->destroy(parent, false);
    }
}

// A node edited every frame with nobody listening makes no event for it
// (an event made mid-level is an allocation); whoever joins later still
// hears the next edit, and one who leaves again is not called.
TEST_F(NodeEdits, AnEditNobodyListensToMakesNoEventAndALaterListenerHearsTheNext)
{
    Node* node = make("mover");
    // Counts events before three edits made with no listener; an unchanged count shows the setter
    // looked the event up without creating it.
    const std::size_t before = events()->eventCount();
    for (int frame = 0; frame < 3; ++frame)
        NodeUtils::setNodePosition(node, glm::vec2(float(frame), 0.0f), false);
    EXPECT_EQ(events()->eventCount(), before) << "no event made for an edit nobody listens to";
    EXPECT_TRUE(heard().empty());

    listen(node, "onPositionEdited");
    NodeUtils::setNodePosition(node, glm::vec2(5.0f, 0.0f), false);
    EXPECT_EQ(heard(), std::vector<std::string>{"mover:onPositionEdited"});

    // Unregistering the scoped event removes its connection too; the Listener object stays in
    // m_listeners, and the next listen creates the event again.
    events()->unregisterEvent(EventManager::scopedName(node->handle, "onPositionEdited"));
    heard().clear();
    NodeUtils::setNodePosition(node, glm::vec2(6.0f, 0.0f), false);
    EXPECT_TRUE(heard().empty()) << "the event is gone with its listener";
    listen(node, "onPositionEdited");
    NodeUtils::setNodePosition(node, glm::vec2(7.0f, 0.0f), false);
    EXPECT_EQ(heard(), std::vector<std::string>{"mover:onPositionEdited"});
}

// The body hook: it runs for a node whose body is of the installed type,
// after the value is stored and before listeners hear of the edit.
TEST_F(NodeEdits, ABodyFollowsTheStoredValueBeforeTheEventIsRaised)
{
    // The hook is a captureless lambda, so that it converts to BodyFollow; statics carry what it
    // saw back to the test, and they are reset because they persist across repeated runs.
    static Node* followed = nullptr;
    static Component* followedBody = nullptr;
    static glm::vec2 positionSeen{0.0f};
    followed = nullptr;
    followedBody = nullptr;
    NodeUtils::setBodyFollow(BodyProbe::_info.id, [](Component* body) {
        followedBody = body;
        followed = body->owner;
        // The position is read inside the hook, so (3, 4) here shows the value was stored before
        // the hook ran.
        positionSeen = body->owner->worldPosition();
        heard().push_back("follow");
    });

    Node* withBody = make("body");
    Component* body = withBody->addComponent(static_cast<unsigned>(BodyProbe::_info.id), nullptr);
    ASSERT_NE(body, nullptr);
    Node* plain = make("plain");
    // plain gets a component, but not one of the installed body type, so the hook must skip it.
    plain->addComponent(static_cast<unsigned>(EditProbe::_info.id), nullptr);
    listen(withBody, "onPositionEdited");
    listen(plain, "onPositionEdited");

    NodeUtils::setNodePosition(withBody, glm::vec2(3.0f, 4.0f), false);
    EXPECT_EQ(followedBody, body);
    EXPECT_EQ(followed, withBody);
    EXPECT_EQ(positionSeen, glm::vec2(3.0f, 4.0f));
    EXPECT_EQ(heard(), (std::vector<std::string>{"follow", "body:onPositionEdited"}));

    heard().clear();
    NodeUtils::setNodePosition(plain, glm::vec2(1.0f, 1.0f), false);
    EXPECT_EQ(heard(), std::vector<std::string>{"plain:onPositionEdited"}) << "no body, no follow, still the event";

    // Without an installed body type nothing follows, even with a body.
    NodeUtils::clearBodyFollow();
    // Only onPositionEdited has listeners, so an empty heard() after a rotation edit shows that no
    // follow ran, while the rotation is still stored.
    heard().clear();
    NodeUtils::setNodeRotation(withBody, 0.5f, false);
    EXPECT_TRUE(heard().empty());
    EXPECT_FLOAT_EQ(withBody->rotation(), 0.5f);
}

TEST_F(NodeEdits, AddedComponentGetsItsDefaultDefinitionAndTheCurrentStages)
{
    // Scene state 0 stops initialisation after stage 2, while state 1 runs all five stages at
    // once.
    struct Case {
        uint32_t sceneState;
        std::vector<std::string> stages;
    } cases[] = {
        {0, {"init0", "init1", "init2"}},                   // a level is loading: 3 and 4 come later
        {1, {"init0", "init1", "init2", "init3", "init4"}}, // a level runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneState);
        nodes()->setSceneState(c.sceneState);
        journal().clear();
        Node* node = make(nullptr);

        // Goes through NodeUtils rather than Node::addComponent, so the default definition is
        // applied and the stages for the current scene state run.
        auto* component = static_cast<EditProbe*>(NodeUtils::addComponent(node, EditProbe::_info.id));

        ASSERT_NE(component, nullptr);
        EXPECT_EQ(journal(), c.stages);
        // 7 despite init0 resetting m_value to 0, so the definition was applied after allocation.
        EXPECT_FLOAT_EQ(component->m_value, 7.0f) << "the default definition was applied";
        EXPECT_EQ(component->owner, node);
        ASSERT_EQ(node->components().size(), 1u);
        EXPECT_EQ(node->components().front(), component);
        nodes()->destroy(node, false);
    }
}

TEST_F(NodeEdits, AddingAnUnknownTypeOrToNoNodeGivesNull)
{
    Node* node = make("n");
    // A type id with no registered type, and then a null node; both give null, and the node is
    // left with no components.
    EXPECT_EQ(NodeUtils::addComponent(node, 0xFFFFu), nullptr);
    EXPECT_EQ(NodeUtils::addComponent(nullptr, EditProbe::_info.id), nullptr);
    EXPECT_TRUE(node->components().empty());
}

TEST_F(NodeEdits, RemovedComponentIsFreed)
{
    ComponentManager* components = Singleton<ComponentManager>::instance();
    Node* node = make("n");
    Component* kept = NodeUtils::addComponent(node, EditProbe::_info.id);
    // Two components of the same type; removing the second must leave the first at the front and
    // drop the manager's count from 2 to 1, which shows the removed one was freed.
    Component* removed = NodeUtils::addComponent(node, EditProbe::_info.id);
    ASSERT_EQ(components->getNumComponents(EditProbe::_info.id), 2u);

    NodeUtils::removeComponent(node, removed);

    EXPECT_EQ(components->getNumComponents(EditProbe::_info.id), 1u);
    ASSERT_EQ(node->components().size(), 1u);
    EXPECT_EQ(node->components().front(), kept);
}

TEST_F(NodeEdits, InstantiatingANodeTemplateNamesTheNodeAfterIt)
{
    TiXmlDocument document;
    // A node template "crate" with an EditProbe and a child "lid", and a component template
    // "spring"; instantiating must name the node after the template.
    document.Parse("<templates>"
                   "<node templateName='crate' position='1 2'><EditProbe value='3'/><node name='lid'/></node>"
                   "<EditProbe templateName='spring' value='5'/>"
                   "</templates>");
    ASSERT_FALSE(document.Error());
    Singleton<TemplateManager>::instance()->parseScene(document.RootElement()->FirstChildElement(), "level");
    // Set after parsing, so the instantiated tree is initialised in full and the journal ends at
    // init4.
    nodes()->setSceneState(1);

    Node* crate = NodeUtils::instantiateFromTemplate("crate");

    ASSERT_NE(crate, nullptr);
    EXPECT_STREQ(crate->givenName(), "crate");
    EXPECT_EQ(Node::find("crate"), crate);
    EXPECT_EQ(crate->position(), glm::vec2(1.0f, 2.0f));
    ASSERT_EQ(crate->components().size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<EditProbe*>(crate->components().front())->m_value, 3.0f);
    ASSERT_EQ(crate->children().size(), 1u);
    EXPECT_STREQ(crate->children()[0]->pathName(), "crate.lid");
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal().back(), "init4") << "a running level initialises the new tree at once";

    EXPECT_EQ(NodeUtils::instantiateFromTemplate("spring"), nullptr) << "a component template makes no node";
    EXPECT_EQ(NodeUtils::instantiateFromTemplate("nothing"), nullptr);
    // Two nodes, crate and lid; the two failed instantiations created nothing.
    EXPECT_EQ(nodes()->count(), 2u);
}

} // namespace

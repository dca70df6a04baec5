// The animation state machine component: dynamic states from data, the
// announced changes, lookups by name and the start at level start.
#include "components/spatial/AnimationStateMachine.h"

#include "components/spatial/AnimationFixture.h"
#include "core/stateMachine/AnimationState.h"
#include "core/properties/PropertyBase.h"
#include "core/stateMachine/StateMachine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using namespace VRN;

namespace {

class AnimationStateMachineTest : public AnimationFixture {
protected:
    AnimationStateMachine* machine(const char* xml, const char* name = "finch")
    {
        node = make(name);
        return add<AnimationStateMachine>(node, xml);
    }

    Node* node = nullptr;
    std::vector<std::string> journal;
    EventLog events;
};

TEST_F(AnimationStateMachineTest, ACurrentStateFromDataIsEnteredUnannounced)
{
    events.listen("finch.stateChanged", &journal);
    events.listen("finch.flap", &journal);
    auto* asm_ = machine(R"(<AnimationStateMachine useDynamicStates="true" allStates="perch, flap, glide"
                             currentState="flap"/>)");
    ASSERT_NE(asm_, nullptr);
    EXPECT_STREQ(asm_->currentStateName(), "flap");
    EXPECT_EQ(journal, (std::vector<std::string>{"finch.flap"}));

    // Once the tree is built, writing the current state re-enters it: the
    // change is announced with that same state as payload.
    stage(node, INIT_TREE_BUILT);
    journal.clear();
    State* flap = asm_->currentState();
    asm_->getProperty("currentState")->setString(asm_, "flap");
    EXPECT_EQ(journal, (std::vector<std::string>{"finch.stateChanged", "finch.flap"}));
    EXPECT_EQ(events.payloads(0).back(), flap);
    EXPECT_STREQ(asm_->lastStateName(), "flap");

    // Unknown names change nothing and send nothing.
    journal.clear();
    asm_->changeState(Symbolize("soar"));
    asm_->changeState(nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_STREQ(asm_->currentStateName(), "flap");
}

TEST_F(AnimationStateMachineTest, ExitStateChangedEnterForStatesBuiltInCode)
{
    auto* asm_ = machine("<AnimationStateMachine/>");
    StateMachine* owned = asm_->stateMachine();
    ASSERT_NE(owned, nullptr);
    auto* air = new AnimationState("air", true, node->pathName());
    auto* glide = new AnimationState("glide", true, node->pathName());
    glide->parent = air;
    owned->registerState(air);
    owned->registerState(glide);
    stage(node, INIT_TREE_BUILT);
    events.listen("finch.exitGlide", &journal);
    events.listen("finch.stateChanged", &journal);
    events.listen("finch.enterGlide", &journal);
    asm_->changeState(glide->name);
    journal.clear();
    asm_->changeState(glide->name);
    EXPECT_EQ(journal, (std::vector<std::string>{"finch.exitGlide", "finch.stateChanged", "finch.enterGlide"}));

    // Through parents, not through children.
    EXPECT_TRUE(asm_->isInState(Symbolize("air")));
    EXPECT_TRUE(asm_->isInState(Symbolize("glide")));
    asm_->changeState(air->name);
    EXPECT_FALSE(asm_->isInState(Symbolize("glide")));
    EXPECT_FALSE(asm_->isInState(nullptr));

    // A machine without dynamic states creates nothing from its list.
    asm_->setAllStates({Symbolize("perch")});
    EXPECT_EQ(owned->getState(Symbolize("perch")), nullptr);
}

TEST_F(AnimationStateMachineTest, StatesListInDataOrderWithoutTheEditorState)
{
    auto* asm_ = machine(R"(<AnimationStateMachine useDynamicStates="true"
                             allStates="zeta, AnimationEditor, alpha, mid, alpha"/>)");
    const std::vector<const char*> names = asm_->allStates();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[0], "zeta");
    EXPECT_STREQ(names[1], "alpha");
    EXPECT_STREQ(names[2], "mid");
    ASSERT_NE(asm_->stateMachine()->getState("AnimationEditor"), nullptr);

    // Read back and written again, the list creates nothing new.
    std::string text;
    ASSERT_TRUE(asm_->getProperty("allStates")->getString(asm_, text));
    EXPECT_EQ(text, "zeta,alpha,mid");
    asm_->getProperty("allStates")->setString(asm_, text.c_str());
    EXPECT_EQ(asm_->stateMachine()->states().size(), 4u);
}

// Each state is an object with events of its own: a list from data makes at
// most MaxStates of them, and says where it stopped.
TEST_F(AnimationStateMachineTest, AListOfTooManyStatesStopsAtTheCeiling)
{
    std::string list;
    for (int i = 0; i < 2000; ++i)
        list += (i ? ", s" : "s") + std::to_string(i);
    LogCapture log;
    const std::string xml = R"(<AnimationStateMachine useDynamicStates="true" allStates=")" + list + R"("/>)";
    auto* asm_ = machine(xml.c_str());
    EXPECT_EQ(asm_->allStates().size(), AnimationStateMachine::MaxStates);
    EXPECT_EQ(log.count("\"allStates\" names 2000 states, more than 256; \"s256\" and those after it are not made"),
              1u)
        << log.text();
    asm_->getProperty("allStates")->setString(asm_, list.c_str());
    EXPECT_EQ(asm_->allStates().size(), AnimationStateMachine::MaxStates) << "written again: nothing new";
}

TEST_F(AnimationStateMachineTest, LevelStartEntersTheDefaultAgainAnnounced)
{
    struct Case {
        const char* xml;
        const char* entered; // at level start, or null
    };
    const Case cases[] = {
        {R"(<AnimationStateMachine useDynamicStates="true" allStates="perch, flap" defaultState="flap"/>)", "flap"},
        // Without a default, the list's first name, whatever the symbols' order.
        {R"(<AnimationStateMachine useDynamicStates="true" allStates="perch, flap"/>)", "perch"},
        {R"(<AnimationStateMachine useDynamicStates="true" allStates="flap, perch" defaultState="nest"/>)", "flap"},
        {R"(<AnimationStateMachine useDynamicStates="true"/>)", nullptr},
        {R"(<AnimationStateMachine allStates="perch"/>)", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const std::string name = "finch" + std::to_string(++n);
        journal.clear();
        EventLog log;
        log.listen((name + ".stateChanged").c_str(), &journal);
        auto* asm_ = machine(c.xml, name.c_str());
        stage(node, INIT_TREE_BUILT);
        stage(node, INIT_LEVEL_LOADED);
        EXPECT_TRUE(journal.empty());
        stage(node, INIT_LEVEL_STARTED);
        if (c.entered) {
            EXPECT_STREQ(asm_->currentStateName(), c.entered);
            EXPECT_STREQ(asm_->defaultState(), c.entered);
            EXPECT_EQ(journal.size(), 1u);
        } else {
            EXPECT_EQ(asm_->currentStateName(), nullptr);
            EXPECT_TRUE(journal.empty());
            asm_->update(UPDATE_4); // no current state: nothing to run
        }
    }
}

// A level loads a child before its parent is named: the child's path is its
// slot number while its record is applied. Its states' events, like its
// change signal, carry the path the node ends up with.
TEST_F(AnimationStateMachineTest, ANestedMachineNamesItsStateEventsByTheFinalPath)
{
    events.listen("holder.finchPerch.stateChanged", &journal);
    events.listen("holder.finchPerch.perch", &journal);
    events.listen("holder.finchPerch.flap", &journal);
    TiXmlDocument document;
    document.Parse(R"(<node name="holder"><node name="finchPerch">
                          <AnimationStateMachine useDynamicStates="true" allStates="perch, flap" defaultState="perch"/>
                      </node></node>)");
    ASSERT_NE(document.RootElement(), nullptr);
    Node* root = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
    ASSERT_NE(root, nullptr);
    Node* nested = Node::find("holder.finchPerch");
    ASSERT_NE(nested, nullptr);
    auto* asm_ = nested->getComponent<AnimationStateMachine>();
    ASSERT_NE(asm_, nullptr);
    loadLevel(root);
    asm_->changeState(Symbolize("flap"));
    // The default is entered as the record is applied (the node already has
    // its final path), then again, announced, when the level starts.
    EXPECT_EQ(journal, (std::vector<std::string>{"holder.finchPerch.perch", "holder.finchPerch.stateChanged",
                                                 "holder.finchPerch.perch", "holder.finchPerch.stateChanged",
                                                 "holder.finchPerch.flap"}));
    ASSERT_NE(asm_->stateMachine()->getState(Symbolize("perch")), nullptr);
    EXPECT_EQ(asm_->stateMachine()->getState(Symbolize("perch"))->enterEventName(), "holder.finchPerch.perch");
}

TEST_F(AnimationStateMachineTest, DefinitionRoundTripAndDeInit)
{
    auto* asm_ = machine(R"(<AnimationStateMachine useDynamicStates="true" allStates="perch, flap"
                             defaultState="perch" currentState="flap"/>)");
    std::unique_ptr<Component::Def> def(asm_->createDef());
    auto* record = static_cast<AnimationStateMachine::Def*>(def.get());
    EXPECT_TRUE(record->useDynamicStates);
    ASSERT_EQ(record->allStates.size(), 2u);
    EXPECT_STREQ(record->allStates[0], "perch");
    EXPECT_STREQ(record->defaultState, "perch");
    EXPECT_STREQ(record->currentState, "flap");

    node->removeComponent(asm_, true);
    auto* again = add<AnimationStateMachine>(node, "<AnimationStateMachine/>");
    EXPECT_FALSE(again->settings().useDynamicStates);
    EXPECT_TRUE(again->allStates().empty());
}

} // namespace

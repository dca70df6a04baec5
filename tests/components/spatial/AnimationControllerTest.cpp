// The animation controller: binding a bundle's members to node animators,
// playing them on state changes (transitions, fallbacks, ancestors,
// redirections), pausing, mirroring and leaving its events.
#include "components/spatial/AnimationController.h"

#include "components/spatial/AnimationFixture.h"
#include "components/spatial/AnimationStateMachine.h"
#include "components/spatial/NodeAnimator.h"
#include "core/stateMachine/AnimationState.h"
#include "core/stateMachine/StateMachine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

using namespace VRN;

namespace {

// A member of the bundle: node, state, last state, type; one keyframe.
std::string member(const char* node, const char* state, const char* lastState = "any",
                   const char* type = "Transformation")
{
    // Builds one bundle member as XML, with its attributes written in the order type, state,
    // lastState; for example member("wing", "glide", "flap") yields a Transformation member for
    // glide entered from flap, on node wing.
    std::string xml = "<animation type=\"";
    xml += type;
    xml += "\" state=\"";
    xml += state;
    xml += "\" lastState=\"";
    xml += lastState;
    xml += "\"";
    // A null or empty node leaves nodeName out; in the ancestor test such a member plays on the
    // controller's own node, and its bundle name has no node part
    // ("finchBundle.any.air.Transformation").
    if (node && *node) {
        xml += " nodeName=\"";
        xml += node;
        xml += "\"";
    }
    // Each member gets the same two keyframes, at index 0 and 30, so members differ only in their
    // attributes.
    xml += "><keyframe index=\"0\"/><keyframe index=\"30\"/></animation>";
    return xml;
}

// Fixture for a finch node with head and wing children; build fills the members below, and the
// tests call loadLevel before they change state.
class AnimationControllerTest : public AnimationFixture {
protected:
    // The finch: a body with a machine and a controller, a head and a wing.
    void build(const char* states, const std::vector<std::string>& members, const char* wingAnimators,
               const char* headAnimators = "<NodeAnimator/>")
    {
        // The bundle is registered before any component, and the controller is added last, after
        // the machine and every NodeAnimator on head and wing already exist.
        bundle("finchBundle", members);
        finch = make("finch");
        // With useDynamicStates the machine takes its states from the comma-separated allStates
        // text, for example "perch, flap, glide".
        machine = add<AnimationStateMachine>(finch, (std::string(R"(<AnimationStateMachine useDynamicStates="true"
                                                       allStates=")") + states + "\"/>").c_str());
        head = make("head", finch);
        wing = make("wing", finch);
        addAnimators(head, headAnimators);
        addAnimators(wing, wingAnimators);
        controller = add<AnimationController>(finch, R"(<AnimationController bundleName="finchBundle"/>)");
    }

    // Adds one NodeAnimator per element in xml, in document order; an empty string adds none, as
    // the wing gets in the first test.
    void addAnimators(Node* node, const char* xml)
    {
        // Wrapping the fragment in <list> lets several sibling elements parse as one document;
        // each child is printed back to text and passed to add on its own.
        TiXmlDocument document;
        std::string wrapped = std::string("<list>") + xml + "</list>";
        document.Parse(wrapped.c_str());
        for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement()) {
            TiXmlPrinter printer;
            e->Accept(&printer);
            add<NodeAnimator>(node, printer.CStr());
        }
    }

    // Returns the i-th NodeAnimator in the order getComponents lists them, or nullptr when i is
    // past their count.
    NodeAnimator* animatorOf(Node* node, std::size_t i) const
    {
        std::vector<Component*> list;
        node->getComponents(&list, static_cast<unsigned>(NodeAnimator::_info.id));
        return i < list.size() ? static_cast<NodeAnimator*>(list[i]) : nullptr;
    }

    // The name a member gets in the bundle, for comparing what plays.
    static std::string played(const char* node, const char* lastState, const char* state, const char* type)
    {
        // Builds the expected bundle name with lastState before state, the reverse of member's
        // argument order; played("wing", "flap", "glide", "Transformation") gives
        // "finchBundle.wing.flap.glide.Transformation".
        return std::string("finchBundle.") + (node ? std::string(node) + "." : "") + lastState + "." + state + "." +
               type;
    }

    static std::string nameOf(const NodeAnimator* animator)
    {
        // "(none)" for a missing animator or one with no current animation keeps EXPECT_EQ
        // comparing strings instead of dereferencing null.
        return animator && animator->currentAnimationName() ? animator->currentAnimationName() : "(none)";
    }

    void enter(const char* state) { machine->changeState(Symbolize(state)); }

    Node* finch = nullptr;
    Node* head = nullptr;
    Node* wing = nullptr;
    AnimationStateMachine* machine = nullptr;
    AnimationController* controller = nullptr;
};

// The head's animators are declared Transformation then Sprite, while the members come Sprite then
// Transformation; each member still lands on the animator whose targetType matches its type.
TEST_F(AnimationControllerTest, MembersOfOneNodeAndStateShareItsAnimatorsByType)
{
    build("perch",
          {member("head", "perch", "any", "Sprite"), member("head", "perch", "any", "Transformation")},
          "", R"(<NodeAnimator targetType="Transformation"/><NodeAnimator targetType="Sprite"/>)");
    loadLevel(finch);
    EXPECT_EQ(nameOf(animatorOf(head, 0)), played("head", "any", "perch", "Transformation"));
    EXPECT_EQ(nameOf(animatorOf(head, 1)), played("head", "any", "perch", "Sprite"));
    EXPECT_EQ(controller->nodeAnimatorOfAnimation(played("head", "any", "perch", "Sprite").c_str()),
              animatorOf(head, 1));
    // A name that is in no member gives nullptr.
    EXPECT_EQ(controller->nodeAnimatorOfAnimation("finchBundle.nothing"), nullptr);
}

TEST_F(AnimationControllerTest, ATransitionBeforeItsFallbackOnOneAnimator)
{
    // The members alternate states, so both glide members take the wing's
    // one animator and lie next to each other in glide's list.
    build("perch, flap, glide",
          {member("wing", "glide", "flap"), member("wing", "perch"), member("wing", "glide")}, "<NodeAnimator/>");
    // Both glide entries point at the wing's single animator: entered from flap the transition
    // plays, entered from perch the fallback plays.
    loadLevel(finch);
    NodeAnimator* wingAnimator = animatorOf(wing, 0);
    const AnimationController::PairList* glide = controller->stateAnimations("glide");
    ASSERT_NE(glide, nullptr);
    ASSERT_EQ(glide->size(), 2u);
    EXPECT_EQ((*glide)[0].animator, wingAnimator);
    EXPECT_EQ((*glide)[1].animator, wingAnimator);

    enter("flap");
    enter("glide");
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "flap", "glide", "Transformation"));
    enter("perch");
    enter("glide");
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "any", "glide", "Transformation"));
}

TEST_F(AnimationControllerTest, AnotherAnimatorBetweenLetsTheFallbackWin)
{
    // The head member sits between the two wing glide members, so they are not adjacent in glide's
    // list.
    build("perch, flap, glide",
          {member("wing", "glide", "flap"), member("head", "glide"), member("wing", "perch"), member("wing", "glide")},
          "<NodeAnimator/>");
    loadLevel(finch);
    enter("flap");
    NodeAnimator* wingAnimator = animatorOf(wing, 0);
    // Record each start: the transition starts, then the fallback replaces it.
    enter("glide");
    // Entered from flap, the wing still ends on the fallback.
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "any", "glide", "Transformation"));
    EXPECT_EQ(nameOf(animatorOf(head, 0)), played("head", "any", "glide", "Transformation"));
}

TEST_F(AnimationControllerTest, AnUnresolvedNodeIsSkippedAndTheNextMemberStartsANewRun)
{
    // The wing has two animators, but after the ghost member is dropped the third member takes
    // animator 0 again.
    build("perch", {member("wing", "perch"), member("ghost", "perch"), member("wing", "perch")},
          "<NodeAnimator/><NodeAnimator/>");
    loadLevel(finch);
    const AnimationController::PairList* perch = controller->stateAnimations("perch");
    ASSERT_NE(perch, nullptr);
    ASSERT_EQ(perch->size(), 2u);
    // A new run takes the first animator again, not the second.
    EXPECT_EQ((*perch)[0].animator, animatorOf(wing, 0));
    EXPECT_EQ((*perch)[1].animator, animatorOf(wing, 0));
    // "ghost" is a node name, not a state, so no list is found under it.
    EXPECT_EQ(controller->stateAnimations("ghost"), nullptr);
}

TEST_F(AnimationControllerTest, AStateWithoutAnimationsPlaysItsAncestors)
{
    bundle("finchBundle", {member("", "air")});
    finch = make("finch");
    // This machine has no dynamic states, so air and dive are created and registered by hand, with
    // dive's parent set to air before loadLevel.
    machine = add<AnimationStateMachine>(finch, "<AnimationStateMachine/>");
    add<NodeAnimator>(finch, "<NodeAnimator/>");
    controller = add<AnimationController>(finch, R"(<AnimationController bundleName="finchBundle"/>)");
    auto* air = new AnimationState("air", true, "finch");
    auto* dive = new AnimationState("dive", true, "finch");
    dive->parent = air;
    machine->stateMachine()->registerState(air);
    machine->stateMachine()->registerState(dive);
    loadLevel(finch);
    // Only air has a member, so entering dive plays air's animation on the finch's own animator.
    machine->changeState(dive->name);
    EXPECT_EQ(nameOf(animatorOf(finch, 0)), "finchBundle.any.air.Transformation");
}

TEST_F(AnimationControllerTest, DefaultAndKeyedRedirections)
{
    build("perch, flap, glide, soar, dive",
          {member("wing", "perch"), member("wing", "flap"), member("wing", "glide", "perch")}, "<NodeAnimator/>");
    loadLevel(finch);
    StateMachine* states = machine->stateMachine();
    auto* dive = static_cast<AnimationState*>(states->getState("dive"));
    // Making glide soar's parent lets soar count as coming from within glide for the keyed
    // redirection below.
    states->getState("soar")->parent = states->getState("glide");
    // By default dive plays flap's animations; coming from within glide it
    // plays glide's transitions as if coming from perch.
    dive->redirectAnimation(states->getState("flap"), nullptr, nullptr);
    // The second redirection is keyed on the state left; in the test below, leaving soar selects
    // it, and the first redirection applies when perch is left.
    dive->redirectAnimation(states->getState("glide"), states->getState("perch"), states->getState("glide"));
    NodeAnimator* wingAnimator = animatorOf(wing, 0);

    enter("perch");
    enter("dive");
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "any", "flap", "Transformation"));
    enter("soar");
    enter("dive");
    // Reached from soar, dive plays the perch-to-glide transition, not flap.
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "perch", "glide", "Transformation"));
}

TEST_F(AnimationControllerTest, APayloadThatIsNoStateOfItsOwnMachineIsIgnored)
{
    // glide's list on the wing's one animator: from flap a transition, else
    // the fallback. Entered from perch, the fallback plays.
    build("perch, flap, glide",
          {member("wing", "glide", "flap"), member("wing", "perch"), member("wing", "glide")}, "<NodeAnimator/>");
    loadLevel(finch);
    enter("glide");
    NodeAnimator* wingAnimator = animatorOf(wing, 0);
    const std::string fallback = played("wing", "any", "glide", "Transformation");
    // The precondition for the cases below: entering glide from the default state plays the
    // fallback.
    ASSERT_EQ(nameOf(wingAnimator), fallback);
    // Advancing the clock by one second makes any restart visible as a changed startTime.
    clock.time += 1.0;
    const float started = wingAnimator->startTime();

    // Raised under the machine's own names by others on the node: a state
    // of another machine named like one of its own, and a component whose
    // words read as a state point nowhere (the parent walk would follow).
    StateMachine other;
    auto* otherFlap = new AnimationState("flap");
    ASSERT_TRUE(other.registerState(otherFlap));
    // An array of words filled with a fixed pattern serves as a payload that is no state
    // registered with the finch's machine.
    std::uintptr_t component[16];
    std::fill(std::begin(component), std::end(component), std::uintptr_t(0x5a5a5a5a5a5a5a5bull));
    struct Case {
        const char* event;
        void* payload;
        const char* what;
    };
    // Each bad payload is sent on both the generic stateChanged event and the state's own glide
    // event.
    const Case cases[] = {
        {"finch.stateChanged", otherFlap, "another machine's flap"},
        {"finch.glide", otherFlap, "another machine's flap"},
        {"finch.stateChanged", component, "a component"},
        {"finch.glide", component, "a component"},
    };
    for (const Case& c : cases) {
        Singleton<EventManager>::instance()->getEvent(c.event)->emit(c.payload);
        EXPECT_EQ(nameOf(wingAnimator), fallback) << c.event << " with " << c.what;
        EXPECT_EQ(wingAnimator->startTime(), started) << c.event << " with " << c.what << " started it again";
    }
    // The machine's own flap as the state left still plays the transition.
    Singleton<EventManager>::instance()->getEvent("finch.glide")->emit(machine->stateMachine()->getState("flap"));
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "flap", "glide", "Transformation"));
}

TEST_F(AnimationControllerTest, DefaultRedirectionsInACircleStopWithALogLine)
{
    build("perch, flap, dive", {member("wing", "perch"), member("wing", "flap")}, "<NodeAnimator/>");
    loadLevel(finch);
    StateMachine* states = machine->stateMachine();
    auto* dive = static_cast<AnimationState*>(states->getState("dive"));
    auto* flap = static_cast<AnimationState*>(states->getState("flap"));
    // Each of dive and flap redirects by default to the other, so following redirections from dive
    // would never end.
    dive->redirectAnimation(flap, nullptr, nullptr);
    flap->redirectAnimation(dive, nullptr, nullptr);
    LogCapture log;
    enter("dive");
    EXPECT_TRUE(log.contains("run in a circle")) << log.text();
    // The circle only cuts the animation lookup short; the machine still enters dive.
    EXPECT_STREQ(machine->currentStateName(), "dive");
}

TEST_F(AnimationControllerTest, LevelStartPlaysTheDefaultStateAndPauseReachesEveryAnimator)
{
    build("perch, flap", {member("wing", "perch"), member("head", "perch")}, "<NodeAnimator/>");
    loadLevel(finch);
    NodeAnimator* wingAnimator = animatorOf(wing, 0);
    // loadLevel alone starts perch's animations, with no call to changeState.
    EXPECT_EQ(nameOf(wingAnimator), played("wing", "any", "perch", "Transformation"));
    EXPECT_EQ(wingAnimator->mode(), NodeAnimator::Playing);

    // Pausing also reaches the head's animator, which the wing test does not touch.
    controller->setPause(true);
    EXPECT_EQ(wingAnimator->mode(), NodeAnimator::Paused);
    EXPECT_EQ(animatorOf(head, 0)->mode(), NodeAnimator::Paused);
    controller->setPause(false);
    EXPECT_EQ(animatorOf(head, 0)->mode(), NodeAnimator::Playing);
}

TEST_F(AnimationControllerTest, ADestroyedControllerLeavesItsEvents)
{
    build("perch, flap", {member("wing", "perch"), member("wing", "flap")}, "<NodeAnimator/>");
    loadLevel(finch);
    EventSignal* changed = Singleton<EventManager>::instance()->getEvent("finch.stateChanged");
    EventSignal* flap = Singleton<EventManager>::instance()->getEvent("finch.flap");
    ASSERT_TRUE(changed->isConnected(controller));
    ASSERT_TRUE(flap->isConnected(controller));
    // Removing the controller disconnects it from both the generic and the per-state event.
    finch->removeComponent(controller, true);
    EXPECT_FALSE(changed->isConnected(controller));
    EXPECT_FALSE(flap->isConnected(controller));
    // A controller in the reused slot, on another node, is not reached.
    Node* other = make("other");
    auto* reused = add<AnimationController>(other, "<AnimationController/>");
    // The new controller occupies the old one's address, so a connection left on the finch's
    // events by pointer would reach it.
    EXPECT_EQ(static_cast<void*>(reused), static_cast<void*>(controller));
    enter("flap");
    // Entering flap after the removal leaves the wing on perch's animation.
    EXPECT_EQ(nameOf(animatorOf(wing, 0)), played("wing", "any", "perch", "Transformation"));
}

TEST_F(AnimationControllerTest, LevelNamesAreFoundByText)
{
    Animation* parent = bundle("finchBundle", {member("wing", "perch")});
    // An animation named while the level loads carries a level symbol.
    parent->children[0]->name = Symbolize("levelWingPerch");
    finch = make("finch");
    machine = add<AnimationStateMachine>(finch, R"(<AnimationStateMachine useDynamicStates="true" allStates="perch"/>)");
    wing = make("wing", finch);
    add<NodeAnimator>(wing, "<NodeAnimator/>");
    controller = add<AnimationController>(finch, R"(<AnimationController bundleName="finchBundle"/>)");
    loadLevel(finch);
    EXPECT_EQ(controller->nodeAnimatorOfAnimation("levelWingPerch"), animatorOf(wing, 0));
}

TEST_F(AnimationControllerTest, MirroringOnceAndBack)
{
    struct Case {
        const char* xml;
        glm::vec2 mirrored;
    };
    // By default the mirror negates x; with flipX="false" it negates y instead, so a scale of (2,
    // 3) becomes (-2, 3) or (2, -3).
    const Case cases[] = {
        {"<AnimationController/>", {-2, 3}},
        {R"(<AnimationController flipX="false"/>)", {2, -3}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "bird" + std::to_string(++n);
        Node* bird = make(name.c_str());
        bird->setScale(glm::vec2(2, 3));
        Node* own = make("own", bird);
        // A child that ignores its parent's transform is mirrored directly by the controller.
        own->setUseParentTransform(false);
        own->setScale(glm::vec2(2, 3));
        Node* follower = make("follower", bird);
        // A child that uses its parent's transform keeps its own scale and gets the mirror through
        // its parent.
        follower->setUseParentTransform(true);
        follower->setScale(glm::vec2(2, 3));
        auto* mirror = add<AnimationController>(bird, c.xml);
        // Calling setFlip(true) twice mirrors only once; a second negation would restore the
        // original scale.
        mirror->setFlip(true);
        mirror->setFlip(true);
        EXPECT_TRUE(mirror->isFlipped());
        EXPECT_EQ(bird->scale(), c.mirrored);
        EXPECT_EQ(own->scale(), c.mirrored);
        EXPECT_EQ(follower->scale(), glm::vec2(2, 3)); // mirrored by its parent
        // Unflipping restores (2, 3) on both the bird and the child that is mirrored directly.
        mirror->setFlip(false);
        EXPECT_EQ(bird->scale(), glm::vec2(2, 3));
        EXPECT_EQ(own->scale(), glm::vec2(2, 3));
    }
    // A record that flips mirrors while it is loaded.
    Node* loaded = make("loaded");
    // flip="true" in the definition mirrors while the component loads, with no setFlip call, so x
    // becomes -1.
    auto* flipped = add<AnimationController>(loaded, R"(<AnimationController flip="true"/>)");
    EXPECT_TRUE(flipped->isFlipped());
    EXPECT_EQ(loaded->scale().x, -1.0f);
}

} // namespace

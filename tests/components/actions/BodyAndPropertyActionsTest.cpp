// Actions on reflected properties and on physics bodies, run by the action
// manager in game time: float and vector tweens, setting a property from text
// and back, acceleration ramps and damping changes.
#include "components/box2d/PhysicsFixture.h"

#include "components/actions/BodyActions.h"
#include "components/rendering/SpriteRenderer.h"
#include "components/spatial/Move.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"
#include "core/actions/PropertyActions.h"
#include "core/properties/PropertyReferenceManager.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"

#include <box2d/b2_body.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::Actions;

namespace {

class BodyAndPropertyActions : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics()->setGravity(glm::vec2(0.0f));
        Singleton<PropertyReferenceManager>::instance()->init();
        manager()->killAll();
        frame(0.0f);
    }
    void TearDown() override
    {
        manager()->killAll();
        Singleton<PropertyReferenceManager>::instance()->shutdown();
        PhysicsFixture::TearDown();
    }

    static ActionManager* manager() { return Singleton<ActionManager>::instance(); }
    void frame(float seconds)
    {
        clock.advance(seconds);
        manager()->update();
    }

    // A dynamic 1 x 1 body of density 1 (model mass 1).
    Box2dBody* makeCrate(const char* name = "crate")
    {
        Node* node = make(name);
        Box2dBody* body = addBody(node);
        addBox(node, glm::vec2(0.5f), R"(density="1")");
        build(node);
        loaded(node);
        return body;
    }

    ManualGameClock clock;
};

TEST_F(BodyAndPropertyActions, AFloatTweenRunsInGameTimeAndWritesItsEndOnTheLastUpdate)
{
    Box2dBody* body = makeCrate();
    auto* tween = new FloatPropertyLerp(body->owner, "Box2dBody", "gravityScale", 2.0f, 3.0f, 4.0f);
    ASSERT_TRUE(tween->bound());
    manager()->runAction(tween);
    frame(0.0f); // handed over: its first update comes with the next frame
    std::vector<float> seen;
    for (int i = 0; i < 120; ++i) {
        frame(1.0f / 60.0f);
        seen.push_back(body->gravityScale());
    }
    EXPECT_NEAR(seen.front(), 3.0f + 1.0f / 120.0f, 1e-4f);
    EXPECT_NEAR(seen[59], 3.5f, 1e-4f);
    EXPECT_FLOAT_EQ(seen.back(), 4.0f);
    frame(1.0f / 60.0f); // past the end for sure, whatever the rounding of the sum
    EXPECT_FLOAT_EQ(body->gravityScale(), 4.0f);
    EXPECT_EQ(manager()->runningCount(), 0u) << "done and deleted";

    auto* paused = new FloatPropertyLerp(body->owner, "Box2dBody", "gravityScale", 2.0f, 0.0f, 1.0f);
    manager()->runAction(paused);
    clock.paused = true;
    frame(0.5f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 4.0f) << "nothing is written while paused";
}

// A tween on a reference resolved before writes what the tween by names
// writes, frame by frame.
TEST_F(BodyAndPropertyActions, ATweenOnAResolvedReferenceWritesAsTheTweenByNames)
{
    Box2dBody* byNames = makeCrate("byNames");
    Box2dBody* resolved = makeCrate("resolved");
    PropertyReference* reference = Singleton<PropertyReferenceManager>::instance()->get(
        resolved->owner, "Box2dBody", "gravityScale", ::Symbols::temp);
    ASSERT_NE(reference, nullptr);
    auto* a = new FloatPropertyLerp(byNames->owner, "Box2dBody", "gravityScale", 2.0f, 3.0f, 4.0f);
    auto* b = new FloatPropertyLerp(reference, 2.0f, 3.0f, 4.0f);
    ASSERT_TRUE(b->bound());
    EXPECT_FALSE(FloatPropertyLerp(nullptr, 1.0f, 0.0f, 1.0f).bound());
    manager()->runAction(a);
    manager()->runAction(b);
    frame(0.0f);
    for (int i = 0; i < 130; ++i) {
        frame(1.0f / 60.0f);
        ASSERT_EQ(resolved->gravityScale(), byNames->gravityScale()) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(resolved->gravityScale(), 4.0f);
}

TEST_F(BodyAndPropertyActions, ATargetOnlyTweenStartsFromTheValueAtConstruction)
{
    Node* node = make("tile");
    auto* sprite = TestSupport::addFromXml<SpriteRenderer>(node, R"(<SpriteRenderer size="2 2"/>)");
    auto* tween = new Vec2PropertyLerp(node, "SpriteRenderer", "size", 1.0f, glm::vec2(4.0f, 6.0f));
    EXPECT_EQ(tween->from(), glm::vec2(2.0f, 2.0f));
    sprite->setSize(glm::vec2(100.0f, 100.0f)); // overwritten by the tween
    manager()->runAction(tween);
    frame(0.5f);
    EXPECT_EQ(sprite->size(), glm::vec2(3.0f, 4.0f));
    frame(0.5f);
    EXPECT_EQ(sprite->size(), glm::vec2(4.0f, 6.0f));
}

// Without such a component or property the tween reads and writes nothing.
TEST_F(BodyAndPropertyActions, ATweenWithoutComponentOrPropertyDoesNothing)
{
    Node* node = make("bare");
    for (const char* type : {"SpriteRenderer", "NoSuchType"}) {
        auto* tween = new FloatPropertyLerp(node, type, "gravityScale", 1.0f, 5.0f);
        EXPECT_FALSE(tween->bound()) << type;
        manager()->runAction(tween);
    }
    auto* unknown = new FloatPropertyLerp(makeCrate()->owner, "Box2dBody", "noSuchProperty", 1.0f, 5.0f);
    EXPECT_FALSE(unknown->bound());
    manager()->runAction(unknown);
    frame(0.5f);
    frame(1.0f);
    EXPECT_EQ(manager()->runningCount(), 0u) << "each ends after its duration";
}

TEST_F(BodyAndPropertyActions, SetPropertyReversedRestoresAndReversedTwiceIsAsBuilt)
{
    Box2dBody* body = makeCrate();
    body->setSavedGravityScale(0.25f);
    PropertyBase* property = body->getProperty("gravityScale");
    ASSERT_NE(property, nullptr);
    SetProperty set(property, body, "3");
    set.update(0.0f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 3.0f);
    EXPECT_EQ(set.previous(), "0.25");

    set.reverse();
    set.reset();
    set.update(0.0f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.25f) << "restored";
    set.reverse();
    EXPECT_FALSE(set.isReversed());
    set.reset();
    set.update(0.0f);
    EXPECT_FLOAT_EQ(body->gravityScale(), 3.0f) << "as built";

    // The saved text is as long as the value needs.
    auto* move = TestSupport::addFromXml<Move>(make("mover"), R"(<Move/>)");
    PropertyBase* eventName = move->getProperty("startEventName");
    ASSERT_NE(eventName, nullptr);
    const std::string longName(400, 'm');
    SetProperty first(eventName, move, longName.c_str());
    first.update(0.0f);
    SetProperty second(eventName, move, "other");
    second.update(0.0f);
    EXPECT_EQ(second.previous().size(), 400u);
}

// The text an action sets passes the door every value from data passes: one
// that is no value of the property's type, or not finite, leaves the value,
// with one line naming the property, the text and the action.
TEST_F(BodyAndPropertyActions, SetPropertyPassesTheDoorOfEveryValue)
{
    Box2dBody* body = makeCrate();
    body->setSavedGravityScale(0.25f);
    PropertyBase* property = body->getProperty("gravityScale");
    ASSERT_NE(property, nullptr);
    LogCapture log;
    for (const char* text : {"heavy", "nan", "1e39"}) {
        SCOPED_TRACE(text);
        SetProperty set(property, body, text);
        set.update(0.0f);
        EXPECT_FLOAT_EQ(body->gravityScale(), 0.25f);
    }
    for (const char* line : {"Box2dBody: \"gravityScale\" \"heavy\" is not a number; 0.25 is used",
                             "Box2dBody: \"gravityScale\" nan is not finite; 0.25 is used",
                             "Box2dBody: \"gravityScale\" inf is not finite; 0.25 is used"})
        EXPECT_TRUE(log.contains(std::string(line) + " (set by the action SetProperty)\n")) << line << log.text();
}

// The force of an update acts in the next world step: the speed it adds
// over one step, divided by the step, is the acceleration applied.
TEST_F(BodyAndPropertyActions, AccelerationRampsFallLinearlyAndAddUp)
{
    Box2dBody* body = makeCrate();
    ASSERT_FLOAT_EQ(body->modelMass(), 1.0f);
    constexpr float h = 1.0f / 300.0f;
    auto applied = [&](auto&& apply) {
        const float before = body->velocity().x + body->velocity().y;
        apply();
        physics()->update(h);
        return (body->velocity().x + body->velocity().y - before) / h;
    };
    // From 8 to 0 over 0.5 s, in frames of 0.125 s: 6, 4, 2, 0.
    ApplyAcceleration ramp(body, 0.5f, glm::vec2(8.0f, 0.0f), glm::vec2(0.0f));
    for (float expected : {6.0f, 4.0f, 2.0f, 0.0f})
        EXPECT_NEAR(applied([&] { ramp.update(0.125f); }), expected, 1e-2f);
    ramp.update(0.01f);
    EXPECT_TRUE(ramp.isDone());

    ApplyAcceleration a(body, 1.0f, glm::vec2(0.0f, 2.0f));
    ApplyAcceleration b(body, 1.0f, glm::vec2(0.0f, 3.0f));
    EXPECT_NEAR(applied([&] {
                    a.update(0.1f);
                    b.update(0.1f);
                }),
                5.0f, 1e-2f)
        << "two ramps add up";

    // A static body is left alone.
    Node* wall = make("wall");
    Box2dBody* still = addBody(wall, b2_staticBody);
    addBox(wall, glm::vec2(0.5f));
    ApplyAcceleration none(still, 1.0f, glm::vec2(5.0f, 0.0f));
    none.update(0.5f);
    physics()->update(h);
    EXPECT_EQ(still->velocity(), glm::vec2(0.0f));
}

// An owner that keeps its ramp (preserved) hands the same one over again:
// ended or halted it pushes nothing, rearmed it runs anew with new values.
TEST_F(BodyAndPropertyActions, AKeptRampRestsWhenDoneOrHaltedAndRunsAgainWhenRearmed)
{
    Box2dBody* body = makeCrate();
    constexpr float h = 1.0f / 300.0f;
    auto pushedIn = [&](float seconds) {
        body->body()->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        frame(seconds);
        physics()->update(h);
        return body->velocity().x / h;
    };
    auto* ramp = new ApplyAcceleration(body, 0.5f, glm::vec2(8.0f, 0.0f), glm::vec2(0.0f));
    ramp->preserve(true);
    const ActionHandle kept(manager()->runAction(ramp));
    EXPECT_NEAR(pushedIn(0.25f), 4.0f, 1e-2f);
    EXPECT_NEAR(pushedIn(0.5f), 0.0f, 1e-2f);
    ASSERT_TRUE(manager()->contains(kept)) << "kept past its end";
    body->body()->SetAwake(false);
    EXPECT_NEAR(pushedIn(0.25f), 0.0f, 1e-2f);
    EXPECT_FALSE(body->body()->IsAwake()) << "an ended ramp no longer touches the body";

    ramp->rearm(1.0f, glm::vec2(0.0f), glm::vec2(4.0f, 0.0f));
    EXPECT_NEAR(pushedIn(0.25f), 1.0f, 1e-2f) << "from its new start";
    EXPECT_NEAR(pushedIn(0.25f), 2.0f, 1e-2f);
    ramp->halt();
    EXPECT_NEAR(pushedIn(0.25f), 0.0f, 1e-2f) << "halted while running";

    ramp->rearm(1.0f, glm::vec2(4.0f, 0.0f), glm::vec2(4.0f, 0.0f));
    ramp->halt();
    EXPECT_NEAR(pushedIn(0.25f), 0.0f, 1e-2f) << "halted before its first update";
    EXPECT_TRUE(manager()->contains(kept));
    manager()->removeAction(kept); // the manager frees it
    frame(0.0f);
    EXPECT_FALSE(manager()->contains(kept));
}

TEST_F(BodyAndPropertyActions, ADampingChangeReachesItsTargetAtTheEndAndStaysWhereItWasWhenRemoved)
{
    Box2dBody* body = makeCrate();
    auto* change = new ChangeLinearDamping(body, 0.8f, 0.8f);
    manager()->runAction(change);
    frame(0.0f);
    float last = 0.0f;
    for (int i = 0; i < 8; ++i) {
        frame(0.1f);
        const float now = body->body()->GetLinearDamping();
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_FLOAT_EQ(last, 0.8f);
    EXPECT_EQ(manager()->runningCount(), 0u);

    auto* angular = new ChangeAngularDamping(body, 1.0f, 2.0f);
    manager()->runAction(angular);
    frame(0.0f);
    frame(0.25f);
    frame(0.25f);
    const float midway = body->body()->GetAngularDamping();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 2.0f);
    manager()->removeAction(angular);
    frame(0.25f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(body->body()->GetAngularDamping(), midway) << "removed early, it stays";
}

// Held by handle: once the body component is gone the action does nothing.
TEST_F(BodyAndPropertyActions, BodyActionsOutliveTheirBodyHarmlessly)
{
    Box2dBody* body = makeCrate();
    manager()->runAction(new ChangeLinearDamping(body, 1.0f, 3.0f));
    manager()->runAction(new ApplyAcceleration(body, 1.0f, glm::vec2(1.0f)));
    frame(0.1f);
    Singleton<NodeManager>::instance()->destroy(body->owner, true);
    makeCrate("newcomer"); // may take the freed slots
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ(manager()->runningCount(), 0u);
}

} // namespace

// The kingfisher over a small lake configured from XML: which fish it picks
// for its target grabber, when a dive sends it home, and where it lets go
// of its catch.
#include "components/box2d/GridFixture.h"

#include "bird/Pilot.h"
#include "components/logic/Trigger.h"
#include "core/EventManager.h"
#include "core/stateMachine/State.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/CatchTarget.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/Kingfisher.h"
#include "creatures/bird/TargetGrabber.h"
#include "creatures/fish/FishMovement.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/LifeEvents.h"
#include "support/TaskClock.h"

#include <cstdlib>
#include <map>
#include <string>

using namespace VRN;
using namespace VarnelGames;

namespace {

class Fishing : public GridFixture, protected TaskClock {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        configure(R"(<config><collisionCategories><environment value="1"/><creature value="3"/>
            <fish value="4"/></collisionCategories></config>)");
        physics()->loadConfiguration();
        camera->setWorldFrame(glm::vec4(-100.0f, -100.0f, 200.0f, 200.0f));
        startTaskClock(tasks(), 64);
        // The perch's area spans the water below it, x -10..10, y -10..0.
        perch = make("perch");
        perch->setPosition(glm::vec2(0.0f, -5.0f));
        addBody(perch, b2_staticBody);
        const std::string area = addOutline(perch, "-10 -5, 10 -5, 10 5, -10 5");
        addFixture(perch, "<Box2dFixture shapeType=\"polygon\"" + pathAttribute(area) +
                              " sensor=\"true\" collisionCategory=\"creature\" collisionMask=\"fish\"/>");
        addXml<Trigger>(perch, "<Trigger/>");
        addXml<Housing>(perch, "<Housing/>");
        build(perch);
        loaded(perch);
    }
    void TearDown() override
    {
        stopTaskClock(tasks());
        GridFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }
    void at(float time)
    {
        TaskClock::clock() = time;
        GridFixture::clock.now = time;
        tasks()->update();
    }
    Node* fish(const char* name, glm::vec2 where)
    {
        Node* node = make(name);
        node->setPosition(where);
        addXml<FishMovement>(node, "<FishMovement/>");
        addXml<Grabable>(node, R"(<Grabable attachEvent="onAttach" detachEvent="onDetach"/>)");
        build(node);
        loaded(node);
        return node;
    }
    Kingfisher* bird(glm::vec2 where = glm::vec2(0.0f, 20.0f))
    {
        node = make("kingfisher");
        node->setPosition(where);
        pilot = TestSupport::addFromXml<Pilot>(node, "<Pilot/>");
        addBody(node)->body()->SetGravityScale(0.0f);
        addBox(node, glm::vec2(0.5f), "density=\"1\" collisionCategory=\"creature\" collisionMask=\"environment\"");
        brain = addXml<CreatureBrain>(node, "<CreatureBrain/>");
        addXml<Dweller>(node, "<Dweller housingName=\"perch\"/>");
        addXml<FlyToPosition>(node, "<FlyToPosition/>");
        addXml<CatchTarget>(node, "<CatchTarget/>");
        addXml<Grabber>(node, "<Grabber/>");
        grabber = addXml<TargetGrabber>(node, "<TargetGrabber/>");
        auto* k = addXml<Kingfisher>(node, "<Kingfisher/>");
        build(node);
        loaded(node);
        node->callInit(nullptr, INIT_LEVEL_STARTED);
        return k;
    }
    void state(const char* name) { brain->setCurrentStateName(FixedSymbolize(name)); }
    // Single stages on purpose: a decision is read before a step moves the bird.
    void think() { brain->update(UPDATE_4); }
    static void emit(const char* name) { Singleton<EventManager>::instance()->emitEvent("kingfisher", name, nullptr); }
    const char* target() const { return grabber->targetNodeName(); }

    Node* perch = nullptr;
    Node* node = nullptr;
    Pilot* pilot = nullptr;
    CreatureBrain* brain = nullptr;
    TargetGrabber* grabber = nullptr;
};

TEST_F(Fishing, ALoneFishIsTheTargetOnlyInsideThePerchArea)
{
    struct Case {
        glm::vec2 at;
        bool target;
    };
    const Case cases[] = {{{0.0f, -5.0f}, true}, {{30.0f, -5.0f}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Node* minnow = fish("minnow", c.at);
        Kingfisher* k = bird();
        state("alarm");
        if (c.target) {
            EXPECT_STREQ(target(), minnow->pathName());
            EXPECT_FALSE(tasks()->isPending(k->nextFishTask()));
        } else {
            EXPECT_EQ(target(), nullptr);
            EXPECT_TRUE(tasks()->isPending(k->nextFishTask())) << "tries again in a second";
        }
        Singleton<NodeManager>::instance()->destroy(minnow, false);
        Singleton<NodeManager>::instance()->destroy(node, false);
        Singleton<NodeManager>::instance()->update();
    }
}

TEST_F(Fishing, EveryFishInsideIsDrawnTheLastOneToo)
{
    // Three fish: the draw once overflowed and almost never reached the last.
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
        fish(names[i], glm::vec2(-5.0f + 5.0f * float(i), -5.0f));
    Kingfisher* k = bird();
    std::srand(11);
    std::map<std::string, int> picked;
    for (int i = 0; i < 300; ++i) {
        k->nextFish(nullptr);
        ASSERT_NE(target(), nullptr);
        ++picked[target()];
    }
    for (const char* name : names)
        EXPECT_GT(picked[name], 60) << name;
}

TEST_F(Fishing, WithoutAnyFishThereIsNoTargetAndATryEverySecond)
{
    Kingfisher* k = bird();
    state("alarm");
    EXPECT_EQ(target(), nullptr);
    EXPECT_TRUE(tasks()->isPending(k->nextFishTask()));
    Node* minnow = fish("minnow", glm::vec2(0.0f, -5.0f));
    at(0.99f);
    EXPECT_EQ(target(), nullptr);
    at(1.0f);
    EXPECT_STREQ(target(), minnow->pathName());
}

TEST_F(Fishing, AFishlessDiveOrLeavingTheWaterSendsItHome)
{
    fish("minnow", glm::vec2(30.0f, -5.0f));
    Kingfisher* k = bird();
    state("alarm");
    // In the water for 3 s without a catch.
    emit(LifeEvents::waterEntered);
    at(2.99f);
    EXPECT_FALSE(k->forceGoHome());
    at(3.0f);
    EXPECT_TRUE(k->forceGoHome());
    think();
    EXPECT_STREQ(brain->currentStateName(), "routine");

    // A new alarm starts afresh; leaving the water before 3 s goes home at once.
    state("alarm");
    EXPECT_FALSE(k->forceGoHome()) << "the alarm clears it";
    emit(LifeEvents::waterEntered);
    at(4.0f);
    emit(LifeEvents::waterLeft);
    EXPECT_TRUE(k->forceGoHome());
    EXPECT_FALSE(tasks()->isPending(k->checkTargetTask()));
}

// Sent home from under the surface, where the fish below are out of reach of
// its flaps, it names none until it is back within 15 of home; from there the
// chase starts again by itself and it dives from above.
TEST_F(Fishing, SentHomeItHuntsAgainOnlyOnceBackNearHome)
{
    Node* minnow = fish("minnow", glm::vec2(0.0f, -5.0f));
    Kingfisher* k = bird(glm::vec2(0.0f, 20.0f));
    state("alarm");
    EXPECT_STREQ(target(), minnow->pathName()) << "from home's height it hunts at once";
    emit(LifeEvents::waterEntered);
    at(3.0f);
    ASSERT_TRUE(k->forceGoHome());
    think();
    ASSERT_STREQ(brain->currentStateName(), "routine");

    // The fish in its area alarm it again at once, 25 from home.
    state("alarm");
    EXPECT_FALSE(k->forceGoHome());
    EXPECT_TRUE(k->returning());
    EXPECT_EQ(target(), nullptr);
    EXPECT_FALSE(grabber->isChasing());
    at(4.0f);
    EXPECT_EQ(target(), nullptr) << "still 25 from home";
    node->setPosition(glm::vec2(0.0f, 9.0f));
    at(5.0f);
    EXPECT_FALSE(k->returning());
    EXPECT_STREQ(target(), minnow->pathName());
    EXPECT_TRUE(grabber->isChasing()) << "no new alarm starts the chase";

    // Leaving the water sends it home too; a catch let go at home ends it.
    emit(LifeEvents::waterLeft);
    EXPECT_TRUE(k->returning());
    state("accomplished");
    state("alarm");
    EXPECT_FALSE(k->returning());
    EXPECT_STREQ(target(), minnow->pathName());
}

TEST_F(Fishing, TheCatchIsHeldFromFifteenUnitsAndDroppedCloser)
{
    fish("minnow", glm::vec2(0.0f, -5.0f));
    Kingfisher* k = bird(glm::vec2(0.0f, 10.0f));
    state("accomplished");
    EXPECT_EQ(k->home(), glm::vec2(0.0f, -5.0f));
    EXPECT_TRUE(k->active());
    pilot->setIsGrabbing(true);
    k->update(UPDATE_4);
    EXPECT_TRUE(pilot->isGrabbing()) << "15 from home";
    node->setPosition(glm::vec2(0.0f, 9.99f));
    k->update(UPDATE_4);
    EXPECT_FALSE(pilot->isGrabbing());
    state("alarm");
    EXPECT_FALSE(k->active());
    EXPECT_STREQ(target(), "minnow") << "the next fish is picked on leaving";
}

} // namespace

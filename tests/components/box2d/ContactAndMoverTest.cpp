// What reads a body's contacts and what drives bodies, in a real world: the
// contact listener's per-tick reports, soft collision's hard steps, the
// move-to mover's velocity and the move-along-path mover's pushes.
#include "components/box2d/PhysicsFixture.h"

#include "components/box2d/Box2dContactListener.h"
#include "components/box2d/MoveAlongPath.h"
#include "components/box2d/MoveTo.h"
#include "components/geometry/Path.h"
#include "components/box2d/SoftCollision.h"
#include "core/properties/PropertyBase.h"
#include "support/LogCapture.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VRN;

namespace {

EventManager* contactEvents() { return Singleton<EventManager>::instance(); }
ComponentManager* components() { return Singleton<ComponentManager>::instance(); }

// Counts the emits of one event and keeps the contacts they carried.
struct ContactEar {
    std::vector<b2Contact*> contacts;
    void hear(void* data) { contacts.push_back(static_cast<b2Contact*>(data)); }
    void listen(const char* name) { contactEvents()->getEvent(name)->connectMethod<ContactEar, &ContactEar::hear>(this); }
    std::size_t take()
    {
        const std::size_t n = contacts.size();
        contacts.clear();
        return n;
    }
};

// ---- Contact listener -------------------------------------------------------------------

class ContactListenerTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics()->setGravity(glm::vec2(0.0f));
        ground = make("ground");
        addBody(ground, b2_staticBody);
        addBox(ground, glm::vec2(10.0f, 1.0f));
    }

    // A dynamic body touching the ground (its top at y = 1) with the given
    // fixtures, then the listener configured by the element.
    // A square fixture: its half side and further attributes of its element.
    struct Square {
        float half;
        std::string attributes;
    };

    Box2dContactListener* makeCrate(const std::vector<Square>& fixtures, const char* listenerXml)
    {
        crate = make("crate");
        crate->setPosition(glm::vec2(0.0f, 1.45f));
        addBody(crate);
        for (const Square& square : fixtures)
            addBox(crate, glm::vec2(square.half), square.attributes);
        auto* listener = addXml<Box2dContactListener>(crate, listenerXml);
        build(crate);
        return listener;
    }

    // The listener's stage, then the step: what it reports is the state the
    // previous step left.
    static void tickWithListeners()
    {
        components()->updateComponents(UPDATE_4);
        tick();
    }

    Node* ground = nullptr;
    Node* crate = nullptr;
};

TEST_F(ContactListenerTest, OneUnnamedFixtureRaisesOnlyTheBodyEventEveryTick)
{
    auto* listener = makeCrate({{0.5f, ""}}, "<Box2dContactListener/>");
    ContactEar body;
    body.listen("crate.onCollision");
    tickWithListeners();
    EXPECT_EQ(body.take(), 0u) << "no contact before the first step";
    for (int i = 0; i < 5; ++i) {
        tickWithListeners();
        ASSERT_EQ(body.contacts.size(), 1u) << "tick " << i;
        EXPECT_TRUE(body.contacts.front()->IsTouching());
        body.take();
    }
    EXPECT_EQ(listener->fixtureSignal(crate->getComponent<Box2dFixture>()), nullptr);
}

TEST_F(ContactListenerTest, FixtureEventsAreNamedByComponentOrPlace)
{
    struct Case {
        std::vector<Square> fixtures;
        const char* listenerXml;
        const char* bodyEvent;
        // The fixture event raised by the ground contact, and one never raised.
        const char* touching;
        const char* apart;
    };
    // The crate's centre is 1.45 above the ground's top: a box of half size
    // 0.2 keeps clear of it (boxes included), one of 0.5 touches it.
    const Case cases[] = {
        {{{0.2f, ""}, {0.5f, ""}}, "<Box2dContactListener/>", "crate.onCollision", "crate.fixture2.onCollision", "crate.fixture1.onCollision"},
        {{{0.5f, R"(name="baseFixture")"}}, "<Box2dContactListener/>",
         "crate.onCollision", "crate.baseFixture.onCollision", "crate.fixture1.onCollision"},
        {{{0.2f, R"(name="top")"}, {0.5f, ""}},
         R"(<Box2dContactListener eventForAllFixtures="crateTouches"/>)", "crateTouches",
         "crate.fixture2.onCollision", "crate.top.onCollision"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bodyEvent + std::string(" / ") + c.touching);
        auto* listener = makeCrate(c.fixtures, c.listenerXml);
        ContactEar all, touching, apart, plain;
        all.listen(c.bodyEvent);
        touching.listen(c.touching);
        apart.listen(c.apart);
        plain.listen("crate.onCollision");
        tickWithListeners();
        tickWithListeners();
        tickWithListeners();
        EXPECT_EQ(all.take(), 2u);
        EXPECT_EQ(touching.take(), 2u);
        EXPECT_EQ(apart.take(), 0u);
        if (std::string(c.bodyEvent) != "crate.onCollision") {
            EXPECT_EQ(plain.take(), 0u) << "the global name replaces the node's event";
        }
        EXPECT_NE(listener->fixtureSignal(crate->getComponent<Box2dFixture>()), nullptr);
        Singleton<NodeManager>::instance()->destroy(crate, true);
        contactEvents()->clear();
    }
}

TEST_F(ContactListenerTest, AnOverlapThatDoesNotTouchIsReportedAndAnInactiveListenerIsSilent)
{
    // A circle whose box overlaps the ground's but whose shape keeps clear
    // of the ground's corner (at (10, 1), 0.71 from its centre).
    crate = make("crate");
    crate->setPosition(glm::vec2(10.5f, 1.5f));
    addBody(crate);
    addCircle(crate, 0.6f);
    auto* listener = addXml<Box2dContactListener>(crate, "<Box2dContactListener/>");
    build(crate);

    ContactEar body;
    body.listen("crate.onCollision");
    tickWithListeners();
    tickWithListeners();
    ASSERT_EQ(body.contacts.size(), 1u);
    EXPECT_FALSE(body.contacts.front()->IsTouching());
    body.take();

    listener->setActive(false);
    tickWithListeners();
    EXPECT_EQ(body.take(), 0u);
}

// Its events unregistered while the level runs (by another component): the
// listener reports to the events of the same names registered afresh.
TEST_F(ContactListenerTest, EventsUnregisteredWhileRunningAreSentUnderTheirNamesAgain)
{
    makeCrate({{0.2f, R"(name="top")"}, {0.5f, R"(name="base")"}}, "<Box2dContactListener/>");
    tickWithListeners();
    contactEvents()->unregisterEvent("crate.onCollision");
    contactEvents()->unregisterEvent("crate.base.onCollision");
    ContactEar body, base;
    body.listen("crate.onCollision");
    base.listen("crate.base.onCollision");
    tickWithListeners();
    tickWithListeners();
    EXPECT_EQ(body.take(), 2u);
    EXPECT_EQ(base.take(), 2u);
}

TEST_F(ContactListenerTest, ANodeWithoutABodyReportsNothing)
{
    LogCapture log;
    Node* bare = make("bare");
    auto* listener = addXml<Box2dContactListener>(bare, "<Box2dContactListener/>");
    build(bare);
    components()->updateComponents(UPDATE_4);
    EXPECT_TRUE(log.contains("Box2dContactListener on node bare: the node has no physics body")) << log.text();
    EXPECT_STREQ(listener->allFixturesSignal()->name, "bare.onCollision");
}

// ---- Soft collision ---------------------------------------------------------------------

// A static bush (4 x 2, top at y = 1) watched by soft collision, and a crate
// dropped onto it; gravity is on. Box2D's continuous collision sub-steps
// pre-solve their contacts once more: off here, so that a step counts once.
class SoftCollisionTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        world()->SetContinuousPhysics(false);
    }

    // The bush's box: its half size and further attributes of its fixture.
    SoftCollision* makeBush(const char* softXml, int32_t bodyType = b2_staticBody,
                            glm::vec2 halfSize = glm::vec2(2.0f, 1.0f), const std::string& fixtureAttributes = "")
    {
        bush = make("bush");
        addBody(bush, bodyType);
        bushFixture = addBox(bush, halfSize, fixtureAttributes);
        auto* soft = addXml<SoftCollision>(bush, softXml);
        build(bush);
        loaded(bush);
        return soft;
    }

    Node* dropCrate(glm::vec2 position = glm::vec2(0.0f, 1.45f))
    {
        Node* crate = make("crate");
        crate->setPosition(position);
        addBody(crate);
        addBox(crate, glm::vec2(0.5f, 0.5f));
        crate->getComponent<Box2dBody>()->setVelocity(glm::vec2(0.0f, -2.0f));
        return crate;
    }

    // Whether the contact between the two nodes' bodies was solved in the
    // last step (false when there is none or it was disabled).
    static bool hard(Node* a, Node* b)
    {
        b2Body* bodyA = a->getComponent<Box2dBody>()->body();
        b2Body* bodyB = b->getComponent<Box2dBody>()->body();
        for (b2ContactEdge* edge = bodyA->GetContactList(); edge; edge = edge->next) {
            if (edge->other == bodyB && edge->contact->IsTouching())
                return edge->contact->IsEnabled();
        }
        return false;
    }

    static bool touching(Node* a, Node* b)
    {
        b2Body* bodyB = b->getComponent<Box2dBody>()->body();
        for (b2ContactEdge* edge = a->getComponent<Box2dBody>()->body()->GetContactList(); edge; edge = edge->next) {
            if (edge->other == bodyB && edge->contact->IsTouching())
                return true;
        }
        return false;
    }

    Node* bush = nullptr;
    Box2dFixture* bushFixture = nullptr;
};

// The hard steps per number: 1 leaves the first step of the touch hard and
// lets the crate through from the second; 0 never softens; 3 three steps.
TEST_F(SoftCollisionTest, HardStepsThenPassingThroughUntilTheContactsEnd)
{
    struct Case {
        uint32_t hardSteps;
        int expectedHard; // of the first ten touching steps
    };
    const Case cases[] = {{1, 1}, {0, 10}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hardSteps);
        const std::string xml = "<SoftCollision numHardCollisions=\"" + std::to_string(c.hardSteps) + "\"/>";
        SoftCollision* soft = makeBush(xml.c_str());
        Node* crate = dropCrate();
        int hardSteps = 0;
        int touchingSteps = 0;
        for (int i = 0; i < 60 && touchingSteps < 10; ++i) {
            tick();
            if (touching(bush, crate)) {
                ++touchingSteps;
                hardSteps += hard(bush, crate) ? 1 : 0;
            }
        }
        EXPECT_EQ(touchingSteps, 10);
        EXPECT_EQ(hardSteps, c.expectedHard);
        const auto* stats = soft->stats(crate->getComponent<Box2dBody>()->handle);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->contacts, 1u);
        EXPECT_EQ(stats->preSolves, 10u);
        Singleton<NodeManager>::instance()->destroy(crate, true);
        Singleton<NodeManager>::instance()->destroy(bush, true);
        contactEvents()->clear();
    }
}

TEST_F(SoftCollisionTest, SeparatingAndTouchingAgainGivesTheHardStepsAgain)
{
    SoftCollision* soft = makeBush("<SoftCollision/>");
    Node* crate = dropCrate();
    tick();
    ASSERT_TRUE(touching(bush, crate));
    EXPECT_TRUE(hard(bush, crate));
    tick();
    EXPECT_FALSE(hard(bush, crate));

    crate->getComponent<Box2dBody>()->setPosition(glm::vec2(20.0f, 20.0f));
    tick();
    EXPECT_EQ(soft->tableSize(), 0u) << "the entry goes with the last contact";
    crate->getComponent<Box2dBody>()->setPosition(glm::vec2(0.0f, 1.45f));
    crate->getComponent<Box2dBody>()->setVelocity(glm::vec2(0.0f, -2.0f));
    tick();
    ASSERT_TRUE(touching(bush, crate));
    EXPECT_TRUE(hard(bush, crate));
    tick();
    EXPECT_FALSE(hard(bush, crate));
}

// A dynamic bush resting on static ground: soft only with the static flag.
TEST_F(SoftCollisionTest, StaticCollidersAreSoftenedOnlyWhenAsked)
{
    for (const bool withStatic : {false, true}) {
        SCOPED_TRACE(withStatic);
        Node* ground = make("ground");
        addBody(ground, b2_staticBody);
        addBox(ground, glm::vec2(10.0f, 1.0f));
        const std::string xml =
            std::string("<SoftCollision applyToStaticColliders=\"") + (withStatic ? "true" : "false") + "\"/>";
        makeBush(xml.c_str(), b2_dynamicBody, glm::vec2(0.5f));
        bush->getComponent<Box2dBody>()->setPosition(glm::vec2(0.0f, 1.45f));
        int hardSteps = 0;
        for (int i = 0; i < 100; ++i) {
            tick();
            hardSteps += hard(bush, ground) ? 1 : 0;
        }
        if (withStatic) {
            EXPECT_EQ(hardSteps, 1);
            EXPECT_LT(bush->getComponent<Box2dBody>()->position().y, 1.0f) << "sinks into the ground";
        } else {
            EXPECT_EQ(hardSteps, 100);
            EXPECT_GT(bush->getComponent<Box2dBody>()->position().y, 1.4f) << "rests on the ground";
        }
        Singleton<NodeManager>::instance()->destroy(bush, true);
        Singleton<NodeManager>::instance()->destroy(ground, true);
        contactEvents()->clear();
    }
}

// Its begin and end go to the fixture's own scope, where nobody counts them.
TEST_F(SoftCollisionTest, ANamedFixtureIsNotCounted)
{
    SoftCollision* soft = makeBush("<SoftCollision/>", b2_staticBody, glm::vec2(2.0f, 1.0f),
                                   R"(name="leaves")");
    Node* crate = dropCrate();
    for (int i = 0; i < 10; ++i) {
        tick();
        if (touching(bush, crate)) {
            EXPECT_TRUE(hard(bush, crate)) << "step " << i;
        }
    }
    EXPECT_EQ(soft->tableSize(), 0u);
}

TEST_F(SoftCollisionTest, ANodeWithoutABodySubscribesNeitherItselfNorItsChildren)
{
    LogCapture log;
    Node* hedge = make("hedge");
    Node* twig = make("twig", hedge);
    addBody(twig, b2_staticBody);
    addBox(twig, glm::vec2(1.0f, 1.0f));
    addXml<SoftCollision>(hedge, "<SoftCollision/>");
    build(hedge);
    loaded(hedge);
    EXPECT_TRUE(log.contains("SoftCollision on node hedge: the node has no physics body")) << log.text();
    EXPECT_FALSE(twig->getComponent<Box2dBody>()->usePreSolveEvent());
    EXPECT_FALSE(twig->getComponent<Box2dFixture>()->useBeginContactEvent());
}

TEST_F(SoftCollisionTest, ChildrenAreWatchedWithTheirParent)
{
    Node* hedge = make("hedge");
    addBody(hedge, b2_staticBody);
    addBox(hedge, glm::vec2(0.5f, 0.5f));
    Node* twig = make("twig", hedge);
    twig->setPosition(glm::vec2(0.0f, -30.0f));
    addBody(twig, b2_staticBody);
    addBox(twig, glm::vec2(2.0f, 1.0f));
    auto* soft = addXml<SoftCollision>(hedge, "<SoftCollision/>");
    build(hedge);
    loaded(hedge);
    EXPECT_TRUE(twig->getComponent<Box2dBody>()->usePreSolveEvent());
    Node* crate = dropCrate(glm::vec2(0.0f, -28.55f));
    tick();
    tick();
    EXPECT_TRUE(touching(twig, crate));
    EXPECT_FALSE(hard(twig, crate));
    EXPECT_EQ(soft->tableSize(), 1u);
}

// Freed while a crate lies in it: the end of that contact, which comes when
// the bodies go, reaches no handler.
TEST_F(SoftCollisionTest, AFreedComponentLeavesTheContactEvents)
{
    SoftCollision* soft = makeBush("<SoftCollision/>");
    dropCrate();
    tick();
    ASSERT_EQ(soft->tableSize(), 1u);
    bush->removeComponent(soft, true);
    EXPECT_EQ(contactEvents()->getEvent("bush", "onEndContact")->connectionCount(), 0u);
    EXPECT_EQ(contactEvents()->getEvent("bush", "onPreSolveCollision")->connectionCount(), 0u);
    Singleton<NodeManager>::instance()->destroy(bush, true);
    tick();
}

// ---- Move-to mover ----------------------------------------------------------------------

class MoveToTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics()->setGravity(glm::vec2(0.0f));
    }

    MoveTo* makeMover(int32_t bodyType, const char* xml = "<MoveTo/>")
    {
        box = make("box");
        box->setPosition(glm::vec2(3.0f, 4.0f));
        addBody(box, bodyType);
        addBox(box, glm::vec2(0.5f, 0.5f));
        auto* mover = addXml<MoveTo>(box, xml);
        build(box);
        return mover;
    }

    static void moverStage() { components()->updateComponents(UPDATE_2); }

    b2Body* body() const { return box->getComponent<Box2dBody>()->body(); }

    Node* box = nullptr;
};

TEST_F(MoveToTest, HoldsItsPlaceUntilATargetIsGiven)
{
    MoveTo* mover = makeMover(b2_dynamicBody, R"(<MoveTo target="50 50"/>)");
    EXPECT_EQ(mover->target(), glm::vec2(3.0f, 4.0f)) << "the node's position replaces the record's target";
    body()->SetAwake(false);
    moverStage();
    EXPECT_EQ(body()->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_FALSE(body()->IsAwake()) << "no speed, no wake";
}

TEST_F(MoveToTest, VelocityIsTheDistanceTimesTheFactorAndANewTargetRedirects)
{
    MoveTo* mover = makeMover(b2_dynamicBody);
    // Written as data-driven logic writes it.
    mover->getProperty("target")->setString(mover, "4 4");
    body()->SetAwake(false);
    moverStage();
    EXPECT_EQ(body()->GetLinearVelocity(), b2Vec2(10.0f, 0.0f));
    EXPECT_TRUE(body()->IsAwake());
    tick();
    EXPECT_GT(box->position().x, 3.0f);

    mover->setTarget(glm::vec2(box->position().x, 2.0f));
    moverStage();
    EXPECT_NEAR(body()->GetLinearVelocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(body()->GetLinearVelocity().y, -20.0f, 1e-4f);

    ASSERT_TRUE(mover->owner->setProperty("MoveTo", "forceFactor", 2.0f));
    moverStage();
    EXPECT_NEAR(body()->GetLinearVelocity().y, -4.0f, 1e-4f);
}

TEST_F(MoveToTest, AStaticBodyIsNeverMovedAndABodilessNodeIsInert)
{
    MoveTo* mover = makeMover(b2_staticBody);
    mover->setTarget(glm::vec2(10.0f, 10.0f));
    moverStage();
    tick();
    EXPECT_EQ(body()->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(box->position(), glm::vec2(3.0f, 4.0f));

    LogCapture log;
    Node* bare = make("bare");
    auto* lonely = addXml<MoveTo>(bare, "<MoveTo/>");
    build(bare);
    lonely->setTarget(glm::vec2(1.0f, 1.0f));
    moverStage();
    EXPECT_TRUE(log.contains("MoveTo on node bare: the node has no physics body")) << log.text();
}

// ---- Move-along-path mover --------------------------------------------------------------

// The square track (0, 0), (10, 0), (10, 10), (0, 10) on its own node, and a
// platform body (a circle of mass 1) placed by each test.
class MoveAlongPathTest : public PhysicsFixture {
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        physics()->setGravity(glm::vec2(0.0f));
        track = make("track");
        path = TestSupport::addFromXml<Path>(track, R"(<Path points="0 0, 10 0, 10 10, 0 10" autoCenter="false"/>)");
        build(track);
    }

    MoveAlongPath* makePlatform(glm::vec2 position, const char* xml)
    {
        platform = make("platform");
        platform->setPosition(position);
        addBody(platform);
        addCircle(platform, 0.5642f, false, R"(density="1")");
        auto* mover = addXml<MoveAlongPath>(platform, xml);
        build(platform);
        loaded(platform);
        return mover;
    }

    // The mover's stage, the step and the bodies' hand-over.
    static void moverTick()
    {
        components()->updateComponents(UPDATE_4);
        tick();
    }

    glm::vec2 velocity() const { return platform->getComponent<Box2dBody>()->velocity(); }

    Node* track = nullptr;
    Path* path = nullptr;
    Node* platform = nullptr;
};

// Speed 30 on a mass of 1 for one step of 1/300 s: 0.1 units per second.
TEST_F(MoveAlongPathTest, PushesTowardThePointItReachesAndMovesOnEitherWay)
{
    struct Case {
        glm::vec2 start;
        const char* xml;
        uint32_t first; // the point nearest the start
        uint32_t next;  // after the tick
        glm::vec2 velocity;
    };
    const Case cases[] = {
        // Within 0.5 of the last point: on to the first, pushed toward the last.
        {{0.5f, 10.0f}, R"(<MoveAlongPath pathNodeName="track" speed="30"/>)", 3, 0, {-0.1f, 0.0f}},
        {{0.5f, 0.0f}, R"(<MoveAlongPath pathNodeName="track" speed="30" clockwise="false"/>)", 0, 3, {-0.1f, 0.0f}},
        // Far from its point: no change of point.
        {{5.0f, 1.0f}, R"(<MoveAlongPath pathNodeName="track" speed="30"/>)", 0, 0, {-0.0981f, -0.0196f}},
        // On the point itself: neither push nor change.
        {{10.0f, 0.0f}, R"(<MoveAlongPath pathNodeName="track" speed="30"/>)", 1, 1, {0.0f, 0.0f}},
        // No push, but the point still changes.
        {{10.5f, 0.0f}, R"(<MoveAlongPath pathNodeName="track" speed="0"/>)", 1, 2, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xml) + " from " + std::to_string(c.start.x) + ", " + std::to_string(c.start.y));
        MoveAlongPath* mover = makePlatform(c.start, c.xml);
        ASSERT_TRUE(mover->following());
        EXPECT_EQ(mover->currentIndex(), c.first);
        EXPECT_NEAR(platform->getComponent<Box2dBody>()->modelMass(), 1.0f, 1e-3f);
        moverTick();
        EXPECT_EQ(mover->currentIndex(), c.next);
        EXPECT_NEAR(velocity().x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(velocity().y, c.velocity.y, 1e-3f);
        Singleton<NodeManager>::instance()->destroy(platform, true);
    }
}

TEST_F(MoveAlongPathTest, TravelsTheWholeLoop)
{
    // Half a unit from the first point: standing on it exactly would never start.
    MoveAlongPath* mover = makePlatform(glm::vec2(0.0f, 0.5f), R"(<MoveAlongPath pathNodeName="track" speed="20"/>)");
    platform->getComponent<Box2dBody>()->setSavedLinearDamping(3.0f);
    std::vector<uint32_t> visited{mover->currentIndex()};
    for (int i = 0; i < 3000 && visited.size() < 6; ++i) {
        moverTick();
        if (mover->currentIndex() != visited.back())
            visited.push_back(mover->currentIndex());
    }
    EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2, 3, 0, 1}));
}

TEST_F(MoveAlongPathTest, WithoutAPathWithPointsOrABodyItStaysInert)
{
    struct Case {
        const char* xml;
        const char* log;
    };
    make("pathless");
    // The track loses its points before the movers look for it.
    Node* bare = make("bare");
    TestSupport::addFromXml<Path>(bare, R"(<Path points="0 0, 1 0, 1 1"/>)");
    Path* empty = bare->getComponent<Path>();
    while (empty->pointCount() > 0)
        empty->removePoint(0);
    const Case cases[] = {
        {"<MoveAlongPath/>", nullptr},
        {R"(<MoveAlongPath pathNodeName="nowhere"/>)", "no node \"nowhere\" to follow"},
        {R"(<MoveAlongPath pathNodeName="pathless"/>)", "node \"pathless\" has no path"},
        {R"(<MoveAlongPath pathNodeName="bare"/>)", "the path of node \"bare\" has no points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        LogCapture log;
        MoveAlongPath* mover = makePlatform(glm::vec2(3.0f, 3.0f), c.xml);
        EXPECT_FALSE(mover->following());
        if (c.log) {
            EXPECT_TRUE(log.contains(c.log)) << log.text();
        }
        moverTick();
        EXPECT_EQ(velocity(), glm::vec2(0.0f)) << "no push, and no NaN";
        Singleton<NodeManager>::instance()->destroy(platform, true);
    }

    LogCapture log;
    Node* lonely = make("lonely");
    auto* mover = addXml<MoveAlongPath>(lonely, R"(<MoveAlongPath pathNodeName="track"/>)");
    build(lonely);
    loaded(lonely);
    EXPECT_FALSE(mover->following());
    EXPECT_TRUE(log.contains("MoveAlongPath on node lonely: the node has no physics body")) << log.text();
    moverTick();
}

} // namespace

// The physics world manager: the collision name tables, contact routing over
// real fixtures, the debug view through a recording target, the configuration
// bindings and the work a locked world refuses.
#include "components/box2d/Box2dDebugRenderer.h"
#include "components/box2d/PhysicsFixture.h"

#include "core/NodeManager.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "support/LogCapture.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VRN;

namespace {

class PhysicsWorld : public PhysicsFixture {};

// ---- Collision names --------------------------------------------------------------------

TEST_F(PhysicsWorld, CategoryNamesAndNumbersBecomeBits)
{
    // Category values count from 1 to 16, and value n gives bit 1 << (n - 1). So environment 3
    // gives 0x0004 and top 16 gives 0x8000. The zero, beyond (17) and wrapped (99) entries stay in
    // the table as names but get no bit.
    configure(R"(<config><collisionCategories>
        <environment value="3"/><top value="16"/><zero value="0"/><beyond value="17"/>
        <a value="1"/><b value="2"/><wrapped value="99"/>
    </collisionCategories></config>)");
    // The capture has to be live before loadConfiguration runs, because the range complaints are
    // logged while the table is read. The check at top proves that the upper end, 16, is accepted
    // without a message.
    LogCapture log;
    physics()->loadConfiguration();
    EXPECT_TRUE(log.contains("Configuration \"collisionCategories\": \"wrapped\" 99 is not a category from 1 to 16; "
                             "the name gives no bit"))
        << log.text();
    EXPECT_TRUE(log.contains("\"beyond\" 17 is not a category")) << log.text();
    EXPECT_FALSE(log.contains("\"top\"")) << log.text();
    // The buffer holds 8 chars, so "missing" (7 letters and the terminator) fits exactly.
    // unknownCollisionCategory copies into it the first name that the configuration lacks, and
    // returns null when every name is known.
    char name[8];
    EXPECT_STREQ(physics()->unknownCollisionCategory(" a  missing b", name, sizeof name), "missing");
    EXPECT_STREQ(physics()->unknownCollisionCategory("a wrapped", name, sizeof name), nullptr)
        << "a name the configuration gives, even without a bit";
    EXPECT_STREQ(physics()->unknownCollisionCategory("a b", name, sizeof name), nullptr);
    struct Case {
        const char* names;
        uint16_t bits;
    };
    // Names are split at blanks, and each unknown word adds nothing. A tab around a word is
    // dropped ("\ta\t b" gives 0x0003), but a tab between two letters joins them into one unknown
    // word ("a\tb" gives 0). Blank text gives 0.
    const Case cases[] = {
        {"environment", 0x0004}, {"top", 0x8000}, {"zero", 0}, {"beyond", 0},  {"a b", 0x0003},
        {"a missing", 0x0001},   {"a  b", 0x0003}, {" b ", 0x0002}, {"", 0},   {"nothing", 0},
        {"\ta\t b", 0x0003},   {"a\tb", 0},      {"b ", 0x0002},   {"wrapped", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(physics()->collisionCategory(c.names), c.bits) << '"' << c.names << '"';
    EXPECT_EQ(physics()->collisionCategoryBySymbol(FixedSymbolize("environment")), 0x0004);

    // Bits back to names, in the table's (symbol address) order.
    const char* a = FixedSymbolize("a");
    const char* b = FixedSymbolize("b");
    // The reverse lookup joins names in the order of their interned symbol pointers, not in the
    // order of the file. The expected text is built by comparing the same two pointers.
    const std::string both = a < b ? "a b" : "b a";
    ASSERT_NE(physics()->collisionCategory(uint16_t(0x0003)), nullptr);
    EXPECT_EQ(std::string(physics()->collisionCategory(uint16_t(0x0003))), both);
    // Comparing pointers, not text, checks that the joined names come back as the one interned
    // symbol that Symbolize gives for the same string.
    EXPECT_EQ(physics()->collisionCategory(uint16_t(0x0003)), Symbolize(both.c_str())) << "one interned symbol";
    EXPECT_EQ(physics()->collisionCategory(uint16_t(0)), nullptr);
    // 0x0100 is bit 9, and no entry above has value 9, so the lookup finds no name and gives null
    // rather than an empty string.
    EXPECT_EQ(physics()->collisionCategory(uint16_t(0x0100)), nullptr) << "no category has that bit";

    // Level unload empties the table; the next level reads its own.
    physics()->clearCollisionNames();
    // After clearCollisionNames the forward lookup falls back to 0, the same result as for a name
    // that was never configured.
    EXPECT_EQ(physics()->collisionCategory("environment"), 0);
}

TEST_F(PhysicsWorld, TheNamesOfManyLongCategoriesAreNotCut)
{
    // The names are long so that the joined list of all 16 comes to hundreds of characters. A
    // fixed buffer of modest size would cut it short.
    std::string xml = "<config><collisionCategories>";
    std::string expectedLength;
    size_t total = 0;
    for (int i = 1; i <= 16; ++i) {
        // "category" (8) plus the index (1 or 2 digits) plus 40 x's gives 49 characters for 1 to 9
        // and 50 for 10 to 16.
        const std::string name = "category" + std::to_string(i) + std::string(40, 'x');
        xml += "<" + name + " value=\"" + std::to_string(i) + "\"/>";
        // Each name is counted with one separator, so total - 1 is the text with 15 blanks: 9 × 49
        // + 7 × 50 + 15 = 806.
        total += name.size() + 1;
    }
    xml += "</collisionCategories></config>";
    configure(xml.c_str());
    physics()->loadConfiguration();
    const char* names = physics()->collisionCategory(uint16_t(0xFFFF));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(std::string(names).size(), total - 1) << "16 names of 49 or 50 characters and 15 blanks";
    // Feeding the joined text back through the forward lookup must set all 16 bits, so no name was
    // dropped or merged.
    EXPECT_EQ(physics()->collisionCategory(names), 0xFFFF) << "the text names every category again";
}

TEST_F(PhysicsWorld, GroupsByNameAndNumber)
{
    configure(R"(<config><collisionGroups>
        <birds value="-1"/><rocks value="4"/><stones value="4"/>
    </collisionGroups></config>)");
    physics()->loadConfiguration();
    // -1 is kept as the 16-bit pattern 0xFFFF. Casting back to int16_t restores the signed group
    // index that Box2D compares.
    EXPECT_EQ(physics()->collisionGroup("birds"), 0xFFFF);
    EXPECT_EQ(static_cast<int16_t>(physics()->collisionGroup("birds")), -1);
    EXPECT_EQ(physics()->collisionGroup("rocks"), 4);
    EXPECT_EQ(physics()->collisionGroup("unknown"), 0);
    EXPECT_EQ(physics()->collisionGroup(uint16_t(0xFFFF)), FixedSymbolize("birds"));
    const char* rocks = FixedSymbolize("rocks");
    const char* stones = FixedSymbolize("stones");
    // rocks and stones share group 4. The reverse lookup returns whichever symbol sorts first by
    // pointer, so the expectation makes the same comparison.
    EXPECT_EQ(physics()->collisionGroup(uint16_t(4)), rocks < stones ? rocks : stones) << "first in table order";
    EXPECT_EQ(physics()->collisionGroup(uint16_t(7)), nullptr);
}

TEST_F(PhysicsWorld, MembersOfANegativeGroupNeverCollide)
{
    configure(R"(<config><collisionGroups><flock value="-1"/></collisionGroups></config>)");
    physics()->loadConfiguration();
    Node* a = make("a");
    Node* b = make("b");
    Node* c = make("c");
    // a, b and c stand at 0, 0.5 and -0.8 on the x axis, so c overlaps only its nearer neighbour
    // a, while a and b overlap each other.
    b->setPosition(glm::vec2(0.5f, 0.0f));
    c->setPosition(glm::vec2(-0.8f, 0.0f));
    for (Node* node : {a, b, c}) {
        addXml<Box2dBody>(node, R"(<Box2dBody bodyType="dynamic" gravityScale="0"/>)");
        addOutline(node, UnitCircle);
        // c is built without a group, so its filter index stays 0. Box2D lets a contact through
        // unless both fixtures share the same negative index.
        addXml<Box2dFixture>(node, node == c ? R"(<Box2dFixture shapeType="circle"/>)"
                                             : R"(<Box2dFixture shapeType="circle" collisionGroup="flock"/>)");
        build(node);
    }
    tick();
    int touchingFlock = 0;
    int touchingOthers = 0;
    // The count covers touching contacts only. The a–b pair, both in group -1, must produce none,
    // and c must touch exactly one flock member.
    for (b2Contact* contact = world()->GetContactList(); contact; contact = contact->GetNext()) {
        const bool flock = contact->GetFixtureA()->GetFilterData().groupIndex == -1
                           && contact->GetFixtureB()->GetFilterData().groupIndex == -1;
        if (contact->IsTouching())
            ++(flock ? touchingFlock : touchingOthers);
    }
    EXPECT_EQ(touchingFlock, 0);
    EXPECT_EQ(touchingOthers, 1) << "the bird in no group still touches the flock";
}

// ---- Contact routing --------------------------------------------------------------------

// Records what each listener heard, in order, with a copy of the record.
struct Heard {
    // A label of the form "node.event", used by who() to pick records by their suffix.
    std::string who;
    // A copy taken inside the handler, so its pointers can be compared after the step. The contact
    // they point at may be gone by then.
    ContactInfo info;
};

// Its hear is connected as a method callback, so each instance must stay at one address while it
// is connected.
struct Listener {
    std::string name;
    std::vector<Heard>* log = nullptr;
    // When set, the handler disables the contact it was told of. In pre-solve this stops Box2D
    // from solving that contact for the current step.
    bool disable = false;
    void hear(void* data)
    {
        auto* info = static_cast<ContactInfo*>(data);
        log->push_back({name, *info});
        if (disable)
            info->contact->SetEnabled(false);
    }
};

class ContactRouting : public PhysicsWorld {
protected:
    // Two overlapping dynamic circles without gravity, with their events on.
    void makePair(const char* fixtureXml, const char* bodyXml)
    {
        left = make("left");
        right = make("right");
        right->setPosition(glm::vec2(0.8f, 0.0f));
        for (Node* node : {left, right}) {
            Box2dBody* body = addXml<Box2dBody>(node, bodyXml);
            addOutline(node, UnitCircle);
            Box2dFixture* fixture = addXml<Box2dFixture>(node, fixtureXml);
            build(node);
            (node == left ? leftBody : rightBody) = body;
            (node == left ? leftFixture : rightFixture) = fixture;
        }
    }

    // Each listener lives in a unique_ptr, so growing the vector does not move the object whose
    // address the event holds. All listeners append to the shared heard log in call order.
    void listen(const char* node, const char* event, bool disable = false)
    {
        // getEvent is called with the node path and the event name, the same pair the components
        // send under.
        listeners.push_back(std::make_unique<Listener>(Listener{std::string(node) + "." + event, &heard, disable}));
        Singleton<EventManager>::instance()->getEvent(node, event)->connectMethod<Listener, &Listener::hear>(
            listeners.back().get());
    }

    // The suffix match lets "Collision" pick both the pre-solve and the post-solve records. The
    // order in which they were heard is kept.
    std::vector<std::string> who(const char* event) const
    {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            if (h.who.ends_with(event))
                out.push_back(h.who);
        return out;
    }

    // Which node Box2D put on side A of the one contact.
    std::string sideA() const
    {
        // Only the head of the contact list is read, so this is meaningful only while the pair has
        // exactly one contact. The body's user data holds the Box2dBody pointer.
        b2Contact* contact = world()->GetContactList();
        return reinterpret_cast<Box2dBody*>(contact->GetFixtureA()->GetBody()->GetUserData().pointer)
            ->owner->pathName();
    }

    Node* left = nullptr;
    Node* right = nullptr;
    Box2dBody* leftBody = nullptr;
    Box2dBody* rightBody = nullptr;
    Box2dFixture* leftFixture = nullptr;
    Box2dFixture* rightFixture = nullptr;
    std::vector<Heard> heard;
    std::vector<std::unique_ptr<Listener>> listeners;
};

TEST_F(ContactRouting, SideAHearsFirstAndEachSideHearsOfTheOther)
{
    // The fixture turns on begin and end events and the body turns on the two solve events, so one
    // step can raise all four kinds on both nodes.
    makePair(R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true" useEndContactEvent="true"/>)",
             R"(<Box2dBody gravityScale="0" usePreSolveEvent="true" usePostSolveEvent="true"/>)");
    for (const char* node : {"left", "right"})
        for (const char* event : {"onBeginContact", "onEndContact", "onPreSolveCollision", "onPostSolveCollision"})
            listen(node, event);
    tick();
    // Which side Box2D names A depends on its own ordering, so the expectations are built from the
    // contact found at run time.
    ASSERT_NE(world()->GetContactList(), nullptr);
    const std::string a = sideA();
    const std::string b = a == "left" ? "right" : "left";
    EXPECT_EQ(who("onBeginContact"), (std::vector<std::string>{a + ".onBeginContact", b + ".onBeginContact"}));
    EXPECT_EQ(who("onPreSolveCollision"),
              (std::vector<std::string>{a + ".onPreSolveCollision", b + ".onPreSolveCollision"}));
    const std::vector<std::string> post = who("onPostSolveCollision");
    // Only the first post-solve record is fixed to side A. The test asserts no more than that both
    // sides heard it once.
    ASSERT_EQ(post.size(), 2u);
    EXPECT_EQ(post[0], a + ".onPostSolveCollision");

    // Each side is told of the other one's body and fixture. Only post-solve carries an impulse,
    // and the others leave it null.
    for (const Heard& h : heard) {
        const bool heardByLeft = h.who.starts_with("left.");
        EXPECT_EQ(h.info.otherBody, heardByLeft ? rightBody : leftBody) << h.who;
        EXPECT_EQ(h.info.otherFixture, heardByLeft ? rightFixture : leftFixture) << h.who;
        EXPECT_NE(h.info.contact, nullptr);
        EXPECT_EQ(h.info.impulse != nullptr, h.who.ends_with("onPostSolveCollision")) << h.who;
    }

    // Pushed apart, they stop touching: both sides hear the end.
    heard.clear();
    // Moving the body 5 units away leaves no overlap, so the next step ends the contact and both
    // end listeners fire.
    rightBody->setPosition(glm::vec2(5.0f, 0.0f));
    tick();
    EXPECT_EQ(who("onEndContact").size(), 2u);
}

// The world a level leaves empty starts afresh in place: the same world with
// its gravity, settings and listeners. One still holding a body is kept as
// it is.
TEST_F(ContactRouting, AWorldRenewedWhenEmptyKeepsItsSettingsAndListeners)
{
    b2World* before = world();
    // The gravity and the continuous-physics switch are set before the renewal so the test can
    // check that both survive it.
    physics()->setGravity(glm::vec2(0.0f, -3.0f));
    world()->SetContinuousPhysics(false);
    Node* lone = make("lone");
    addBody(lone);
    // renewEmptyWorld refuses and returns false while any body remains, and that body stays in the
    // world.
    EXPECT_FALSE(physics()->renewEmptyWorld()) << "a body is still there";
    EXPECT_EQ(world()->GetBodyCount(), 1);
    // Once the last body is destroyed, the renewal succeeds and hands back the same b2World
    // pointer, not a new allocation.
    Singleton<NodeManager>::instance()->destroy(lone, true);

    ASSERT_TRUE(physics()->renewEmptyWorld());
    EXPECT_EQ(world(), before);
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -3.0f));
    EXPECT_FALSE(world()->GetContinuousPhysics());
    physics()->setGravity(glm::vec2(0.0f));

    // The pair is built after the renewal. Both begin and post-solve events reach the listeners,
    // which shows that contact routing is still wired into the renewed world.
    makePair(R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true"/>)",
             R"(<Box2dBody gravityScale="0" usePostSolveEvent="true"/>)");
    for (const char* node : {"left", "right"})
        for (const char* event : {"onBeginContact", "onPostSolveCollision"})
            listen(node, event);
    tick();
    EXPECT_EQ(who("onBeginContact").size(), 2u);
    EXPECT_EQ(who("onPostSolveCollision").size(), 2u);
}

TEST_F(ContactRouting, APreSolveListenerOfSideADisablingTheContactSilencesTheRest)
{
    makePair(R"(<Box2dFixture shapeType="circle"/>)",
             R"(<Box2dBody gravityScale="0" usePreSolveEvent="true" usePostSolveEvent="true"/>)");
    // The listeners connect after this step, so nothing from the first contact step is recorded.
    // That step also fixes which node is A.
    tick(); // the contact exists from now on; see which side is A
    ASSERT_NE(world()->GetContactList(), nullptr);
    const std::string a = sideA();
    const std::string b = a == "left" ? "right" : "left";
    // Only side A's pre-solve listener disables the contact. Side A is told first, so B's
    // pre-solve and both post-solves must then stay silent.
    listen(a.c_str(), "onPreSolveCollision", true);
    listen(b.c_str(), "onPreSolveCollision");
    listen(a.c_str(), "onPostSolveCollision");
    listen(b.c_str(), "onPostSolveCollision");
    tick();
    EXPECT_EQ(who("Collision"), (std::vector<std::string>{a + ".onPreSolveCollision"}));
}

// Post-solve handlers run once the step is over, on a copy of the contact's
// impulse: a handler may destroy joints and bodies, and a record whose body
// an earlier handler took is dropped.
struct SolveProbe {
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Set if the world reported itself locked in any call, meaning the handler ran while Box2D was
    // still stepping.
    bool lockedSeen = false;
    float impulse = 0.0f;
    VRN::Node* destroy = nullptr;
    void hear(void* data)
    {
        auto* info = static_cast<ContactInfo*>(data);
        log->push_back(name);
        lockedSeen = lockedSeen || Singleton<Box2dManager>::instance()->world()->IsLocked();
        // The normal impulses are summed over the manifold's point count, so the total is only
        // positive once the bodies actually pushed on each other.
        if (info->impulse)
            for (int32 i = 0; i < info->impulse->count; ++i)
                impulse += info->impulse->normalImpulses[i];
        // Destroys the chosen node once, then forgets it, so later calls in the same or later
        // steps do nothing more.
        if (destroy) {
            Singleton<NodeManager>::instance()->destroy(destroy, true);
            destroy = nullptr;
        }
    }
};

TEST_F(ContactRouting, PostSolveEventsAreRaisedAfterTheStepAndSurviveAHandlerThatDestroysTheOtherBody)
{
    makePair(R"(<Box2dFixture shapeType="circle"/>)", R"(<Box2dBody gravityScale="0" usePostSolveEvent="true"/>)");
    std::vector<std::string> log;
    SolveProbe onLeft{&log, "left"};
    SolveProbe onRight{&log, "right"};
    EventManager* events = Singleton<EventManager>::instance();
    events->getEvent("left", "onPostSolveCollision")->connectMethod<SolveProbe, &SolveProbe::hear>(&onLeft);
    events->getEvent("right", "onPostSolveCollision")->connectMethod<SolveProbe, &SolveProbe::hear>(&onRight);
    // With no gravity, the right body is driven into the left one at 5 units per second, so the
    // steps that follow solve a real collision with a nonzero impulse.
    rightBody->setVelocity(glm::vec2(-5.0f, 0.0f));
    for (int i = 0; i < 5; ++i)
        tick();
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(onLeft.lockedSeen || onRight.lockedSeen) << "raised inside the world step";
    EXPECT_GT(onLeft.impulse + onRight.impulse, 0.0f) << "the impulse is readable after the step";

    // The first side heard destroys the other side's node: its record goes.
    log.clear();
    // The next step, the side A handler destroys the other node. That side's queued post-solve
    // record must then be skipped rather than sent for a body that no longer exists.
    const std::string a = sideA();
    (a == "left" ? onLeft : onRight).destroy = a == "left" ? right : left;
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{a})) << "the destroyed side hears nothing more";
    // With the other body gone there is no contact left, so a further step adds nothing to the
    // log.
    tick();
    EXPECT_EQ(log.size(), 1u);
}

// While no body sends a solve event the solve callbacks return at once; a
// body that starts sending one (or is built sending one) is heard from its
// next step, and one that stops is silent.
TEST_F(ContactRouting, SolveEventsSwitchedOnAfterStepsWithoutAnyAreHeard)
{
    // No solve event is on at first, so two steps with touching circles must reach neither
    // listener.
    makePair(R"(<Box2dFixture shapeType="circle"/>)", R"(<Box2dBody gravityScale="0"/>)");
    listen("left", "onPreSolveCollision");
    listen("left", "onPostSolveCollision");
    tick();
    tick();
    ASSERT_TRUE(world()->GetContactList()->IsTouching());
    EXPECT_TRUE(who("Collision").empty());

    // Switching pre-solve on after quiet steps must take effect on the very next step, even though
    // the callbacks had been returning at once.
    leftBody->setUsePreSolveEvent(true);
    tick();
    EXPECT_EQ(who("Collision"), (std::vector<std::string>{"left.onPreSolveCollision"}));

    heard.clear();
    // Swapping one flag for the other in the same gap between steps must move the heard event from
    // pre-solve to post-solve in one step.
    leftBody->setUsePreSolveEvent(false);
    leftBody->setUsePostSolveEvent(true);
    tick();
    EXPECT_EQ(who("Collision"), (std::vector<std::string>{"left.onPostSolveCollision"}));

    heard.clear();
    leftBody->setUsePostSolveEvent(false);
    tick();
    tick();
    EXPECT_TRUE(who("Collision").empty());

    // A third body built sending, against the left one.
    Node* third = make("third");
    // The third body sits at -0.8, overlapping the left one at 0. It is built with pre-solve
    // already on, and its own listener must hear it.
    third->setPosition(glm::vec2(-0.8f, 0.0f));
    addXml<Box2dBody>(third, R"(<Box2dBody gravityScale="0" usePreSolveEvent="true"/>)");
    addOutline(third, UnitCircle);
    addXml<Box2dFixture>(third, R"(<Box2dFixture shapeType="circle"/>)");
    listen("third", "onPreSolveCollision");
    build(third);
    tick();
    tick();
    EXPECT_FALSE(who("third.onPreSolveCollision").empty());
}

TEST_F(ContactRouting, ASolveEventSwitchedOnByABeginListenerIsHeardInTheSameStep)
{
    makePair(R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true"/>)", R"(<Box2dBody gravityScale="0"/>)");
    // The first step runs with solve events off, then the bodies are moved apart and a step clears
    // every contact, so the next contact is a fresh begin.
    tick(); // steps without any solve event first
    for (Node* node : {left, right})
        node->getComponent<Box2dBody>()->setPosition(glm::vec2(node == left ? -5.0f : 5.0f, 0.0f));
    tick();
    ASSERT_EQ(world()->GetContactCount(), 0);
    // Local handler that turns on the left body's pre-solve from inside its own begin-contact
    // event.
    struct SwitchOn {
        Box2dBody* body;
        void hear(void*) { body->setUsePreSolveEvent(true); }
    } switchOn{leftBody};
    Singleton<EventManager>::instance()->getEvent("left", "onBeginContact")->connectMethod<SwitchOn, &SwitchOn::hear>(
        &switchOn);
    listen("left", "onPreSolveCollision");
    leftBody->setPosition(glm::vec2(0.0f, 0.0f));
    rightBody->setPosition(glm::vec2(0.8f, 0.0f));
    // Box2D raises begin while updating contacts, before it solves them. The flag set there must
    // therefore take effect for the pre-solve of that same step.
    tick(); // finds the contact: begin, then the solve of the same step
    EXPECT_EQ(who("Collision"), (std::vector<std::string>{"left.onPreSolveCollision"}));
}

// A body loaded from data below a named parent sends under its final path,
// also when the parent's element comes before its name is applied, plain or
// from a template.
TEST_F(ContactRouting, ABodyBelowANamedParentLoadedFromDataSendsUnderItsPath)
{
    // A template named "box" is registered so that the second pass can load both nodes through
    // ref="box".
    Singleton<TemplateManager>::instance()->clear();
    TiXmlDocument templates;
    templates.Parse(R"(<node templateName="box"/>)");
    Singleton<TemplateManager>::instance()->parseScene(templates.RootElement(), "level");
    // The same scene is loaded twice, once plain and once through the template. This checks that
    // the lid's events are sent under "crate.lid" both ways.
    for (const char* ref : {"", R"( ref="box")"}) {
        SCOPED_TRACE(*ref ? "template" : "plain");
        // The lid stands at 0.8, overlapping the crate at the origin, and is the only body with
        // pre-solve on.
        const std::string child = std::string("<node name=\"lid\" position=\"0.8 0\"") + ref + ">"
                                  + R"(<Box2dBody gravityScale="0" usePreSolveEvent="true"/>
            <Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/><Box2dFixture shapeType="circle"/></node>)";
        const std::string xml = std::string("<node name=\"crate\"") + ref + ">"
                                + R"(<Box2dBody gravityScale="0"/><Path points="0.5 0, 0 0.5, -0.5 0, 0 -0.5"/>
            <Box2dFixture shapeType="circle"/>)" + child + "</node>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        ASSERT_NE(document.RootElement(), nullptr);
        heard.clear();
        // The listener is connected before the scene is created, so the name the body resolves at
        // build time must already be the final path.
        listen("crate.lid", "onPreSolveCollision");
        Node* crate = Singleton<NodeManager>::instance()->createFromXml(document.RootElement(), "level");
        ASSERT_NE(crate, nullptr);
        tick();
        tick();
        EXPECT_FALSE(who("crate.lid.onPreSolveCollision").empty());
        // Teardown inside the loop: the crate is destroyed, update runs, and the listeners and
        // events are cleared, so the next pass starts with no bodies and no connected handlers.
        Singleton<NodeManager>::instance()->destroy(crate, false);
        Singleton<NodeManager>::instance()->update();
        listeners.clear();
        Singleton<EventManager>::instance()->clear();
    }
}

TEST_F(ContactRouting, ASensorReachesBeginAndEndOnly)
{
    // Both fixtures are sensors. Box2D never solves sensor contacts, so the solve events stay
    // silent even though both bodies ask for them.
    makePair(R"(<Box2dFixture shapeType="circle" sensor="true" useBeginContactEvent="true" useEndContactEvent="true"/>)",
             R"(<Box2dBody gravityScale="0" usePreSolveEvent="true" usePostSolveEvent="true"/>)");
    for (const char* node : {"left", "right"})
        for (const char* event : {"onBeginContact", "onEndContact", "onPreSolveCollision", "onPostSolveCollision"})
            listen(node, event);
    tick();
    tick();
    rightBody->setPosition(glm::vec2(5.0f, 0.0f));
    tick();
    EXPECT_EQ(who("onBeginContact").size(), 2u);
    EXPECT_EQ(who("onEndContact").size(), 2u);
    EXPECT_TRUE(who("Collision").empty());
}

TEST_F(ContactRouting, DestroyingATouchingBodyEndsTheContactOnBothSides)
{
    makePair(R"(<Box2dFixture shapeType="circle" useEndContactEvent="true"/>)", R"(<Box2dBody gravityScale="0"/>)");
    listen("left", "onEndContact");
    listen("right", "onEndContact");
    tick();
    ASSERT_TRUE(world()->GetContactList()->IsTouching());
    // Removing the body component destroys the Box2D body at once, without a step. The end events
    // and the fixture component's reset must both happen inside this call.
    right->removeComponent(rightBody, true);
    EXPECT_EQ(world()->GetBodyCount(), 1);
    EXPECT_EQ(who("onEndContact").size(), 2u);
    EXPECT_EQ(rightFixture->fixture(), nullptr) << "the fixture component forgot the destroyed fixture";
}

// The components send by resolved handle: an event unregistered while the
// level runs is found again, not sent through a destroyed signal.
TEST_F(ContactRouting, AnEventUnregisteredWhileTheLevelRunsIsFoundAgain)
{
    makePair(R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true" useEndContactEvent="true"/>)",
             R"(<Box2dBody gravityScale="0" usePreSolveEvent="true"/>)");
    tick();
    ASSERT_TRUE(world()->GetContactList()->IsTouching());
    EventManager* events = Singleton<EventManager>::instance();
    // The handles are dropped while the pair touches. right.onEndContact is not listened to again,
    // so the end of contact must reach only the left side's new listener.
    for (const char* event : {"left.onPreSolveCollision", "left.onEndContact", "right.onEndContact"})
        events->unregisterEvent(event);
    listen("left", "onPreSolveCollision");
    listen("left", "onEndContact");
    tick();
    EXPECT_EQ(who("onPreSolveCollision"), (std::vector<std::string>{"left.onPreSolveCollision"}));
    rightBody->setPosition(glm::vec2(5.0f, 0.0f));
    tick();
    EXPECT_EQ(who("onEndContact"), (std::vector<std::string>{"left.onEndContact"}));
}

TEST_F(ContactRouting, NamedFixturesRaiseInTheirOwnScope)
{
    // The fixture carries its own name, so its begin event is sent under "left.feet". The plain
    // "left" listener must hear nothing.
    makePair(R"(<Box2dFixture name="feet" shapeType="circle" useBeginContactEvent="true"/>)",
             R"(<Box2dBody gravityScale="0"/>)");
    listen("left", "onBeginContact");
    listen("left.feet", "onBeginContact");
    tick();
    EXPECT_EQ(who("onBeginContact"), (std::vector<std::string>{"left.feet.onBeginContact"}));
}

// ---- Debug view -------------------------------------------------------------------------

struct Drawn {
    std::string kind;
    std::vector<glm::vec2> points;
    glm::vec4 colour;
    bool closed = false;
    bool filled = false;
};

class RecordingPrimitives : public DebugPrimitives {
public:
    void drawPath(const glm::vec2* points, uint32_t count, const glm::vec4& colour, bool closed,
                  bool filled) override
    {
        // The recorder keeps every point, the colour and both flags, so each test can check the
        // order and alpha of the calls.
        drawn.push_back({"path", std::vector<glm::vec2>(points, points + count), colour, closed, filled});
    }
    void drawCircle(const glm::vec2& centre, float, const glm::vec4& colour, bool filled) override
    {
        // Only the centre is kept and the radius is dropped. The tests check circles by their
        // alpha and fill flag alone.
        drawn.push_back({"circle", {centre}, colour, true, filled});
    }
    void drawLine(const glm::vec2& a, const glm::vec2& b, const glm::vec4& colour) override
    {
        drawn.push_back({"line", {a, b}, colour, false, false});
    }
    std::vector<Drawn> drawn;
};

TEST(Box2dDebugRenderer, OutlinesOpaqueThenFillsAtATenthAndTheTransformsAxes)
{
    RecordingPrimitives target;
    Box2dDebugRenderer renderer(&target);
    const b2Vec2 square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const b2Color colour(0.5f, 0.25f, 1.0f);
    // A solid polygon gives an opaque closed outline first, then a fill with the same RGB at alpha
    // 0.1.
    renderer.DrawSolidPolygon(square, 4, colour);
    ASSERT_EQ(target.drawn.size(), 2u);
    EXPECT_EQ(target.drawn[0].colour, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_TRUE(target.drawn[0].closed);
    EXPECT_FALSE(target.drawn[0].filled);
    EXPECT_EQ(target.drawn[1].colour, glm::vec4(0.5f, 0.25f, 1.0f, 0.1f));
    EXPECT_TRUE(target.drawn[1].filled);
    EXPECT_EQ(target.drawn[1].points, (std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));

    target.drawn.clear();
    // A solid circle is drawn in the other order: fill at 0.1, then an opaque outline, then a line
    // along the axis scaled by the radius. From (2,3) with radius 2 and axis (0,1), the line ends
    // at (2,3) + 2 × (0,1) = (2,5).
    renderer.DrawSolidCircle(b2Vec2(2, 3), 2.0f, b2Vec2(0, 1), colour);
    ASSERT_EQ(target.drawn.size(), 3u);
    EXPECT_TRUE(target.drawn[0].filled);
    EXPECT_EQ(target.drawn[0].colour.a, 0.1f);
    EXPECT_FALSE(target.drawn[1].filled);
    EXPECT_EQ(target.drawn[1].colour.a, 1.0f);
    EXPECT_EQ(target.drawn[2].points, (std::vector<glm::vec2>{{2, 3}, {2, 5}})) << "centre to centre + r axis";

    target.drawn.clear();
    // A rotation of about a quarter turn at (1,1). The red x axis runs 1 unit to (1,1) + (0,1) =
    // (1,2), and the green y axis to (1,1) + (-1,0) = (0,1).
    b2Transform xf(b2Vec2(1, 1), b2Rot(1.5707964f));
    renderer.DrawTransform(xf);
    ASSERT_EQ(target.drawn.size(), 2u);
    EXPECT_EQ(target.drawn[0].colour, glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(target.drawn[0].points[1].x, 1.0f, 1e-6f);
    EXPECT_NEAR(target.drawn[0].points[1].y, 2.0f, 1e-6f) << "x axis turned a quarter";
    EXPECT_EQ(target.drawn[1].colour, glm::vec4(0, 1, 0, 1));
    EXPECT_NEAR(target.drawn[1].points[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(target.drawn[1].points[1].y, 1.0f, 1e-6f);

    target.drawn.clear();
    // The plain forms, segment, polygon and circle, each give one opaque unfilled primitive.
    renderer.DrawSegment(b2Vec2(0, 0), b2Vec2(3, 4), colour);
    renderer.DrawPolygon(square, 4, colour);
    renderer.DrawCircle(b2Vec2(0, 0), 1.0f, colour);
    ASSERT_EQ(target.drawn.size(), 3u);
    for (const Drawn& d : target.drawn) {
        EXPECT_EQ(d.colour.a, 1.0f) << d.kind;
        EXPECT_FALSE(d.filled) << d.kind;
    }
}

TEST_F(PhysicsWorld, ADrawFlagWrittenWhilePausedShowsAfterTheNextTick)
{
    RecordingPrimitives target;
    physics()->setDebugPrimitives(&target);
    Node* node = make("crate");
    addXml<Box2dBody>(node, R"(<Box2dBody bodyType="static"/>)");
    addOutline(node, "-1 -1, 1 -1, 1 1, -1 1");
    addXml<Box2dFixture>(node, R"(<Box2dFixture/>)");
    build(node);

    // Configuring debugDraw changes the manager's properties and its flag mask at once. The
    // drawing only follows after a step has run.
    configure(R"(<config><debugDraw><drawShapes value="true"/><drawCenterOfMass value="true"/></debugDraw></config>)");
    EXPECT_TRUE(physics()->drawShapes()) << "the configuration entry is bound to the property";
    EXPECT_EQ(physics()->debugDrawFlags(), Box2dManager::DRAW_SHAPES | Box2dManager::DRAW_CENTER_OF_MASS);
    physics()->drawDebug();
    EXPECT_TRUE(target.drawn.empty()) << "no tick ran";

    tick();
    physics()->drawDebug();
    // The four primitives are the static box's outline, its fill at a tenth, and the red and green
    // axes drawn at its centre of mass.
    ASSERT_EQ(target.drawn.size(), 4u) << "the box outlined and filled, then the centre's two axes";
    EXPECT_EQ(target.drawn[0].kind, "path");
    EXPECT_EQ(target.drawn[2].colour, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(target.drawn[3].colour, glm::vec4(0, 1, 0, 1));

    // Both flags are cleared and a step runs, after which drawDebug must emit nothing.
    physics()->setDrawShapes(false);
    physics()->setDrawCenterOfMass(false);
    target.drawn.clear();
    tick();
    physics()->drawDebug();
    EXPECT_TRUE(target.drawn.empty());
}

// ---- Configuration and world ------------------------------------------------------------

TEST_F(PhysicsWorld, GravityComesFromTheConfigurationAndTheWorldOutlivesLevels)
{
    // The default gravity is (0, -9.81). The configuration entry is bound to the property, so
    // configuring it updates the b2World at once.
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -9.81f));
    configure(R"(<config><gravity value="0 -3"/></config>)");
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -3.0f));
    EXPECT_EQ(world()->GetGravity().y, -3.0f);

    // Level unload: the configuration is cleared, bound entries are kept with
    // the value they gave.
    Singleton<ConfigurationManager>::instance()->clear(true);
    EXPECT_EQ(physics()->gravity(), glm::vec2(0.0f, -3.0f));
    ConfigurationManager::Entry* entry = Singleton<ConfigurationManager>::instance()->getEntry("gravity");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->keep);
}

// ---- Locked world -----------------------------------------------------------------------

TEST_F(PhysicsWorld, WorkRefusedInsideTheStepRunsRightAfterIt)
{
    Node* a = make("a");
    Node* b = make("b");
    b->setPosition(glm::vec2(0.5f, 0.0f));
    for (Node* node : {a, b}) {
        addXml<Box2dBody>(node, R"(<Box2dBody gravityScale="0"/>)");
        addOutline(node, UnitCircle);
        addXml<Box2dFixture>(node, R"(<Box2dFixture shapeType="circle" useBeginContactEvent="true"/>)");
        build(node);
    }
    struct Probe {
        int ranInside = 0;
        bool lockedInside = false;
        void hear(void*)
        {
            // Inside a contact handler the world is mid-step, so isLocked is true and runUnlocked
            // queues the lambda instead of calling it.
            lockedInside = Singleton<Box2dManager>::instance()->isLocked();
            Singleton<Box2dManager>::instance()->runUnlocked([this] { ++ranInside; });
        }
    } probe;
    Singleton<EventManager>::instance()->getEvent("a", "onBeginContact")->connectMethod<Probe, &Probe::hear>(&probe);
    // The queued lambda must run once, right after the step returns, and leave the queue empty.
    tick();
    EXPECT_TRUE(probe.lockedInside);
    EXPECT_EQ(probe.ranInside, 1);
    EXPECT_EQ(physics()->pendingWork(), 0u);
    int now = 0;
    // Called outside any step, runUnlocked runs the work before returning.
    physics()->runUnlocked([&now] { ++now; });
    EXPECT_EQ(now, 1) << "outside the step work runs at once";
}

} // namespace

namespace {

// ---- The world's ray cast ---------------------------------------------------------------

// Every fixture on a ray is reported, nearest or not, with its point, normal
// and fraction: a caller that wants the first of a category looks at all.
TEST_F(PhysicsWorld, TheWorldsRayCastReportsEveryFixtureOnTheRay)
{
    configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
        </collisionCategories></config>)");
    physics()->loadConfiguration();
    // environment is value 1, so its bit is 0x0001. The test only asserts that the bit is nonzero
    // and then matches hits with it.
    const uint16_t environment = physics()->collisionCategoryBySymbol(Symbolize("environment"));
    ASSERT_NE(environment, 0u);
    auto block = [&](const char* name, float y, const char* category) {
        Node* node = make(name);
        node->setPosition(glm::vec2(0.0f, y));
        // The ledge lies above the floor, so the ray from the origin downward crosses it first.
        // The floor is still expected as a hit.
        addBody(node, b2_staticBody);
        addBox(node, glm::vec2(2.0f, 0.5f), std::string("collisionCategory=\"") + category + "\"");
    };
    block("ledge", -3.0f, "player");
    block("floor", -8.0f, "environment");

    struct Hits : b2RayCastCallback {
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
        {
            found.push_back({fixture->GetFilterData().categoryBits, point.y, normal.y, fraction});
            // Returning 1 keeps the ray at full length. Box2D would otherwise clip the ray at the
            // returned fraction and could skip the farther fixture.
            return 1.0f; // go on to the end of the ray
        }
        struct Hit {
            uint16_t bits;
            float y, normalY, fraction;
        };
        std::vector<Hit> found;
    } hits;
    // The ray runs 10 units down. The floor's top face is at -8 + 0.5 = -7.5, which is 7.5 units
    // along the ray, so the fraction is 7.5 / 10 = 0.75 and the face normal points up.
    world()->RayCast(&hits, b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, -10.0f));
    ASSERT_EQ(hits.found.size(), 2u);
    bool sawFloor = false;
    // Box2D reports the hits in no guaranteed distance order, so the floor is found by its
    // category bit rather than by position in the list.
    for (const auto& hit : hits.found) {
        if (hit.bits & environment) {
            sawFloor = true;
            EXPECT_NEAR(hit.y, -7.5f, 1e-4f);
            EXPECT_NEAR(hit.normalY, 1.0f, 1e-4f);
            EXPECT_NEAR(hit.fraction, 0.75f, 1e-4f);
        }
    }
    EXPECT_TRUE(sawFloor) << "the nearer ledge does not hide it";
}

} // namespace

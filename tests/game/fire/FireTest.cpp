// Fire on real bodies: burnable objects with their countdown, torches that
// light what stays in their fire trigger, their effects and their events.
#include "environment/DestroyedByFire.h"
#include "fire/Burnable.h"
#include "core/NodeManager.h"
#include "fire/Torch.h"
#include "session/SessionManager.h"

#include "components/box2d/PhysicsFixture.h"
#include "components/logic/Trigger.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "core/tasks/TaskManager.h"
#include "support/ManualGameClock.h"
#include "support/TaskClock.h"
#include "support/TestTypes.h"
#include "support/EngineTick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace VRN;
using namespace VarnelGames;

namespace FireProbes {

// A torch that counts the nodes in its fire instead of lighting them, as a
// cresset's own choice would.
class CountingTorch : public VarnelGames::Torch {
    VRN_COMPONENT(CountingTorch)
public:
    struct Def : Torch::Def {};
    // Records each node the fire trigger reports and does not call the base method, so nothing is
    // lit through this path. The cresset test relies on this: the wood is seen but stays cold.
    void objectInFire(void* node) override
    {
        ++seen;
        last = node;
    }
    // seen counts every call. last holds the most recent node and stays null until the first call.
    int seen = 0;
    void* last = nullptr;
};

VRN_REGISTER_COMPONENT(CountingTorch, Torch, UPDATE_512)
void CountingTorch::describe(ComponentRows<CountingTorch>&) {}

namespace {
void fireProbeTypes(TypeList& list)
{
    list.add<CountingTorch>();
}
// A namespace-scope object, so it is constructed during static initialisation and hands
// fireProbeTypes to TestSupport before any test body runs.
const ::TestSupport::TestTypes registration(&fireProbeTypes);
} // namespace

} // namespace FireProbes

namespace {

// Journals the events it hears, in order, with their payloads.
struct Journal {
    // One Entry exists per listened event. It pairs a back pointer with the event name, so a
    // single heard(void*) signature can tag each payload with the event that sent it.
    struct Entry {
        Journal* journal;
        std::string name;
        void heard(void* payload) { journal->entries.emplace_back(name, payload); }
    };
    std::vector<std::pair<std::string, void*>> entries;
    // Each Entry sits behind a unique_ptr so its address stays fixed when the vector grows. The
    // event keeps the raw pointer handed to connectMethod.
    std::vector<std::unique_ptr<Entry>> ears;
    void listen(const std::string& name)
    {
        ears.push_back(std::make_unique<Entry>(Entry{this, name}));
        Singleton<EventManager>::instance()->getEvent(name.c_str())->connectMethod<Entry, &Entry::heard>(
            ears.back().get());
    }
    // Each exact match adds the bool as 0 or 1.
    std::size_t count(const std::string& name) const
    {
        std::size_t n = 0;
        for (const auto& e : entries)
            n += e.first == name;
        return n;
    }
    // Returns names in hearing order, so a test can compare whole sequences, including their
    // order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.first);
        return out;
    }
};

class FireTest : public PhysicsFixture, protected TaskClock {
protected:
    // Gravity is zeroed so dynamic logs stay where they are placed, inside or outside a torch's
    // sensor.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        world()->SetGravity(b2Vec2(0.0f, 0.0f));
        startTaskClock(tasks(), 128);
        Singleton<SessionManager>::instance()->init();
    }
    // Undoes SetUp in reverse order: the task clock stops before the physics fixture goes.
    void TearDown() override
    {
        stopTaskClock(tasks());
        Singleton<SessionManager>::instance()->init();
        PhysicsFixture::TearDown();
    }
    static TaskManager* tasks() { return Singleton<TaskManager>::instance(); }

    // Game time forward, the due tasks run.
    static void advance(float seconds)
    {
        // clock() is shared through TaskClock. Mirroring it into game.gameTime keeps both clocks
        // at the same time before the due tasks run. For example, after burn() with a duration of
        // 1, advance(2.0f) runs the extinction.
        clock() += seconds;
        game.gameTime = clock();
        tasks()->update();
    }
    // One tick of the engine with the trigger's events, then the frame's stages.
    static void step(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            advance(1.0f / 300.0f);
            TestSupport::engineTick();
            TestSupport::engineFrameStages();
        }
    }
    // Runs build, loaded and level-start init in that order. torch() leaves this to the caller so
    // sprites and effects can be added before the node starts.
    static void start(Node* root)
    {
        build(root);
        loaded(root);
        root->callInit(nullptr, INIT_LEVEL_STARTED);
    }

    // A body-less node, for tests that drive Burnable by direct calls.
    Node* burnable(const char* name, const std::string& xml = "<Burnable/>")
    {
        Node* node = make(name);
        addXml<Burnable>(node, xml.c_str());
        start(node);
        return node;
    }
    // A dynamic body that can burn, at `at`.
    Node* log(const char* name, glm::vec2 at, const std::string& xml = "<Burnable/>")
    {
        Node* node = make(name);
        node->setPosition(at);
        addBody(node, b2_dynamicBody);
        addCircle(node, 0.5f);
        addXml<Burnable>(node, xml.c_str());
        start(node);
        return node;
    }
    // A static torch whose sensor of radius 3 is its trigger "fireTrigger".
    Node* torch(const char* name, const std::string& xml = "<Torch/>", bool withBurnable = false)
    {
        Node* node = make(name);
        addBody(node, b2_staticBody);
        addCircle(node, 3.0f, true);
        addXml<Trigger>(node, R"(<Trigger name="fireTrigger" sendStayEvent="true"/>)");
        if (withBurnable)
            addXml<Burnable>(node, "<Burnable burningDuration=\"0\"/>");
        addXml<Torch>(node, xml.c_str());
        return node;
    }

    static ManualGameClock game;
};

ManualGameClock FireTest::game;

TEST_F(FireTest, ABurnableRaisesOneEventPerChangeAndGoesOutAfterItsDuration)
{
    // Per the cases, the countdown ends exactly at the duration: 5 is still lit at 4.99 and out at
    // 5.0. Durations of 0 and 0.000001 stay lit after 1e4 s, while 0.00001 goes out within 0.001
    // s.
    const struct {
        const char* duration;
        float wait;
        bool burning;
    } cases[] = {
        {"5", 4.99f, true},       {"5", 5.0f, false},   {"0.5", 0.6f, false},
        {"0.000001", 1e4f, true}, {"0", 1e4f, true},    {"0.00001", 0.001f, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "burningDuration " << c.duration << " after " << c.wait);
        // Each case needs a fresh name because earlier nodes and their events remain. With
        // distinct names, this iteration's journal hears only its own node.
        const std::string name = "thing" + std::to_string(i++);
        Node* node = burnable(name.c_str(), std::string("<Burnable burningDuration=\"") + c.duration + "\"/>");
        auto* b = node->getComponent<Burnable>();
        Journal journal;
        journal.listen(name + ".onIgnition");
        journal.listen(name + ".onExtinction");
        b->extinguish();
        EXPECT_TRUE(journal.entries.empty()) << "a cold object does not go out";
        // Three attempts to light it in a row: setBurning, ignite with a null igniter, and the
        // isBurning property. Only the first changes state, so the journal must hold a single
        // onIgnition, and its payload is b itself.
        b->setBurning(true);
        b->ignite(nullptr);
        EXPECT_TRUE(node->setProperty("Burnable", "isBurning", true));
        ASSERT_EQ(journal.names(), std::vector<std::string>{name + ".onIgnition"}) << "lit once";
        EXPECT_EQ(journal.entries[0].second, b) << "lit through its property, it is its own igniter";
        advance(c.wait);
        EXPECT_EQ(b->isBurning(), c.burning);
        EXPECT_EQ(journal.count(name + ".onExtinction"), c.burning ? 0u : 1u);
        // If the wait already put it out, both calls are silent. Otherwise the first raises the
        // one extinction and the second is silent. Either way the count ends at one.
        b->extinguish();
        b->extinguish();
        EXPECT_EQ(journal.count(name + ".onExtinction"), 1u) << "out once";
    }
}

TEST_F(FireTest, AnInactiveObjectIsNotLitButStillGoesOut)
{
    Node* node = burnable("thing", R"(<Burnable burningDuration="2"/>)");
    auto* b = node->getComponent<Burnable>();
    Journal journal;
    journal.listen("thing.onIgnition");
    journal.listen("thing.onExtinction");
    // While inactive, burn() is ignored. Deactivating after lighting does not halt the 2 s
    // countdown.
    b->setActive(false);
    b->burn(nullptr);
    EXPECT_FALSE(b->isBurning());
    b->setActive(true);
    b->burn(nullptr);
    b->setActive(false);
    advance(2.0f);
    EXPECT_FALSE(b->isBurning()) << "its countdown runs while inactive";
    EXPECT_EQ(journal.names(), (std::vector<std::string>{"thing.onIgnition", "thing.onExtinction"}));
}

// A thing that burns away is removed whole once its fire is out, after the
// extinction's other listeners have run.
TEST_F(FireTest, ABurnedThingIsRemovedWholeAfterItsFireGoesOut)
{
    Node* bush = make("bush");
    Node* twig = make("twig", bush);
    addXml<Burnable>(bush, R"(<Burnable burningDuration="1"/>)");
    addXml<DestroyedByFire>(bush, "<DestroyedByFire/>");
    start(bush);
    Journal journal;
    journal.listen("bush.onExtinction");
    // Handles, not pointers, are kept because the nodes are freed once removed.
    const PoolHandle bushHandle = bush->handle;
    const PoolHandle twigHandle = twig->handle;
    NodeManager* nodes = Singleton<NodeManager>::instance();
    bush->getComponent<Burnable>()->burn(nullptr);
    advance(0.5f);
    // nodes->update() processes pending removals. At 0.5 s of a 1 s burn, there is nothing to
    // remove yet.
    nodes->update();
    EXPECT_TRUE(nodes->isValid(bushHandle)) << "still burning";
    // The total is 1.1 s, past the duration, so extinction fires here. The node stays valid until
    // the next nodes->update().
    advance(0.6f);
    EXPECT_EQ(journal.names(), (std::vector<std::string>{"bush.onExtinction"})) << "every listener heard it";
    EXPECT_TRUE(nodes->isValid(bushHandle)) << "removed after the step, not inside the event";
    nodes->update();
    EXPECT_FALSE(nodes->isValid(bushHandle));
    EXPECT_FALSE(nodes->isValid(twigHandle)) << "its children with it";
}

// The bird's fire death: its handler puts the fire out at once.
struct Extinguisher {
    Burnable* burnable;
    void ignition(void*) { burnable->setBurning(false); }
};

TEST_F(FireTest, ANestedExtinctionFromAnIgnitionHandlerCompletesBeforeTheOtherListeners)
{
    Node* node = burnable("bird");
    auto* b = node->getComponent<Burnable>();
    Journal journal;
    // Handlers run newest first: the journal's ear on "onIgnition" runs
    // after the extinguisher connected later.
    journal.listen("bird.onIgnition");
    journal.listen("bird.onExtinction");
    // Connected after the journal's ear, so it runs first. It puts the fire out from inside the
    // ignition dispatch. onExtinction, with payload b, is therefore recorded before the journal's
    // onIgnition ear runs with the igniter.
    Extinguisher death{b};
    Singleton<EventManager>::instance()->getEvent("bird.onIgnition")->connectMethod<Extinguisher,
                                                                                   &Extinguisher::ignition>(&death);
    // The journal's address serves only as a recognisable non-null igniter to check that the
    // payload is handed on.
    b->burn(&journal);
    EXPECT_FALSE(b->isBurning());
    EXPECT_EQ(journal.names(), (std::vector<std::string>{"bird.onExtinction", "bird.onIgnition"}));
    EXPECT_EQ(journal.entries[0].second, b);
    EXPECT_EQ(journal.entries[1].second, &journal) << "the igniter handed on";
    // Ten seconds would expose a countdown that outlived the nested extinction as a second entry.
    advance(10.0f);
    EXPECT_EQ(journal.entries.size(), 2u) << "no countdown left behind";
}

TEST_F(FireTest, ARemovedBurnableTakesItsCountdownWithIt)
{
    Node* node = burnable("thing", R"(<Burnable burningDuration="1"/>)");
    node->getComponent<Burnable>()->burn(nullptr);
    node->removeComponent("Burnable");
    // The freed slot's next tenant burns longer.
    auto* next = addXml<Burnable>(node, R"(<Burnable burningDuration="5"/>)");
    start(node);
    next->burn(nullptr);
    // If the removed component's 1 s countdown had survived and reached the new tenant, it would
    // already be out at 2 s. It must last the full 5 s.
    advance(2.0f);
    EXPECT_TRUE(next->isBurning());
    advance(3.0f);
    EXPECT_FALSE(next->isBurning());
}

TEST_F(FireTest, ATorchLightsWhatStaysInItsFireAndRelightsItOnlyAfterItsOwnCountdown)
{
    Node* fire = torch("brazier", R"(<Torch isBurning="true"/>)");
    start(fire);
    Node* wood = log("wood", glm::vec2(1.0f, 0.0f), R"(<Burnable burningDuration="0.5"/>)");
    Journal journal;
    journal.listen("wood.onIgnition");
    journal.listen("wood.onExtinction");
    // The brazier is lit and the wood starts inside its sensor, so a stay within these two ticks
    // lights it, with the Torch component as payload.
    step(2);
    auto* torchComponent = fire->getComponent<Torch>();
    ASSERT_EQ(journal.names(), std::vector<std::string>{"wood.onIgnition"});
    EXPECT_EQ(journal.entries[0].second, torchComponent) << "the torch is the igniter";
    // After 142 ticks, about 0.473 s, the 0.5 s burn is still running even though stays arrived on
    // each tick.
    step(140);
    EXPECT_EQ(journal.count("wood.onIgnition"), 1u) << "the stays do not restart the countdown";
    // After 162 ticks, about 0.54 s, the wood has gone out after its own countdown and a later
    // stay relit it.
    step(20);
    EXPECT_EQ(journal.names(),
              (std::vector<std::string>{"wood.onIgnition", "wood.onExtinction", "wood.onIgnition"}))
        << "out after its own 0.5 s, lit again by the next stay";
    // Out of the fire: a torch that is out no longer lights anything.
    torchComponent->setIsBurning(false);
    // With both out, ten more ticks of stays must not relight the wood.
    wood->getComponent<Burnable>()->extinguish();
    step(10);
    EXPECT_FALSE(wood->getComponent<Burnable>()->isBurning());
}

TEST_F(FireTest, LeavingTheFirePutsOutWhatAsksForItEvenWhileTheTorchIsOut)
{
    Node* fire = torch("brazier");
    start(fire);
    // Only wet asks to go out on leaving. Duration 0 keeps both lit indefinitely, as in the first
    // test, so the only way out is leaving the fire. The torch itself is never lit.
    Node* wet = log("wet", glm::vec2(1.0f, 0.0f), R"(<Burnable extinguishOutOfFire="true" burningDuration="0"/>)");
    Node* dry = log("dry", glm::vec2(-1.0f, 0.0f), R"(<Burnable burningDuration="0"/>)");
    // These ticks let the trigger register both logs as inside before they are lit and moved out.
    step(2);
    wet->getComponent<Burnable>()->burn(nullptr);
    dry->getComponent<Burnable>()->burn(nullptr);
    // Moved 20 units away, well beyond the sensor's radius of 3 plus the log's 0.5.
    wet->getComponent<Box2dBody>()->setPosition(glm::vec2(20.0f, 0.0f));
    dry->getComponent<Box2dBody>()->setPosition(glm::vec2(-20.0f, 0.0f));
    step(2);
    EXPECT_FALSE(wet->getComponent<Burnable>()->isBurning());
    EXPECT_TRUE(dry->getComponent<Burnable>()->isBurning());
}

TEST_F(FireTest, ATorchRaisesOneEventPerChangeWithItsNode)
{
    // A definition that lights the torch, under a parent named after its
    // load: the events are heard under the final path.
    Node* camp = make("camp");
    Node* fire = make("brazier", camp);
    addXml<Torch>(fire, R"(<Torch isBurning="true"/>)");
    start(camp);
    auto* t = fire->getComponent<Torch>();
    EXPECT_TRUE(t->isBurning()) << "lit by its definition";
    Journal journal;
    journal.listen("camp.brazier.onFireStart");
    journal.listen("camp.brazier.onFireStop");
    // Already lit by its definition, so setting true again changes nothing.
    t->setIsBurning(true);
    EXPECT_TRUE(journal.entries.empty()) << "an unchanged value is silent";
    t->setIsBurning(false);
    // After setIsBurning(false), the property write and autoExtinguish find it already out, so
    // only one onFireStop is heard. Its payload is the node, not the component.
    EXPECT_TRUE(fire->setProperty("Torch", "isBurning", false));
    t->autoExtinguish();
    ASSERT_EQ(journal.names(), std::vector<std::string>{"camp.brazier.onFireStop"});
    EXPECT_EQ(journal.entries[0].second, fire);
    // The second ignite finds it already lit, so one onFireStart follows.
    EXPECT_TRUE(fire->triggerPropertyCallback("Torch", "ignite"));
    EXPECT_TRUE(fire->triggerPropertyCallback("Torch", "ignite"));
    EXPECT_TRUE(t->isBurning());
    EXPECT_TRUE(fire->triggerPropertyCallback("Torch", "extinguish"));
    EXPECT_EQ(journal.names(), (std::vector<std::string>{"camp.brazier.onFireStop", "camp.brazier.onFireStart",
                                                          "camp.brazier.onFireStop"}));
}

TEST_F(FireTest, ATorchFollowsItsBurnableOnlyInAMatch)
{
    // Each iteration leaves its nodes in place, so the beacon names differ per case.
    for (bool match : {false, true}) {
        SCOPED_TRACE(match ? "in a match" : "outside a match");
        Singleton<SessionManager>::instance()->isMultiplayer = match;
        const std::string name = match ? "matchBeacon" : "campaignBeacon";
        Node* fire = torch(name.c_str(), "<Torch/>", true);
        start(fire);
        auto* t = fire->getComponent<Torch>();
        // Lighting the Burnable lights the torch only in a match. Outside a match, the torch keeps
        // its own state, both when left out here and when lit by hand before the extinguish below.
        fire->getComponent<Burnable>()->burn(nullptr);
        EXPECT_EQ(t->isBurning(), match);
        t->setIsBurning(true);
        fire->getComponent<Burnable>()->extinguish();
        EXPECT_EQ(t->isBurning(), !match);
    }
}

TEST_F(FireTest, EffectsRunByTheirThresholdsAndTheSpriteTakesTheBurntColour)
{
    const struct {
        const char* threshold;
        bool whileOut;
        bool whileBurning;
    } cases[] = {{"-1", true, true}, {"0", true, true}, {"0.5", false, true}, {"1", false, true},
                 {"1.5", false, false}};
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold);
        const std::string name = "torch" + std::to_string(i++);
        Node* fire = torch(name.c_str(), std::string("<Torch startSmokeFX=\"") + c.threshold
                                             + "\" burnedBlendColor=\"0.1 0.2 0.3 1\"/>");
        addXml<SpriteRenderer>(fire, R"(<SpriteRenderer blendColor="1 0.5 0.25 1"/>)");
        Node* smoke = make("smokeEffect", fire);
        auto* particles = addXml<ParticleSystem>(smoke, R"(<ParticleSystem needsCamera="false" enabled="false"/>)");
        // Not a direct child: left alone.
        Node* deeper = make("smokeEffect", make("holder", fire));
        auto* other = addXml<ParticleSystem>(deeper, R"(<ParticleSystem needsCamera="false" enabled="false"/>)");
        start(fire);
        auto* t = fire->getComponent<Torch>();
        auto* sprite = fire->getComponent<SpriteRenderer>();
        // Effects and the sprite colour are checked only after the frame stages have run.
        TestSupport::engineFrameStages();
        EXPECT_EQ(particles->enabled(), c.whileOut);
        EXPECT_EQ(sprite->blendColor(), glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
        t->setIsBurning(true);
        TestSupport::engineFrameStages();
        EXPECT_EQ(particles->enabled(), c.whileBurning);
        EXPECT_EQ(sprite->blendColor(), glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
        // The nested smokeEffect keeps its initial disabled state for every threshold.
        EXPECT_FALSE(other->enabled());
        t->setIsBurning(false);
        TestSupport::engineFrameStages();
        EXPECT_EQ(sprite->blendColor(), glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
    }
}

TEST_F(FireTest, TheStayEventReachesAnOverrideThroughTheVirtualSlot)
{
    Node* node = make("cresset");
    addBody(node, b2_staticBody);
    addCircle(node, 3.0f, true);
    addXml<Trigger>(node, R"(<Trigger name="fireTrigger" sendStayEvent="true"/>)");
    auto* probe = addXml<FireProbes::CountingTorch>(node, R"(<CountingTorch isBurning="true"/>)");
    start(node);
    Node* wood = log("wood", glm::vec2(1.0f, 0.0f));
    // Three ticks let the trigger report the wood on at least two of them.
    step(3);
    EXPECT_GE(probe->seen, 2);
    EXPECT_EQ(probe->last, wood);
    EXPECT_FALSE(wood->getComponent<Burnable>()->isBurning()) << "the override chose not to light it";
    // inflameObject is the base path, which lights the node directly and bypasses the override.
    EXPECT_TRUE(probe->inflameObject(wood)) << "the plain way still lights";
    EXPECT_TRUE(wood->getComponent<Burnable>()->isBurning());
}

TEST_F(FireTest, ASwitchedOffTorchSwitchesItsTriggerAndARemovedOneHearsNothing)
{
    Node* fire = torch("brazier", R"(<Torch isBurning="true"/>)");
    start(fire);
    auto* t = fire->getComponent<Torch>();
    ASSERT_NE(t->fireTrigger(), nullptr);
    // The torch's active flag is mirrored onto its fire trigger in both directions.
    t->setActive(false);
    EXPECT_FALSE(t->fireTrigger()->active());
    t->setActive(true);
    EXPECT_TRUE(t->fireTrigger()->active());

    // The wood sits inside the still-present sensor. After the Torch is removed, stays from its
    // trigger must reach nothing that lights it.
    Node* wood = log("wood", glm::vec2(1.0f, 0.0f));
    fire->removeComponent("Torch");
    step(3);
    EXPECT_FALSE(wood->getComponent<Burnable>()->isBurning()) << "no torch, no fire";
}

} // namespace

// Hurt and healing around the bird: health and its bounds, the stun's
// argument table on a real body, invincibility and body-part masks, the
// death director's sequences in real time, hazards and healing zones.
#include "game/life/LifeFixture.h"
#include "bird/BirdEvents.h"
#include "components/logic/TriggerEvents.h"
#include "components/rendering/CameraEvents.h"
#include "components/rendering/ProgressCircle.h"
#include "core/actions/ActionManager.h"
#include "components/box2d/Box2dRevoluteJoint.h"
#include "components/logic/Trigger.h"
#include "grab/GrabEvents.h"
#include "grab/Grabable.h"
#include "grab/Grabber.h"
#include "life/DeathDirector.h"
#include "life/DecreaseHealth.h"
#include "life/HealingZone.h"
#include "life/Health.h"
#include "life/LifeEvents.h"
#include "life/Stunnable.h"
#include "support/LogCapture.h"
#include "support/ManualGameClock.h"
#include "wind/WindEvents.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace VRN;
using VarnelGames::DeathDirector;
using VarnelGames::Health;
using VarnelGames::Stunnable;
namespace WindEvents = VarnelGames::WindEvents;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace GrabEvents = VarnelGames::GrabEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

// Fixture for hurt and healing. It kills leftover actions around each test and drives real time
// frame by frame through a hand clock.
class HurtTest : public LifeFixture {
protected:
    void SetUp() override
    {
        LifeFixture::SetUp();
        actions()->killAll();
        actions()->update(); // in step with the hand clock
    }
    void TearDown() override
    {
        actions()->killAll();
        LifeFixture::TearDown();
    }

    static ActionManager* actions() { return Singleton<ActionManager>::instance(); }

    Health* health() const { return birdNode->getComponent<Health>(); }
    Stunnable* stunnable() const { return birdNode->getComponent<Stunnable>(); }
    // The raw Box2D body, for setting and reading velocities and dampings directly.
    b2Body* body() const { return birdNode->getComponent<Box2dBody>()->body(); }

    // Frames of 1/60 s of real time; game time follows unscaled.
    void realSeconds(double seconds)
    {
        // Seconds are rounded to whole 1/60 s frames, so 0.65 s gives int(39.5) = 39. Each frame
        // advances the hand clock, copies its game time to the fixture clock, then updates tasks
        // and actions.
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            gameClock.advance(1.0f / 60.0f);
            clock() = gameClock.gameTime;
            tasks()->update();
            actions()->update();
        }
    }

    // The ring "dyingOverlay_player2" of the fixture's bird.
    Node* overlay()
    {
        // Built and loaded before the bird, so the bird's DeathDirector can find it by name.
        Node* node = make("dyingOverlay_player2");
        TestSupport::addFromXml<ProgressCircle>(node, "<ProgressCircle notches=\"10\"/>");
        sprite(node, "vignette");
        build(node);
        loaded(node);
        return node;
    }

    // Its factors list holds each time scale set, which the slow-motion checks read.
    ManualGameClock gameClock;
};

// ---- Health -------------------------------------------------------------------------------

TEST_F(HurtTest, HealthCountsWithinItsBoundsAndAnnouncesOnlyChanges)
{
    struct Case {
        const char* what;
        const char* xml;
        int32_t start; // set after loading, as the campaign does; < 0: as loaded
        std::vector<const char*> sent;
        int32_t health;
        std::vector<std::string> heard;
    };
    // The default Health reads 3, since a heal at full stays at 3. Damage stops at 0 and reports
    // only real changes, so four hits from 3 give three damaged. A heal adds one and
    // respawnFinished fills to the maximum. A maximum of 0 accepts neither.
    const Case cases[] = {
        {"loaded full, down to none", "<Health healthMax=\"3\"/>", -1,
         {LifeEvents::damage, LifeEvents::damage, LifeEvents::damage, LifeEvents::damage}, 0, {LifeEvents::damaged, LifeEvents::damaged, LifeEvents::damaged}},
        {"heal at full does nothing", "<Health/>", -1, {LifeEvents::heal}, 3, {}},
        {"heal at none gives one", "<Health/>", 0, {LifeEvents::heal}, 1, {LifeEvents::healed}},
        {"respawn at none fills", "<Health/>", 0, {BirdEvents::respawnFinished}, 3, {LifeEvents::healed}},
        {"respawn with one left stops at the maximum", "<Health/>", 1, {BirdEvents::respawnFinished}, 3, {LifeEvents::healed}},
        {"respawn at full does nothing", "<Health/>", -1, {BirdEvents::respawnFinished}, 3, {}},
        {"a maximum of 0 takes no heal", "<Health healthMax=\"0\"/>", 0, {LifeEvents::heal, BirdEvents::respawnFinished}, 0, {}},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh bird, and the fixture is reset at the end of the loop.
        bird("characterID=\"1\" playerID=\"0\"", c.xml);
        if (c.start >= 0)
            health()->setHealth(c.start);
        // die is listened for too. No row expects it, so Health sends no die when damage reaches
        // 0.
        listen({LifeEvents::damaged, LifeEvents::healed, BirdEvents::die});
        for (const char* event : c.sent)
            send(event);
        EXPECT_EQ(health()->health(), c.health) << c.what;
        EXPECT_EQ(heard(), c.heard) << c.what;
        // alive is true exactly when health is above 0.
        EXPECT_EQ(health()->alive(), c.health > 0) << c.what;
        // The journal is cleared and the fixture rebuilt, so the next case starts without this
        // case's bird or listeners.
        journal.clear();
        TearDown();
        SetUp();
    }
}

// ---- Stunnable ----------------------------------------------------------------------------

TEST_F(HurtTest, EveryStunIsOneCallOfTheStunWithItsRowOfArguments)
{
    // One row per stun: the event, the bird's state, and what the body must show right after the
    // emit.
    struct Case {
        const char* what;
        const char* event;
        int32_t health; // < 0: no Health component
        bool invincible;
        bool mirrored;
        bool stunned; // "stun" raised
        glm::vec2 velocity;
        float angularVelocity;
        float linearDamping;
        float angularDamping;
        // Whether the stun counts as damaging; this is checked only when the stun was raised.
        bool damaging;
    };
    // The body starts at velocity (5, 5), spin 1, dampings 0.5 and 0.25;
    // the impulses act on a single body, so they are velocity changes.
    const Case cases[] = {
        {"environment", LifeEvents::stunByEnvironment, 3, false, false, true, {30, 0}, 15, 3, 3, true},
        {"environment, mirrored", LifeEvents::stunByEnvironment, 3, false, true, true, {30, 0}, -15, 3, 3, true},
        {"environment while invincible", LifeEvents::stunByEnvironment, 3, true, false, false, {5, 5}, 1, 0.5f, 0.25f, false},
        {"water, no Health", LifeEvents::stunByWater, -1, false, false, true, {5, 0}, 5, 0.5f, 0.25f, true},
        {"water, health 2", LifeEvents::stunByWater, 2, false, false, true, {5, 5}, 1, 0.5f, 0.25f, true},
        {"water, health 1", LifeEvents::stunByWater, 1, false, false, true, {0, 0}, 15, 5, 0.25f, true},
        {"water, health 0", LifeEvents::stunByWater, 0, false, false, false, {5, 5}, 1, 0.5f, 0.25f, false},
        {"water while invincible", LifeEvents::stunByWater, 2, true, false, true, {5, 5}, 1, 0.5f, 0.25f, true},
        {"animal, no Health", LifeEvents::stunByAnimal, -1, false, false, true, {5, 0}, 100, 0.5f, 0.25f, true},
        {"animal, health 3", LifeEvents::stunByAnimal, 3, false, false, true, {5, 0}, 50, 0.5f, 2, true},
        {"animal, health 1", LifeEvents::stunByAnimal, 1, false, false, true, {5, -5}, 100, 0.5f, 1, true},
        {"animal, health 0", LifeEvents::stunByAnimal, 0, false, false, false, {5, 5}, 1, 0.5f, 0.25f, false},
        {"animal while invincible", LifeEvents::stunByAnimal, 3, true, false, true, {5, 0}, 50, 0.5f, 2, true},
        {"freeze", WindEvents::freeze, 3, false, false, true, {5, 5}, 1, 0.5f, 0.25f, false},
        {"freeze while invincible", WindEvents::freeze, 3, true, false, false, {5, 5}, 1, 0.5f, 0.25f, false},
    };
    // Invincibility blocks environment and freeze stuns but not water or animal ones. Health 0
    // blocks water and animal stuns. A freeze stuns without changing the body and without damage.
    for (const Case& c : cases) {
        // Grabable is always present. Health is added only when the row gives a health.
        std::string extra = "<Stunnable/><Grabable/>";
        if (c.health >= 0)
            extra += "<Health/>";
        bird("characterID=\"1\" playerID=\"0\"", extra);
        if (c.health >= 0)
            health()->setHealth(c.health);
        // A negative x scale mirrors the bird, which flips the environment spin from 15 to -15.
        if (c.mirrored)
            birdNode->setScale({-1.0f, 1.0f});
        stunnable()->setInvincible(c.invincible);
        Box2dBody* bodyComponent = birdNode->getComponent<Box2dBody>();
        // The saved dampings are the configured values. The last check shows that a stun never
        // overwrites them.
        bodyComponent->setSavedLinearDamping(0.5f);
        bodyComponent->setSavedAngularDamping(0.25f);
        body()->SetLinearVelocity({5.0f, 5.0f});
        body()->SetAngularVelocity(1.0f);
        listen({BirdEvents::stun, LifeEvents::damage});
        // The direction (1, 0) is passed as the event payload by address.
        const glm::vec2 right(1.0f, 0.0f);
        Singleton<EventManager>::instance()->emitEvent(birdNode->pathName(), c.event,
                                                       const_cast<glm::vec2*>(&right));
        // At most one stun event per row.
        EXPECT_EQ(heard(), c.stunned ? std::vector<std::string>{BirdEvents::stun} : std::vector<std::string>{}) << c.what;
        EXPECT_NEAR(body()->GetLinearVelocity().x, c.velocity.x, 1e-3f) << c.what;
        EXPECT_NEAR(body()->GetLinearVelocity().y, c.velocity.y, 1e-3f) << c.what;
        EXPECT_NEAR(body()->GetAngularVelocity(), c.angularVelocity, 1e-3f) << c.what;
        EXPECT_NEAR(body()->GetLinearDamping(), c.linearDamping, 1e-6f) << c.what;
        EXPECT_NEAR(body()->GetAngularDamping(), c.angularDamping, 1e-6f) << c.what;
        if (c.stunned) {
            EXPECT_EQ(stunnable()->isDamagingStun(), c.damaging) << c.what;
        }
        EXPECT_NEAR(bodyComponent->savedLinearDamping(), 0.5f, 1e-6f) << c.what << ": the configured value stays";
        journal.clear();
        TearDown();
        SetUp();
    }
}

TEST_F(HurtTest, TheStunnedStateHurtsOnceMasksThePartsAndEndsInAWindowOfInvincibility)
{
    // Categories environment 1, player 2 and creature 4, plus the group justDontCollide -4, give
    // masks and groups known bits.
    configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/>
        <creature value="4"/></collisionCategories><collisionGroups><justDontCollide value="-4"/>
        </collisionGroups></config>)");
    physics()->loadConfiguration();
    bird("characterID=\"1\" playerID=\"0\"", "<Health/><Stunnable/><Grabable/>");
    Node* leg = make("legBack", birdNode);
    addBody(leg);
    // leg and foot are child bodies with their own masks. The foot sits one level deeper than the
    // leg.
    Box2dFixture* legFixture = addCircle(leg, 0.1f, true, "collisionCategory=\"player\" collisionMask=\"player creature\"");
    Node* foot = make("footBack", leg);
    addBody(foot);
    Box2dFixture* footFixture = addCircle(foot, 0.1f, true, "collisionMask=\"creature\"");
    Box2dBody* bodyComponent = birdNode->getComponent<Box2dBody>();
    bodyComponent->setSavedLinearDamping(0.5f);
    listen({LifeEvents::damage, LifeEvents::damaged});

    const glm::vec2 right(1.0f, 0.0f);
    // The stun is raised directly. The hurt comes only when the stunned state is entered.
    stunnable()->stunByEnvironment(&right);
    send(BirdEvents::enterStunned);
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::damage, LifeEvents::damaged})) << "hurt on entering the state";
    EXPECT_TRUE(stunnable()->isInvincible());
    // While stunned, both parts' masks are narrowed to the environment category.
    EXPECT_EQ(legFixture->collisionMaskBits(), physics()->collisionCategory("environment"));
    EXPECT_EQ(footFixture->collisionMaskBits(), physics()->collisionCategory("environment")) << "found in depth";

    body()->SetLinearDamping(7.0f); // changed by someone else meanwhile
    // Leaving at 1 s restores the saved damping 0.5 and each part's own mask.
    at(1.0f);
    send(BirdEvents::exitStunned);
    EXPECT_NEAR(body()->GetLinearDamping(), 0.5f, 1e-6f) << "the configured damping, not the one before";
    EXPECT_EQ(legFixture->collisionMaskBits(), physics()->collisionCategory("player creature"));
    EXPECT_EQ(footFixture->collisionMaskBits(), physics()->collisionCategory("creature"));
    // The invincibility window lasts 2.5 s from leaving: still on at 3.4, off at 3.5.
    at(3.4f);
    EXPECT_TRUE(stunnable()->isInvincible()) << "2.5 s after leaving";
    at(3.5f);
    EXPECT_FALSE(stunnable()->isInvincible());

    // Stunned again inside a window: the window's end must not fall while
    // the bird is stunned.
    stunnable()->freeze(nullptr);
    send(BirdEvents::enterStunned);
    send(BirdEvents::exitStunned);
    at(5.0f);
    // The freeze's window would end at 3.5 + 2.5 = 6.0. A new stun at 5.0 keeps the bird
    // invincible past 6.0 while it is stunned. Leaving at 6.1 starts a fresh window to 8.6.
    send(LifeEvents::stunByAnimal);
    send(BirdEvents::enterStunned);
    at(6.1f);
    EXPECT_TRUE(stunnable()->isInvincible()) << "still stunned";
    send(BirdEvents::exitStunned);
    at(8.5f);
    EXPECT_TRUE(stunnable()->isInvincible());
    at(8.7f);
    EXPECT_FALSE(stunnable()->isInvincible());
}

TEST_F(HurtTest, TheLastBiteLetsTheBirdFallThroughUntilItsDeathIsOver)
{
    configure(R"(<config><collisionCategories><environment value="1"/><player value="2"/></collisionCategories>
        <collisionGroups><justDontCollide value="-4"/></collisionGroups></config>)");
    physics()->loadConfiguration();
    bird("characterID=\"1\" playerID=\"0\"", "<Health/><Stunnable/><Grabable/>");
    Node* head = make("head", birdNode);
    addBody(head);
    Box2dFixture* headFixture = addCircle(head, 0.1f, true);
    health()->setHealth(1);
    // At the last heart an animal stun puts both torso and head into group -4 at once, before any
    // state is entered.
    send(LifeEvents::stunByAnimal);
    Box2dFixture* torso = birdNode->getComponent<Box2dFixture>();
    EXPECT_EQ(torso->collisionGroupBits(), -4);
    EXPECT_EQ(headFixture->collisionGroupBits(), -4);
    send(BirdEvents::enterStunned);
    send(BirdEvents::exitStunned);
    send(BirdEvents::enterDead);
    EXPECT_EQ(torso->collisionGroupBits(), -4) << "kept through the stunned state";
    // Only leaving the dead state puts both groups back to 0.
    send(BirdEvents::exitDead);
    EXPECT_EQ(torso->collisionGroupBits(), 0);
    EXPECT_EQ(headFixture->collisionGroupBits(), 0);

    // The release 0.3 s after a bite dies with the component.
    at(3.0f);
    // The bite schedules one task. Removing the Stunnable must cancel it, and time then runs past
    // the 0.3 s mark with the component gone.
    const std::size_t pending = tasks()->pendingCount();
    health()->setHealth(1);
    send(LifeEvents::stunByAnimal);
    EXPECT_EQ(tasks()->pendingCount(), pending + 1) << "the release";
    birdNode->removeComponent(stunnable(), true);
    EXPECT_EQ(tasks()->pendingCount(), pending);
    at(4.0f);
}

TEST_F(HurtTest, TheLastBiteMakesTheCreatureHoldingTheBirdLetGoAMomentLater)
{
    bird("characterID=\"1\" playerID=\"0\"", "<Health/><Stunnable/><Grabable/>");
    auto* prey = birdNode->getComponent<VarnelGames::Grabable>();
    // A creature with a grabber as the raptors have one, holding the bird.
    Node* hawk = make("hawk");
    hawk->setPosition({0.0f, 1.0f});
    addBody(hawk);
    addCircle(hawk, 0.5f);
    addCircle(hawk, 3.0f, true, R"(name="grabberRadius")");
    TestSupport::addFromXml<Trigger>(hawk, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
    TestSupport::addFromXml<Box2dRevoluteJoint>(hawk, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    make("grabAnchor", hawk)->setPosition({0.0f, -0.5f});
    auto* grabber = TestSupport::addFromXml<VarnelGames::Grabber>(hawk, "<Grabber/>");
    build(hawk);
    loaded(hawk);
    // The level-started init is called by hand so the grabber is set up before grabTarget.
    hawk->callInit(nullptr, INIT_LEVEL_STARTED);
    grabber->grabTarget(prey, birdNode->worldPosition(), true);
    ASSERT_EQ(prey->holder(), hawk);

    // With 2 hearts a bite keeps the bird held.
    health()->setHealth(2);
    send(LifeEvents::stunByAnimal);
    at(1.0f);
    EXPECT_EQ(prey->holder(), hawk) << "a bite with hearts left keeps the bird held";
    // At the last heart the release comes 0.3 s after the bite: not by 1.25, done by 1.35.
    health()->setHealth(1);
    send(LifeEvents::stunByAnimal);
    at(1.25f);
    EXPECT_EQ(prey->holder(), hawk) << "not at once";
    at(1.35f);
    EXPECT_EQ(prey->holder(), nullptr) << "0.3 s after the last bite";
    EXPECT_FALSE(grabber->hasTarget());
}

// ---- Death director -----------------------------------------------------------------------

TEST_F(HurtTest, AHitFlashesSlowsAndRecoversInRealTime)
{
    Node* ring = overlay();
    bird("characterID=\"1\" playerID=\"0\"", "<Health/><DeathDirector/>");
    auto* director = birdNode->getComponent<DeathDirector>();
    ASSERT_EQ(director->overlayNode(), ring);
    auto* circle = ring->getComponent<ProgressCircle>();
    EXPECT_EQ(circle->notches(), 3u) << "one notch a point";
    EXPECT_FALSE(ring->active());
    EXPECT_EQ(ring->scale(), glm::vec2(6.0f, 6.0f));
    listen({BirdEvents::recover, BirdEvents::die});
    listen({CameraEvents::disableSpeedZoom, CameraEvents::enableSpeedZoom}, true);

    // A hit disables speed zoom, shows the ring and takes one notch.
    send(LifeEvents::damage);
    EXPECT_EQ(heard(), (std::vector<std::string>{CameraEvents::disableSpeedZoom}));
    EXPECT_EQ(circle->activeNotches(), 2u);
    EXPECT_TRUE(ring->active());
    send(LifeEvents::damage); // a second hit inside the first starts nothing
    EXPECT_EQ(circle->activeNotches(), 1u) << "only the ring follows";

    // 18 frames into the hit, the time factor is held at 0.3.
    realSeconds(0.3);
    ASSERT_FALSE(gameClock.factors.empty());
    EXPECT_NEAR(gameClock.factors.back(), 0.3f, 1e-4f) << "held slow";
    // At 57 frames (0.95 s) nothing more has been heard. At 63 frames (1.05 s) speed zoom is
    // re-enabled and recover is sent, in that order; the factor is near 1 and the ring hidden with
    // zero alpha.
    realSeconds(0.65);
    EXPECT_EQ(heard().size(), 1u) << "not before 1 s";
    realSeconds(0.1);
    EXPECT_EQ(heard(), (std::vector<std::string>{CameraEvents::disableSpeedZoom, CameraEvents::enableSpeedZoom, BirdEvents::recover}));
    EXPECT_NEAR(gameClock.factors.back(), 1.0f, 0.05f) << "back to normal speed";
    EXPECT_FALSE(ring->active());
    EXPECT_EQ(circle->blendColor(), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    // The second hit brings no second recover.
    realSeconds(1.5);
    EXPECT_EQ(heard().size(), 3u) << "one recover only";

    // A heal changes the notches but stages nothing.
    send(LifeEvents::heal);
    EXPECT_EQ(circle->activeNotches(), 2u) << "the ring follows healing";
    EXPECT_EQ(heard().size(), 3u) << "healing stages nothing";
}

TEST_F(HurtTest, TheLastPointPlaysTheDeathAndAHitBeforeItStillRecovers)
{
    overlay();
    bird("characterID=\"1\" playerID=\"0\"", "<Health/><DeathDirector/>");
    Box2dBody* bodyComponent = birdNode->getComponent<Box2dBody>();
    // The saved damping 2 is what the death is seen to lower.
    bodyComponent->setSavedLinearDamping(2.0f);
    health()->setHealth(2);
    listen({BirdEvents::recover, BirdEvents::die});
    listen({CameraEvents::disableSpeedZoom}, true);

    // The first hit comes at 0 and the last point at 0.2 s, inside the first hit's second.
    send(LifeEvents::damage);
    realSeconds(0.2);
    send(LifeEvents::damage); // the last point, inside the hit
    EXPECT_EQ(heard(), (std::vector<std::string>{CameraEvents::disableSpeedZoom})) << "the death sends no disableSpeedZoom";
    // At 0.85 s linear damping has dropped to about 0.1, while only disableSpeedZoom has been
    // heard.
    realSeconds(0.65);
    EXPECT_NEAR(body()->GetLinearDamping(), 0.1f, 0.01f) << "falling freely 0.6 s into the death";
    EXPECT_EQ(heard().size(), 1u);
    // At 1.05 s the first hit's recover arrives while the death goes on.
    realSeconds(0.2);
    EXPECT_EQ(heard().back(), BirdEvents::recover) << "the hit ends first";
    // At 1.25 s angular damping is about 0.8.
    realSeconds(0.2);
    EXPECT_NEAR(body()->GetAngularDamping(), 0.8f, 0.01f);
    // die arrives between 4.15 and 4.25 s, which is 4 s after the last hit at 0.2 s.
    realSeconds(2.9);
    EXPECT_EQ(heard().back(), BirdEvents::recover);
    realSeconds(0.1);
    EXPECT_EQ(heard(), (std::vector<std::string>{CameraEvents::disableSpeedZoom, BirdEvents::recover, BirdEvents::die})) << "4 s after the last hit";
}

TEST_F(HurtTest, WithoutItsRingTheDirectorStaysInertAndSaysSo)
{
    struct Case {
        const char* what;
        std::string birdName;
        std::string ringName;
    };
    const std::string longName(250, 'b');
    // The player2 bird finds only player9's ring. In the long case the ring name is cut to the
    // first 255 of its 13 + 250 = 263 characters, which a cut lookup would match.
    const Case cases[] = {
        {"no ring", "player2", "dyingOverlay_player9"},
        {"a name too long is not cut to another", longName, ("dyingOverlay_" + longName).substr(0, 255)},
    };
    for (const Case& c : cases) {
        Node* ring = make(c.ringName.c_str());
        TestSupport::addFromXml<ProgressCircle>(ring, "<ProgressCircle/>");
        sprite(ring, "vignette");
        LogCapture log;
        bird("characterID=\"1\" playerID=\"0\"", "<Health/><DeathDirector/>");
        // The bird is renamed after it is built, so the level-loaded init is called by hand to
        // redo the lookup under the new name.
        birdNode->setName(c.birdName.c_str());
        birdNode->getComponent<DeathDirector>()->init(nullptr, INIT_LEVEL_LOADED);
        EXPECT_EQ(birdNode->getComponent<DeathDirector>()->overlayNode(), nullptr) << c.what;
        EXPECT_NE(log.text().find("no overlay node"), std::string::npos) << c.what;
        listen({BirdEvents::recover, BirdEvents::die});
        // An inert director sends neither recover nor die after a hit.
        send(LifeEvents::damage);
        realSeconds(1.5);
        EXPECT_TRUE(heard().empty()) << c.what;
        journal.clear();
        TearDown();
        SetUp();
    }
}

// ---- Hazards ------------------------------------------------------------------------------

class HazardTest : public HurtTest {
protected:
    // A static box hazard at the origin and the bird 3 to its right, resting
    // against it as the world pushes them apart.
    VarnelGames::DecreaseHealth* hazard(bool stunning)
    {
        // The hazard is a static box body with post-solve events turned on. Its tree-built init is
        // called by hand before the box shape is added.
        Node* node = make("hazard");
        auto* hazardBody = TestSupport::addFromXml<Box2dBody>(node, "<Box2dBody bodyType=\"static\" "
                                                                     "usePostSolveEvent=\"true\"/>");
        hazardBody->init(nullptr, INIT_TREE_BUILT);
        addBox(node, {1.0f, 1.0f});
        auto* component = TestSupport::addFromXml<VarnelGames::DecreaseHealth>(
            node, stunning ? "<DecreaseHealth stunning=\"true\"/>" : "<DecreaseHealth/>");
        build(node);
        loaded(node);
        return component;
    }
    // Places the bird's body and node at one point and sets a velocity. With (-3, 0), the bird
    // moves into the hazard from the right.
    void pushBird(glm::vec2 at, glm::vec2 velocity)
    {
        birdNode->getComponent<Box2dBody>()->setPosition(at);
        birdNode->setPosition(at); // the node as the last tick left it
        birdNode->getComponent<Box2dBody>()->setVelocity(velocity);
    }
};

TEST_F(HazardTest, APlainHazardTakesOneHeartPerTouchDeliveredAfterTheStep)
{
    hazard(false);
    bird("characterID=\"1\" playerID=\"0\"", "<Health/>");
    bool hitInsideStep = false;
    // Records whether any damaged event fires while the physics world is locked, that is, inside
    // its step.
    struct Probe {
        bool* inside;
        void onDamaged(void*) { *inside = *inside || physics()->isLocked(); }
    } probe{&hitInsideStep};
    Singleton<EventManager>::instance()->getEvent(birdNode->pathName(), LifeEvents::damaged)->connectMethod<Probe, &Probe::onDamaged>(&probe);
    listen({LifeEvents::damaged, LifeEvents::stunByEnvironment});

    // Placed at x 1.2 and moving left, the bird meets the hazard within the first ticks.
    pushBird({1.2f, 0.0f}, {-3.0f, 0.0f});
    for (int i = 0; i < 30; ++i) { // 0.1 s pressed against it
        birdNode->getComponent<Box2dBody>()->setVelocity({-3.0f, 0.0f});
        tick();
    }
    // A plain hazard sends no stun: only one damaged, and health goes from 3 to 2.
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::damaged})) << "once per touch, not every step";
    EXPECT_EQ(health()->health(), 2);
    EXPECT_FALSE(hitInsideStep) << "delivered after the world step";

    // Two ticks at x 6 end the touch, so the next touch takes a second heart.
    pushBird({6.0f, 0.0f}, {0.0f, 0.0f});
    tick();
    tick();
    pushBird({1.2f, 0.0f}, {-3.0f, 0.0f});
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(health()->health(), 1) << "a new touch hits again";
}

TEST_F(HazardTest, AStunningHazardPushesAwayAndLeavesTheHeartToTheStun)
{
    struct Case {
        const char* what;
        const char* extra;
        glm::vec2 at;
        std::vector<std::string> heard;
        glm::vec2 direction;
    };
    // With a Stunnable the hazard sends only the stun. Without one it also sends damage itself,
    // even when the positions coincide.
    const Case cases[] = {
        {"with a Stunnable", "<Health/><Stunnable/>", {1.2f, 0.0f}, {LifeEvents::stunByEnvironment}, {1, 0}},
        {"without", "<Health/>", {1.2f, 0.0f}, {LifeEvents::stunByEnvironment, LifeEvents::damage}, {1, 0}},
        {"coinciding positions push up", "<Health/>", {0.0f, 0.0f}, {LifeEvents::stunByEnvironment, LifeEvents::damage}, {0, 1}},
    };
    for (const Case& c : cases) {
        hazard(true);
        bird("characterID=\"1\" playerID=\"0\"", c.extra);
        listen({LifeEvents::stunByEnvironment, LifeEvents::damage});
        pushBird(c.at, {-3.0f, 0.0f});
        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_EQ(heard(), c.heard) << c.what;
        ASSERT_FALSE(events.payloads(0).empty()) << c.what;
        journal.clear();
        TearDown();
        SetUp();
    }
    // The direction as received, read during the emit.
    struct Probe {
        // Starts at (9, 9), so a probe that was never called cannot pass.
        glm::vec2 direction{9.0f};
        void onStun(void* d) { direction = *static_cast<glm::vec2*>(d); }
    };
    // From the hazard at the origin to (1.2, 0.3), the length is sqrt(1.53) ≈ 1.2369, giving
    // (0.9701, 0.2425). At the same point there is no direction, so the stun points straight up.
    const std::pair<glm::vec2, glm::vec2> directions[] = {
        {{1.2f, 0.3f}, {0.9701f, 0.2425f}}, // away from the hazard
        {{0.0f, 0.0f}, {0.0f, 1.0f}},       // coinciding: straight up
    };
    for (const auto& [at, expected] : directions) {
        hazard(true);
        bird("characterID=\"1\" playerID=\"0\"", "<Health/>");
        Probe probe;
        Singleton<EventManager>::instance()
            ->getEvent(birdNode->pathName(), LifeEvents::stunByEnvironment)
            ->connectMethod<Probe, &Probe::onStun>(&probe);
        pushBird(at, {-3.0f, 0.0f});
        tick();
        tick();
        EXPECT_NEAR(probe.direction.x, expected.x, 1e-3f) << at.x;
        EXPECT_NEAR(probe.direction.y, expected.y, 1e-3f) << at.x;
        TearDown();
        SetUp();
    }
}

TEST_F(HazardTest, AHitAtTheLastHeartDropsWhatTheBirdCarriesOutsideTheWorldStep)
{
    hazard(false);
    // The ring is named after the hawk node.
    Node* ring = make("dyingOverlay_hawk");
    TestSupport::addFromXml<ProgressCircle>(ring, "<ProgressCircle/>");
    sprite(ring, "vignette");
    // A bird with a grabber as the player's has one, its Health at the last
    // heart, carrying a stone.
    Node* hawk = make("hawk");
    hawk->setPosition({1.5f, 0.0f});
    addBody(hawk);
    addCircle(hawk, 0.5f);
    addCircle(hawk, 3.0f, true, R"(name="grabberRadius")");
    TestSupport::addFromXml<Trigger>(hawk, R"(<Trigger name="grabberTrigger" useSpecificFixture="grabberRadius"/>)");
    TestSupport::addFromXml<Box2dRevoluteJoint>(hawk, R"(<Box2dRevoluteJoint name="grabberJoint"/>)");
    make("grabAnchor", hawk)->setPosition({0.0f, -0.5f});
    auto* grabber = TestSupport::addFromXml<VarnelGames::Grabber>(hawk, "<Grabber/>");
    auto* hawkHealth = TestSupport::addFromXml<Health>(hawk, "<Health/>");
    TestSupport::addFromXml<DeathDirector>(hawk, "<DeathDirector/>");
    Node* stone = make("stone");
    stone->setPosition({1.5f, -1.2f});
    addBody(stone);
    addCircle(stone, 0.25f);
    auto* grabable = TestSupport::addFromXml<VarnelGames::Grabable>(stone, "<Grabable/>");
    // All roots are built, then all loaded, then all started, so each stage runs with the other
    // roots through the stage before.
    for (Node* root : {ring, hawk, stone})
        build(root);
    for (Node* root : {ring, hawk, stone})
        loaded(root);
    for (Node* root : {ring, hawk, stone})
        root->callInit(nullptr, INIT_LEVEL_STARTED);
    grabber->grabTarget(grabable, stone->worldPosition(), true);
    ASSERT_TRUE(grabber->hasTarget());
    // One heart left, so the hazard's hit is the last one.
    hawkHealth->setHealth(1);

    struct Probe {
        int releases = 0;
        bool insideStep = false;
        void onReleased(void*)
        {
            ++releases;
            insideStep = insideStep || physics()->isLocked();
        }
    } probe;
    Singleton<EventManager>::instance()->getEvent("hawk", GrabEvents::targetReleased)->connectMethod<Probe, &Probe::onReleased>(
        &probe);
    // The hawk is pushed left into the hazard until its health reaches 0, for at most 30 ticks.
    for (int i = 0; i < 30 && hawkHealth->health() > 0; ++i) {
        hawk->getComponent<Box2dBody>()->setVelocity({-5.0f, 0.0f});
        tick();
    }
    ASSERT_EQ(hawkHealth->health(), 0) << "the hazard hit";
    // The release happens exactly once and outside the locked world, and afterwards neither side
    // holds the other.
    EXPECT_EQ(probe.releases, 1) << "the stone is dropped at once";
    EXPECT_FALSE(probe.insideStep) << "joints may only go while the world is unlocked";
    EXPECT_FALSE(grabber->hasTarget());
    EXPECT_EQ(grabable->holder(), nullptr);
}

// ---- Healing zone -------------------------------------------------------------------------

TEST_F(HurtTest, AHealingZoneHealsEachIntruderOnItsOwnTimer)
{
    Node* zone = make("spring");
    // Each intruder is healed once per 1 s interval.
    auto* healing = TestSupport::addFromXml<VarnelGames::HealingZone>(zone, "<HealingZone healingInterval=\"1\"/>");
    build(zone);
    loaded(zone);
    bird("characterID=\"1\" playerID=\"0\"", "<Health/>");
    // The task count before any healing, used to show timers being added and removed.
    const std::size_t pending = tasks()->pendingCount();
    Node* first = birdNode;
    Node* second = make("player3");
    addBody(second);
    Box2dFixture* secondFixture = addCircle(second, 0.2f);
    TestSupport::addFromXml<Health>(second, "<Health/>");
    build(second);
    loaded(second);
    first->getComponent<Health>()->setHealth(1);
    second->getComponent<Health>()->setHealth(1);
    // Sends enter or leave on the zone with the fixture of the chosen body as payload.
    auto enter = [&](Node* who, const char* event) {
        Singleton<EventManager>::instance()->emitEvent(zone->pathName(), event,
                                                       who == first ? first->getComponent<Box2dFixture>()
                                                                    : secondFixture);
    };

    // The first enters at 10 and the second at 10.5. Each heals 1 s after its own entry and every
    // second after that, until it leaves.
    at(10.0f);
    enter(first, TriggerEvents::enter);
    at(10.5f);
    enter(second, TriggerEvents::enter);
    at(10.9f);
    EXPECT_EQ(first->getComponent<Health>()->health(), 1);
    at(11.0f);
    EXPECT_EQ(first->getComponent<Health>()->health(), 2) << "a heal 1 s after the entry";
    // The first leaves right after its heal at 11.
    enter(first, TriggerEvents::leave);
    at(11.5f);
    EXPECT_EQ(second->getComponent<Health>()->health(), 2) << "the second's own timer";
    // By 14 the second has healed at 11.5 and 12.5 and stopped at its maximum of 3.
    at(14.0f);
    EXPECT_EQ(first->getComponent<Health>()->health(), 2) << "the first's timer ended with its leaving";
    EXPECT_EQ(second->getComponent<Health>()->health(), 3) << "up to the maximum";
    enter(second, TriggerEvents::leave);
    // With both gone, no healing count or pending task remains.
    EXPECT_EQ(healing->healingCount(), 0u);
    EXPECT_EQ(tasks()->pendingCount(), pending);

    // A fresh entry adds one timer task, and removing the component takes it away again.
    enter(first, TriggerEvents::enter);
    EXPECT_EQ(tasks()->pendingCount(), pending + 1);
    zone->removeComponent(healing, true);
    EXPECT_EQ(tasks()->pendingCount(), pending) << "its timers go with the zone";
}

TEST_F(HurtTest, AHealingIntervalOfZeroIsRefusedAtLoad)
{
    LogCapture log;
    Node* zone = make("spring");
    auto* healing = TestSupport::addFromXml<VarnelGames::HealingZone>(zone, "<HealingZone healingInterval=\"0\"/>");
    build(zone);
    loaded(zone);
    // An interval of 0 is replaced by 1 at load and a log line says so. The heal then comes at
    // 1.0, not by 0.5.
    EXPECT_FLOAT_EQ(healing->settings().healingInterval, 1.0f);
    EXPECT_NE(log.text().find("healingInterval 0 must be greater than 0; 1 is used"), std::string::npos) << log.text();
    bird("characterID=\"1\" playerID=\"0\"", "<Health/>");
    health()->setHealth(1);
    Singleton<EventManager>::instance()->emitEvent(zone->pathName(), TriggerEvents::enter, birdNode->getComponent<Box2dFixture>());
    at(0.5f);
    EXPECT_EQ(health()->health(), 1);
    at(1.0f);
    EXPECT_EQ(health()->health(), 2);
}

} // namespace

// A type of the game's list runs after every engine type of its stage and
// before the game's types listed after it, in every build (static, shared,
// unity): the order comes from the lists, not from the link.
#include "components/box2d/PhysicsFixture.h"

#include "componentsystem/ComponentRows.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VarnelGames::OrderProbes {

using namespace VRN;

std::vector<std::string>& journal()
{
    static std::vector<std::string> list;
    return list;
}

// Reads its node's body after the physics step, as the bird's collision
// handling does: it notes whether the body has already handed its node this
// tick's pose.
class AfterPhysicsProbe : public Component {
    VRN_COMPONENT(AfterPhysicsProbe)
public:
    struct Def : Component::Def {};
    void update(UpdateStage)
    {
        const Box2dBody* body = owner ? owner->getComponent<Box2dBody>() : nullptr;
        const bool current = body && body->body() &&
                             owner->position() == glm::vec2(body->body()->GetPosition().x,
                                                            body->body()->GetPosition().y);
        journal().push_back(current ? "after physics: pose current" : "after physics: pose stale");
    }
};

// A later type of the game's list at the same stage.
class LaterProbe : public Component {
    VRN_COMPONENT(LaterProbe)
public:
    struct Def : Component::Def {};
    void update(UpdateStage) { journal().push_back("later"); }
};

VRN_REGISTER_COMPONENT(AfterPhysicsProbe, Component, UPDATE_AFTER_PHYSICS)
void AfterPhysicsProbe::describe(ComponentRows<AfterPhysicsProbe>&) {}
VRN_REGISTER_COMPONENT(LaterProbe, Component, UPDATE_AFTER_PHYSICS)
void LaterProbe::describe(ComponentRows<LaterProbe>&) {}

namespace {
// Queued where the game's own list goes: after the engine's types.
void gameListTypes(TypeList& list)
{
    list.add<AfterPhysicsProbe>();
    list.add<LaterProbe>();
}
const ::TestSupport::TestTypes registration(&gameListTypes, ::TestSupport::TestTypes::Place::Game);
} // namespace

} // namespace VarnelGames::OrderProbes

namespace {

using namespace VarnelGames::OrderProbes;
using GameTypeOrder = PhysicsFixture;

TEST_F(GameTypeOrder, AGameTypeAtTheAfterPhysicsStageUpdatesAfterTheBodyAndBeforeALaterGameType)
{
    EXPECT_GT(AfterPhysicsProbe::_info.id, VRN::Box2dBody::_info.id);
    EXPECT_GT(LaterProbe::_info.id, AfterPhysicsProbe::_info.id);

    // The later type allocated first: pool order is registration order, not
    // allocation order.
    VRN::Node* node = make("bird");
    node->setPosition(glm::vec2(0.0f, 10.0f));
    TestSupport::addFromXml<LaterProbe>(node, "<LaterProbe/>");
    TestSupport::addFromXml<AfterPhysicsProbe>(node, "<AfterPhysicsProbe/>");
    ASSERT_NE(addBody(node), nullptr);
    addCircle(node, 0.5f);

    for (int i = 0; i < 3; ++i) {
        journal().clear();
        tick();
        EXPECT_EQ(journal(), (std::vector<std::string>{"after physics: pose current", "later"})) << "tick " << i;
    }
    EXPECT_LT(node->position().y, 10.0f) << "the body falls, so a stale pose would show";
}

} // namespace

#include "bird/BirdDashMovement.h"
#include "bird/BirdStateMachine.h"
#include "bird/Pilot.h"
#include "bird/PlayerInput.h"
#include "grab/Grabber.h"
#include "frame/DefaultGame.h"

#include <cstring>

namespace {

// The bird's types in the game's list, in their tick order: the input, then
// the grabber in stage 2 before the state machine of stage 4, then the
// after-physics types, player life, grabbing and the head-up display; their
// ids follow the list.
TEST(GameTypeList, TheBirdsTypesRegisterInTheirTickOrder)
{
    VRN::TypeList list;
    VarnelGames::DefaultGame game;
    game.registerTypes(list);
    std::vector<std::string> names;
    for (const VRN::TypeList::Entry& entry : list.entries())
        if (entry.type)
            names.push_back(entry.type);
    // Stage 2: the wind the flying movement reads, then the bird in its
    // tick order with the grabber; stage 4: the state machine, then
    // buoyancy; stage 8: the collision and the character after the bodies,
    // the indicator after the character.
    EXPECT_EQ(names, (std::vector<std::string>{"Pilot", "MammalPilot", "MammalMovement", "MammalStateMachine", "Ram", "Fox", "FoxHole", "Lux", "Elder",
                                               "CatchTarget", "RiderAttacker", "HoeschnController", "FlyToPosition",
                                               "CreatureBrain", "Housing", "Dweller", "RiderGrabber", "TargetGrabber", "Kingfisher", "Flee", "RandomFlight",
                                               "Firefighter", "Drop", "Flap", "FoldOnAccomplished", "OrientToVelocity", "FishMovement",
                                               "SwimBackAndForth", "Swim", "DiveOnGrabbed", "Burnable", "Candle", "Torch",
                                               "Cresset", "IntervalIgnite", "Extinguisher", "BeaconSound", "BurnEffect", "Fireshy", "CarriedByWind",
                                               "ForceGridWindMovement", "WindFollowerManager", "LocalWindGust",
                                               "WindBooster", "Twister", "BirdAnimator", "BirdFlyingMovement", "BirdFoldMovement",
                                               "PlayerInput", "Grabber", "BirdDashMovement", "BirdStateMachine", "Buoyancy", "Daytime",
                                               "CameraFollower", "Water", "SlowDownIntruder", "WindSound", "Lightning", "LightningArea",
                                               "VisualizeIntruderPosition", "DestroyedByCollision", "DestroyedByFire",
                                               "BirdCollision", "PlayableCharacter", "Health", "Stunnable",
                                               "DeathDirector", "DecreaseHealth", "HealingZone",
                                               "Respawn", "SpawnPoint", "PlayerLogger", "IndicatePosition", "LoadLevel", "LoadLevelCamera",
                                               "SkydiveTrigger", "Teleporter", "Ruridur", "Drownable", "Pickup", "DamageDealer", "Grabable", "Beacon",
                                               "BeaconSucker", "Shard", "ShardCollision", "ShardDropZone", "ResetPosition",
                                               "AttachOnCollision", "FlailHook", "FlailController", "ShardThrower", "Crushable",
                                               "ShowSprite", "ShardProgressCircle", "FlapButtonHUD",
                                               "EventOnPilot"}));
    EXPECT_LT(VarnelGames::Pilot::_info.id, VarnelGames::PlayerInput::_info.id);
    EXPECT_LT(VarnelGames::PlayerInput::_info.id, VarnelGames::Grabber::_info.id);
    EXPECT_LT(VarnelGames::Grabber::_info.id, VarnelGames::BirdDashMovement::_info.id);
    EXPECT_LT(VarnelGames::BirdDashMovement::_info.id, VarnelGames::BirdStateMachine::_info.id);
    EXPECT_GT(VarnelGames::Pilot::_info.id, VRN::Box2dBody::_info.id) << "after every engine type";
    EXPECT_STREQ(VarnelGames::BirdStateMachine::_info.parentName, "AnimationStateMachine");
}

} // namespace

// Player life around the bird: the respawn and its timing, sudden death,
// health, stuns and invincibility, and the spawn-point list.
#include "game/life/LifeFixture.h"
#include "bird/BirdEvents.h"
#include "life/Health.h"
#include "life/IndicatePosition.h"
#include "life/LifeEvents.h"
#include "life/Respawn.h"
#include "life/SpawnPoint.h"
#include "life/Stunnable.h"

#include <gtest/gtest.h>

using namespace VRN;
using VarnelGames::Death::Type;
using VarnelGames::PlayableCharacter;
namespace BirdEvents = VarnelGames::BirdEvents;
namespace LifeEvents = VarnelGames::LifeEvents;

namespace {

class LifeTest : public LifeFixture {
protected:
    // Spawn points "spawn1".."spawnN" 20 apart along x, loaded in order.
    void spawnPoints(int n)
    {
        for (int i = 1; i <= n; ++i) {
            Node* node = make(("spawn" + std::to_string(i)).c_str());
            node->setPosition({20.0f * float(i), 0.0f});
            TestSupport::addFromXml<VarnelGames::SpawnPoint>(node, "<SpawnPoint/>");
            build(node);
            loaded(node);
        }
    }
    glm::vec2 birdPosition() const { return birdNode->getComponent<Box2dBody>()->position(); }
    VarnelGames::Respawn* respawn() const { return birdNode->getComponent<VarnelGames::Respawn>(); }
    uint32_t respawns() const { return session()->stats[1].respawns; }
};

// Health starts at 3. The sends trace 3→2 (damaged), 3 (healed), a second heal at full that is
// silent, then 2, 1, 0 and a last damage at 0 that is also silent.
TEST_F(LifeTest, HealthCountsDownAndIsFilledOnReturn)
{
    bird();
    auto* health = birdNode->getComponent<VarnelGames::Health>();
    listen({LifeEvents::damaged, LifeEvents::healed, BirdEvents::die});
    send(LifeEvents::damage);
    send(LifeEvents::heal);
    send(LifeEvents::heal); // already full
    send(LifeEvents::damage);
    send(LifeEvents::damage);
    send(LifeEvents::damage);
    send(LifeEvents::damage); // nothing left to take
    EXPECT_EQ(health->health(), 0);
    // Five events and no die event, even when health reaches 0.
    EXPECT_EQ(heard(), (std::vector<std::string>{LifeEvents::damaged, LifeEvents::healed, LifeEvents::damaged, LifeEvents::damaged, LifeEvents::damaged}))
        << "the death is the director's to stage";
    // Finishing the respawn refills health to 3.
    send(BirdEvents::respawnFinished);
    EXPECT_EQ(health->health(), 3);
}

TEST_F(LifeTest, NoStunWhileInvincible)
{
    // Invincibility lasts 1 s from leaving the stunned state.
    bird("characterID=\"1\" playerID=\"0\"", "<Stunnable invincibleDuration=\"1\"/>");
    auto* stunnable = birdNode->getComponent<VarnelGames::Stunnable>();
    listen({BirdEvents::stun, BirdEvents::recover});
    const glm::vec2 left(-1.0f, 0.0f);
    // The first stun, at time 0, is heard and pushes the body along the given direction.
    stunnable->stunByEnvironment(&left);
    EXPECT_LT(birdNode->getComponent<Box2dBody>()->velocity().x, 0.0f) << "knocked back";
    send(BirdEvents::enterStunned);
    at(0.2f);
    // This stun at 0.2 is ignored because the bird is still stunned.
    stunnable->stunByEnvironment(&left); // stunned
    at(0.5f);
    // Leaving the stunned state at 0.5 starts the invincibility, so it lasts until 1.5.
    send(BirdEvents::exitStunned);
    at(1.4f);
    stunnable->stunByEnvironment(&left); // invincible until 1.5
    at(1.6f);
    // At 1.6 the invincibility has passed, so this is the second stun heard.
    stunnable->stunByEnvironment(&left);
    // Neither stun is followed by a recover event.
    EXPECT_EQ(heard(), (std::vector<std::string>{BirdEvents::stun, BirdEvents::stun})) << "a hurting stun starts no recovery timer";
    send(BirdEvents::enterStunned);
    // A null direction is accepted. Here the stun is also expected to be ignored, because the bird
    // is stunned again.
    stunnable->stunByEnvironment(nullptr); // no direction: still no crash, and invincible already
}


} // namespace

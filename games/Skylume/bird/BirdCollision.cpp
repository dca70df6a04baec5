/*
 * Watches for ground beneath the bird and reacts to hard contacts. Each stage 8 update casts a ray
 * straight down from the node, as long as the ground collision distance. The nearest static,
 * non-sensor environment fixture it hits counts as ground when its normal's y exceeds the ground
 * inclination. The stored normal feeds the hard-headed and toward-ground queries, which compare it
 * with the pilot's steering. Box2D post-solve contacts play a knock scaled by impact speed and,
 * above the crash threshold, burst the feather and dust particles.
 */
#include "bird/BirdCollision.h"

#include "bird/Pilot.h"

#include "audio/SoundManager.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/ContactEvents.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

// Runs only in stage 8.
VRN_REGISTER_COMPONENT(BirdCollision, Component, UPDATE_8)

namespace {

// The ratio is impact speed over kKnockFullSpeed, so a knock needs an impact speed of at least 30.
constexpr float kKnockFrom = 0.3f;       // impact ratio from which a contact knocks
constexpr float kKnockFullSpeed = 100.0f; // impact speed of a full-volume knock

Box2dManager* collisionPhysics()
{
    return Singleton<Box2dManager>::instance();
}

} // namespace

void BirdCollision::describe(ComponentRows<BirdCollision>& rows)
{
    rows.settings<&BirdCollision::m_settings>()
        .bind<&Settings::crashThreshold>(PropertyType::f32, "crashThreshold", "step=0.1 min=0 max=200 atLeast=0")
        .bind<&Settings::groundCollisionDistance>(PropertyType::f32, "groundCollisionDistance", "atLeast=0")
        .bind<&Settings::groundInclination>(PropertyType::f32, "groundInclination")
        .bind<&Settings::hardHeadedAngle>(PropertyType::f32, "hardHeadedAngle");
    // Read-only properties exposing what update computed last.
    rows.objectTable()
        .readOnly<&BirdCollision::hasGroundCollision>(PropertyType::boolType, "hasGroundCollision")
        .readOnly<&BirdCollision::groundCollisionNormal>(PropertyType::V2f, "groundCollisionNormal")
        .readOnly<&BirdCollision::isHardHeaded>(PropertyType::boolType, "isHardHeaded")
        .readOnly<&BirdCollision::isFlyingTowardsGround>(PropertyType::boolType, "isFlyingTowardsGround");
}

void BirdCollision::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        // FLT_MAX means "no hit"; update resets it each tick.
        m_nearest = FLT_MAX;
        m_feathers = nullptr;
        m_dust = nullptr;
        m_body = nullptr;
        m_pilot = nullptr;
        m_joined = nullptr;
        m_knocks.fill(nullptr);
        m_groundCollision = false;
    } else if (stage == INIT_TREE_BUILT) {
        m_body = owner ? owner->getComponent<Box2dBody>() : nullptr;
        m_pilot = owner ? owner->getComponent<Pilot>() : nullptr;
        if (owner && (!m_body || !m_pilot))
            VRN_COMPONENT_LOG(Warning, "no %s on the node; the bird finds no ground", m_body ? "Pilot" : "Box2dBody");
        // The node's path is final now: the body's post-solve event is scoped by it.
        NodeEvents::rejoin<BirdCollision, &BirdCollision::onPostSolveCollision>(this, m_joined,
                                                                                ContactEvents::postSolveCollision);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // The environment category bits are read at level load; ReportFixture filters by them.
        m_environment = collisionPhysics()->collisionCategory("environment");
        glm::vec4 color(0.0f);
        // The feathers take the PlayableCharacter's colour; without one they get a zero colour.
        if (Component* character = owner->getComponent("PlayableCharacter", nullptr, true))
            if (PropertyBase* property = character->getProperty("color"))
                property->getValue(character, &color);
        m_feathers = nullptr;
        m_dust = nullptr;
        if (Node* child = owner->getChildBySymbol(Symbolize("crashFeather"), false)) {
            m_feathers = child->getComponentThatImplements<ParticleSystem>();
            if (m_feathers) {
                m_feathers->setColor(color);
                // Both particle systems start disabled and are enabled on a crash.
                m_feathers->setEnabled(false);
            }
        }
        if (Node* child = owner->getChildBySymbol(Symbolize("crashDust"), false)) {
            m_dust = child->getComponentThatImplements<ParticleSystem>();
            if (m_dust)
                m_dust->setEnabled(false);
        }
        static const char* const knocks[] = {"birdCollideStone1", "birdCollideStone2", "birdCollideStone3"};
        for (std::size_t i = 0; i < m_knocks.size(); ++i)
            m_knocks[i] = Singleton<SoundManager>::instance()->getFor({this, nullptr}, FixedSymbolize(knocks[i]));
    }
}

void BirdCollision::deInit()
{
    NodeEvents::rejoin<BirdCollision, &BirdCollision::onPostSolveCollision>(this, m_joined, nullptr);
    Component::deInit();
}

void BirdCollision::update(UpdateStage)
{
    if (!m_body || !m_body->body() || !owner)
        return;
    b2World* world = collisionPhysics()->world();
    m_nearest = FLT_MAX;
    // Box2D asserts on a ray of no length; a probe of no length finds nothing.
    if (world && m_settings.groundCollisionDistance > 0.0f && std::isfinite(m_settings.groundCollisionDistance)) {
        m_origin = owner->worldPosition();
        const b2Vec2 from(m_origin.x, m_origin.y);
        const b2Vec2 to(m_origin.x, m_origin.y - m_settings.groundCollisionDistance);
        if (std::isfinite(from.x) && std::isfinite(from.y))
            world->RayCast(this, from, to);
    }
    // Only a hit nearer than the probe length counts. A flat floor has normal y = 1 and a wall y =
    // 0, so with an inclination of 0.7 the floor is ground and the wall is not.
    if (m_settings.groundCollisionDistance > m_nearest) {
        m_groundCollision = m_hitNormal.y > m_settings.groundInclination;
        if (m_groundCollision)
            m_groundNormal = m_hitNormal;
    } else {
        // The previous normal is kept but unused while there is no ground.
        m_groundCollision = false;
    }
}

float BirdCollision::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float)
{
    // Fixtures that are not environment, are sensors or are not static are ignored.
    if ((fixture->GetFilterData().categoryBits & m_environment) == 0 || fixture->IsSensor()
        || fixture->GetBody()->GetType() != b2_staticBody)
        return 1.0f;
    const float d = glm::length(glm::vec2(point.x, point.y) - m_origin);
    if (d < m_nearest) {
        m_nearest = d;
        m_hitNormal = glm::vec2(normal.x, normal.y);
    }
    // Returning 1 keeps the full ray, so every fixture along it is reported and the nearest is
    // picked here.
    return 1.0f;
}

float BirdCollision::steeringCosine() const
{
    glm::vec2 s = m_pilot ? m_pilot->direction() : glm::vec2(0.0f);
    const float q = glm::dot(s, s);
    // Zero steering gives cosine 0, which is neither hard-headed nor toward the ground.
    s = q == 0.0f ? glm::vec2(0.0f) : s / std::sqrt(q);
    return glm::dot(s, m_groundNormal);
}

bool BirdCollision::isHardHeaded() const
{
    // hardHeadedAngle − 1 is the cosine bound: 0.3 needs a cosine below −0.7, steering nearly
    // straight into the ground.
    return m_groundCollision && steeringCosine() < m_settings.hardHeadedAngle - 1.0f;
}

bool BirdCollision::isFlyingTowardsGround() const
{
    // Any steering with a component into the ground surface.
    return m_groundCollision && steeringCosine() < 0.0f;
}

void BirdCollision::onPostSolveCollision(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    if (!info || !info->impulse || info->impulse->count < 1 || !m_body || !m_body->body())
        return;
    const float mass = m_body->mass();
    if (!(mass > 0.0f))
        return;
    // The first contact point's normal impulse divided by mass gives the impact speed.
    const float speed = info->impulse->normalImpulses[0] / mass;
    playKnock(std::min(speed / kKnockFullSpeed, 1.0f));
    // Written negated so that a NaN speed never counts as a crash.
    if (!(speed > m_settings.crashThreshold))
        return;
    // A burst already emitting is not restarted.
    if (m_feathers && !m_feathers->isEmitting()) {
        // The emitter reads degrees. The burst turns against the body's
        // rotation, so the feathers spray back from where the head hit.
        m_feathers->setAngle(-glm::degrees(m_body->angle()));
        m_feathers->setEnabled(true);
        m_feathers->reset();
    }
    if (m_dust && !m_dust->isEmitting()) {
        m_dust->setEnabled(true);
        m_dust->reset();
    }
}

void BirdCollision::playKnock(float ratio)
{
    // A NaN ratio is also rejected.
    if (!(ratio >= kKnockFrom))
        return;
    // One of the three knocks is picked at random.
    Sound* knock = m_knocks[static_cast<std::size_t>(std::rand() % 3)];
    // One knock at a time: a bird grinding along a wall is one sound, not one per tick.
    if (!knock || m_knockVoice.isPlaying())
        return;
    knock->play(&m_knockVoice, true);
    // Louder for harder hits, up to full volume at kKnockFullSpeed.
    m_knockVoice.setVolume(ratio);
    m_knockVoice.setPaused(false);
}

} // namespace VarnelGames

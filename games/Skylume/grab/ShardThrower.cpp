/*
 * Throws whatever the node's Grabber holds. startThrowing records the velocity, works out a target
 * rotation for the node and switches the component on. Each update then turns the node's body by
 * torque in proportion to the remaining angle. Once that angle falls under throwAngle, the held
 * object is force-released and given the recorded velocity. setActive ties the node's NodeAnimator
 * to the throw, switching it off while a throw runs and on otherwise; m_throwing, m_throwVelocity
 * and m_targetRotation carry the throw from startThrowing to update.
 */
#include "grab/ShardThrower.h"

#include "grab/Grabable.h"
#include "grab/Grabber.h"

#include "components/box2d/Box2dBody.h"
#include "components/spatial/NodeAnimator.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "platform/Logger.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(ShardThrower, Component, UPDATE_2)

void ShardThrower::describe(ComponentRows<ShardThrower>& rows)
{
    rows.settings<&ShardThrower::m_settings>()
        .bind<&Settings::throwAngle>(PropertyType::f32, "throwAngle")
        .bind<&Settings::throwTorque>(PropertyType::f32, "throwTorque");
}

namespace {

// Into -pi..pi, the remainder keeping the dividend's sign.
float wrapAngle(float angle)
{
    const float twoPi = glm::two_pi<float>();
    // fmod keeps the dividend's sign, so one correction is enough: 7 comes out as 0.717, and -4
    // stays -4 after fmod and is then lifted to 2.283.
    float r = std::fmod(angle, twoPi);
    if (r > glm::pi<float>())
        r -= twoPi;
    else if (r < -glm::pi<float>())
        r += twoPi;
    return r;
}

} // namespace

void ShardThrower::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Level load ends by switching the thrower off, which also switches the animator on, so an
    // idle node animates from the start.
    if (stage == INIT_ALLOCATED) {
        m_throwing = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED)
        setActive(false);
}

void ShardThrower::deInit()
{
    m_throwing = false;
    Component::deInit();
}

void ShardThrower::setActive(bool active)
{
    // Activation goes through only after startThrowing has set m_throwing; switching off is not
    // blocked.
    if (active && !m_throwing)
        return;
    if (NodeAnimator* animator = owner ? owner->getComponent<NodeAnimator>() : nullptr)
        animator->setActive(!active);
    Component::setActive(active);
}

void ShardThrower::startThrowing(glm::vec2 velocity)
{
    const float length = glm::length(velocity);
    // The negated comparison also refuses a NaN length, which compares false with everything.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        VRN_COMPONENT_LOG(Warning, "throw velocity (%g, %g) has no direction; nothing is thrown",
                          static_cast<double>(velocity.x), static_cast<double>(velocity.y));
        return;
    }
    m_throwing = true;
    m_throwVelocity = velocity;
    const glm::vec2 direction = velocity / length;
    // Rounding can take the normalised component past 1.
    float a = std::acos(std::clamp(direction.x, -1.0f, 1.0f)) * 57.2958f;
    const float radians = a * 0.0174533f;
    const glm::vec2 turned(std::cos(radians), std::sin(radians));
    // acos yields only 0..180 degrees, so the sign is recovered by rebuilding the direction from
    // the angle and mirroring it on a mismatch: velocity (0, -3) gives direction (0, -1), acos
    // gives 90, the rebuilt (0, 1) differs, so a becomes -90 degrees, then -pi/2 radians.
    if (!(std::fabs(turned.x - direction.x) < 0.01f && std::fabs(turned.y - direction.y) < 0.01f))
        a = -a;
    a *= 0.0174533f;
    const float rotation = owner ? owner->rotation() : 0.0f;
    // Picks the side of the velocity the node turns to: with a = -pi/2 and rotation 0, e is 0, so
    // the target is a - pi/2 = -pi.
    const float e = std::fabs(wrapAngle(a + glm::half_pi<float>() - rotation));
    m_targetRotation = e > glm::half_pi<float>() ? a + glm::half_pi<float>() : a - glm::half_pi<float>();
    setActive(true);
}

void ShardThrower::update(UpdateStage)
{
    Grabber* grabber = owner ? owner->getComponent<Grabber>() : nullptr;
    Grabable* target = grabber ? grabber->target() : nullptr;
    Box2dBody* targetBody = target && target->owner ? target->owner->getComponent<Box2dBody>() : nullptr;
    Box2dBody* body = owner->getComponent<Box2dBody>();
    if (!targetBody || !targetBody->body() || !body || !body->body()) {
        VRN_COMPONENT_LOG(Warning, "%s", "nothing held to throw (or no body); the throw is given up");
        m_throwing = false;
        setActive(false);
        return;
    }
    const float diff = wrapAngle(m_targetRotation - owner->rotation());
    // The release happens once the wrapped difference is below throwAngle (0.2 by default); until
    // then the torque is diff times throwTorque, e.g. 0.5 * 100 = 50.
    if (diff < m_settings.throwAngle) {
        target->forceRelease();
        b2Body* thrown = targetBody->body();
        // A static body is released but keeps its own velocity.
        if (thrown->GetType() != b2_staticBody)
            thrown->SetLinearVelocity(b2Vec2(m_throwVelocity.x, m_throwVelocity.y));
        m_throwing = false;
        setActive(false);
        return;
    }
    body->applyTorque(diff * m_settings.throwTorque, false);
}

} // namespace VarnelGames

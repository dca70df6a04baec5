/*
 * Each update, above the speed threshold, mirrors the node through its x scale when auto-flip
 * finds the creature moving backwards, then applies a torque that turns the body toward the angle
 * of its motion. The angle is measured in the mirrored frame and can be compressed by
 * limitedAngle. Its error is wrapped so the body turns the short way round.
 */
#include "creatures/fish/OrientToVelocity.h"
#include "creatures/fish/FishCommon.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/box2d/Box2dBody.h"
#include "core/Node.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace FishCommon;

using namespace VRN;

VRN_REGISTER_COMPONENT(OrientToVelocity, Component, UPDATE_4)

namespace {

// fmod keeps the sign, so one shift brings (-2pi, 2pi) into [-pi, pi]: 3pi/2 becomes -pi/2.
float wrapped(float a)
{
    a = std::fmod(a, 2.0f * Pi);
    if (a > Pi)
        a -= 2.0f * Pi;
    else if (a < -Pi)
        a += 2.0f * Pi;
    return a;
}
} // namespace

void OrientToVelocity::describe(ComponentRows<OrientToVelocity>& rows)
{
    rows.settings<&OrientToVelocity::m_settings>()
        .bind<&Settings::postureFactor>(PropertyType::f32, "postureFactor", "step=10 min=0")
        .bind<&Settings::speedThreshold>(PropertyType::f32, "speedThreshold", "step=0.5 min=0");
    rows.bind<&Def::autoFlip, &OrientToVelocity::autoFlip, &OrientToVelocity::setSavedAutoFlip>(
            PropertyType::boolType, "autoFlip")
        .bind<&Def::flipThreshold, &OrientToVelocity::flipThreshold, &OrientToVelocity::setSavedFlipThreshold>(
            PropertyType::f32, "flipThreshold", "step=0.5 min=0 max=50");
    rows.settings<&OrientToVelocity::m_settings>().bind<&Settings::limitAngle>(PropertyType::boolType, "limitAngle");
    rows.objectTable().readOnly<&OrientToVelocity::isFlipped>(PropertyType::boolType, "flipped", "");
}

void OrientToVelocity::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_flipped = false;
        m_body = 0;
        m_hasBody = false;
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        auto* body = owner->getComponent<Box2dBody>();
        m_hasBody = body != nullptr;
        m_body = body ? body->handle : 0;
        if (!body)
            VRN_COMPONENT_LOG(Warning, "%s", "no Box2dBody on the node; the creature is not turned");
    }
}

float OrientToVelocity::signedAngle(glm::vec2 from, glm::vec2 to)
{
    // acos gives only the size of the angle; turning `from` by +a and comparing the result with
    // `to` settles the sign. From (1, 0) to (0, -1): a = pi/2 lands on (0, 1), which misses, so
    // the result is -pi/2.
    const float c = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    float a = std::acos(c);
    const glm::vec2 turned(from.x * std::cos(a) - from.y * std::sin(a), from.x * std::sin(a) + from.y * std::cos(a));
    if (std::fabs(turned.x - to.x) > 0.01f || std::fabs(turned.y - to.y) > 0.01f)
        a = -a;
    return wrapped(a);
}

float OrientToVelocity::limitedAngle(float a)
{
    // pi/3 becomes pi/6, 2pi/3 becomes 5pi/6 and -2pi/3 becomes -5pi/6; 0, exactly +-pi/2 and -pi
    // pass through unchanged.
    constexpr float h = Pi / 2.0f;
    if (a > 0.0f && a < h)
        return a / 2.0f;
    if (a > h)
        return a / 2.0f + h;
    if (a > -Pi && a < -h)
        return a / 2.0f - h;
    if (a > -h && a < 0.0f)
        return a / 2.0f;
    return a;
}

void OrientToVelocity::update(UpdateStage)
{
    Box2dBody* body = m_hasBody ? Box2dBody::getComponent(m_body) : nullptr;
    if (!body || !body->body() || !owner)
        return;
    b2Body* physics = body->body();
    const glm::vec2 v(physics->GetLinearVelocity().x, physics->GetLinearVelocity().y);
    const float speed = glm::length(v);
    if (m_settings.speedThreshold > speed)
        return;
    const glm::vec2 dir = speed > 0.0f ? v / speed : FORWARD_VECTOR;
    if (m_autoFlip) {
        // Hysteresis: an unflipped creature flips when v.x drops below -flipThreshold, and a
        // flipped one unflips when v.x reaches +flipThreshold. With threshold 2, v.x = -1 keeps
        // either state.
        const float t = m_flipped ? m_flipThreshold : -m_flipThreshold;
        m_flipped = t > v.x;
    }
    const float s = m_flipped ? -1.0f : 1.0f;
    owner->setScale(glm::vec2(s, owner->scale().y));
    // Mirroring puts the angle in the node's own frame: swimming left at (-1, 0) while flipped
    // gives d = (1, 0) and a target of 0.
    const glm::vec2 d = s * dir;
    float a = signedAngle(FORWARD_VECTOR, d);
    if (m_settings.limitAngle)
        a = limitedAngle(a);
    const float e = wrapped(a - physics->GetAngle());
    const float torque = m_settings.postureFactor * (e - 0.1f * physics->GetAngularVelocity());
    if (std::isfinite(torque))
        body->applyTorque(torque, true);
}

} // namespace VarnelGames

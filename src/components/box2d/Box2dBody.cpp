#include "components/box2d/Box2dBody.h"

#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "core/Node.h"
#include "core/NodeUtils.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <glm/mat3x2.hpp>

#include <cmath>
#include <cstdint>

namespace VRN {

namespace {

b2World* physicsWorld() { return Singleton<Box2dManager>::instance()->world(); }

void followNode(Component* body) { static_cast<Box2dBody*>(body)->adaptToNodeTransformation(true, true); }

} // namespace

VRN_REGISTER_COMPONENT(Box2dBody, Component, UPDATE_AFTER_PHYSICS)

// The setters need the body: the body itself starts from Box2D's defaults.
void Box2dBody::describe(ComponentRows<Box2dBody>& rows)
{
    rows.bind<&Def::position, &Box2dBody::position, &Box2dBody::setPosition>(PropertyType::V2f, "position")
        .bind<&Def::angle, &Box2dBody::angle, &Box2dBody::setAngle>(PropertyType::f32, "angle", "step=0.1")
        .bind<&Def::bodyType, &Box2dBody::bodyType, &Box2dBody::setBodyType>(PropertyType::BodyType, "bodyType");
}

void Box2dBody::staticInitialise()
{
    // Node edits move the body (and its children's bodies) along.
    NodeUtils::setBodyFollow(_info.id, &followNode);
}

float Box2dBody::wrapAngle(float angle)
{
    constexpr float pi = 3.14159265358979323846f;
    const float r = std::fmod(angle, 2.0f * pi);
    if (r > pi)
        return r - 2.0f * pi;
    if (r < -pi)
        return r + 2.0f * pi;
    return r;
}

void Box2dBody::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_body = nullptr;
        m_placed = false;
        b2World* world = physicsWorld();
        if (!world) {
            VRN_COMPONENT_LOG(Warning, "there is no physics world; the component has no body");
            return;
        }
        if (world->IsLocked()) {
            VRN_COMPONENT_LOG(Warning, "the physics world is stepping; no body is created");
            return;
        }
        // Box2D's default body (static, at the origin); the record places it.
        b2BodyDef def;
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        m_body = world->CreateBody(&def);
    } else if (stage == INIT_TREE_BUILT) {
        // The physics moves each body by itself: the node keeps its place on
        // screen but stops following its parent.
        if (owner && owner->parent()) {
            const glm::mat3x2 world = owner->transformation();
            owner->setUseParentTransform(false);
            owner->setDirty();
            owner->setBoundingBoxDirty(true, true);
            owner->setTransformation(world);
        }
        adaptToNodeTransformation(false, false);
    }
}

void Box2dBody::deInit()
{
    Component::deInit();
    if (!m_body)
        return;
    b2World* world = physicsWorld();
    if (!world) {
        // The world went first and took the body with it.
        m_body = nullptr;
        return;
    }
    if (world->IsLocked()) {
        VRN_COMPONENT_LOG(Warning, "the physics world is stepping; the body is not destroyed");
        // It outlives the component: let nothing read the component back from it.
        m_body->GetUserData().pointer = 0;
        for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext())
            f->GetUserData().pointer = 0;
        m_body = nullptr;
        return;
    }
    // Box2D destroys the fixtures with the body: their components forget them.
    for (b2Fixture* f = m_body->GetFixtureList(); f;) {
        b2Fixture* next = f->GetNext();
        if (auto* fixture = reinterpret_cast<Box2dFixture*>(f->GetUserData().pointer))
            fixture->onFixtureDestroyed(f);
        f = next;
    }
    world->DestroyBody(m_body);
    m_body = nullptr;
}

glm::vec2 Box2dBody::position() const
{
    if (!m_body)
        return glm::vec2(0.0f);
    const b2Vec2& p = m_body->GetPosition();
    return glm::vec2(p.x, p.y);
}

void Box2dBody::setPosition(const glm::vec2& position)
{
    if (!m_body)
        return;
    m_body->SetTransform(b2Vec2(position.x, position.y), m_body->GetAngle());
    m_body->SetAwake(true);
    m_placed = true;
}

float Box2dBody::angle() const { return m_body ? m_body->GetAngle() : 0.0f; }

void Box2dBody::setAngle(float angle)
{
    if (!m_body)
        return;
    m_body->SetTransform(m_body->GetPosition(), angle);
    m_placed = true;
}

int32_t Box2dBody::bodyType() const { return m_body ? static_cast<int32_t>(m_body->GetType()) : 2; }

void Box2dBody::setBodyType(int32_t type)
{
    if (type < b2_staticBody || type > b2_dynamicBody) {
        VRN_COMPONENT_LOG(Warning, "unknown body type %d; the type is kept", static_cast<int>(type));
        return;
    }
    if (m_body)
        m_body->SetType(static_cast<b2BodyType>(type));
}

void Box2dBody::adaptToNodeTransformation(bool children, bool parents)
{
    if (!m_body || !owner)
        return;
    const glm::mat3x2& m = owner->transformation();
    setPosition(m[2]);
    setAngle(wrapAngle(std::atan2(m[0].y, m[1].y)));
    if (children) {
        for (Node* child : owner->children()) {
            if (auto* body = child ? child->getComponent<Box2dBody>() : nullptr)
                body->adaptToNodeTransformation(true, false);
        }
    }
    if (parents && owner->parent()) {
        if (auto* body = owner->parent()->getComponent<Box2dBody>())
            body->adaptToNodeTransformation(false, true);
    }
}

void Box2dBody::update(UpdateStage)
{
    if (!m_body || !owner)
        return;
    if (m_body->GetType() == b2_staticBody && !m_placed)
        return;
    updateNodeTransformation();
}

void Box2dBody::updateNodeTransformation()
{
    if (!m_body || !owner)
        return;
    const b2Vec2& p = m_body->GetPosition();
    owner->setPosition(glm::vec2(p.x, p.y));
    owner->setRotation(wrapAngle(m_body->GetAngle()));
}

} // namespace VRN

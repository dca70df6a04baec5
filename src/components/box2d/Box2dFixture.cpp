#include "components/box2d/Box2dFixture.h"

#include "components/box2d/Box2dBody.h"
#include "core/Node.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"
#include "utils/Enum.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cstdint>

namespace VRN {

namespace {

} // namespace

VRN_REGISTER_COMPONENT(Box2dFixture, Component, UPDATE_NONE)

void Box2dFixture::describe(ComponentRows<Box2dFixture>& rows)
{
    rows.bind<&Def::density, &Box2dFixture::density, &Box2dFixture::setDensity>(PropertyType::f32, "density",
                                                                                 "min=0 step=0.01 precision=4")
        .bind<&Def::sensor, &Box2dFixture::sensor, &Box2dFixture::setSensor>(PropertyType::boolType, "sensor")
        .bind<&Def::shapeType, &Box2dFixture::m_shapeType>(PropertyType::ShapeType, "shapeType", "visible=false")
        .bind<&Def::radius, &Box2dFixture::m_radius>(PropertyType::f32, "radius", "min=0")
        .bind<&Def::halfSize, &Box2dFixture::m_halfSize>(PropertyType::V2f, "halfSize", "min=0");
}

void Box2dFixture::staticInitialise()
{
    new Enum("ShapeType", PropertyType::ShapeType, {{polygon, "polygon"}, {circle, "circle"}});
}

void Box2dFixture::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_fixture = nullptr;
        resetProperties(_info);
    } else if (stage == INIT_TREE_BUILT)
        resetFixtures();
}

void Box2dFixture::deInit()
{
    destroyFixtures();
    Component::deInit();
}

void Box2dFixture::destroyFixtures()
{
    if (!m_fixture)
        return;
    b2Body* body = m_fixture->GetBody();
    if (body->GetWorld()->IsLocked()) {
        VRN_COMPONENT_LOG(Warning, "the physics world is stepping; the fixture is not destroyed");
        // It stays on the body: let nothing read this component back from it.
        m_fixture->GetUserData().pointer = 0;
        m_fixture = nullptr;
        return;
    }
    body->DestroyFixture(m_fixture);
    m_fixture = nullptr;
}

void Box2dFixture::resetFixtures()
{
    Box2dBody* bodyComponent = owner ? owner->getComponent<Box2dBody>() : nullptr;
    b2Body* body = bodyComponent ? bodyComponent->body() : nullptr;
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; no fixture is made");
        return;
    }
    if (body->GetWorld()->IsLocked()) {
        VRN_COMPONENT_LOG(Warning, "the physics world is stepping; the fixture is not remade");
        return;
    }
    destroyFixtures();

    b2FixtureDef def;
    def.density = m_density;
    def.isSensor = m_sensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    b2CircleShape circleShape;
    b2PolygonShape boxShape;
    if (m_shapeType == circle) {
        if (!(m_radius > 0.0f)) {
            VRN_COMPONENT_LOG(Warning, "circle radius %g is not positive; no fixture is made",
                              static_cast<double>(m_radius));
            return;
        }
        circleShape.m_radius = m_radius;
        def.shape = &circleShape;
    } else if (m_shapeType == polygon) {
        // Box2D refuses boxes thinner than its linear slop.
        if (!(m_halfSize.x > b2_linearSlop) || !(m_halfSize.y > b2_linearSlop)) {
            VRN_COMPONENT_LOG(Warning, "box half size (%g, %g) is too small; no fixture is made",
                              static_cast<double>(m_halfSize.x), static_cast<double>(m_halfSize.y));
            return;
        }
        boxShape.SetAsBox(m_halfSize.x, m_halfSize.y);
        def.shape = &boxShape;
    } else {
        VRN_COMPONENT_LOG(Warning, "unknown shape type %d; no fixture is made", static_cast<int>(m_shapeType));
        return;
    }
    m_fixture = body->CreateFixture(&def);
}

void Box2dFixture::onFixtureDestroyed(b2Fixture* fixture)
{
    if (fixture && fixture == m_fixture)
        m_fixture = nullptr;
}

Box2dBody* Box2dFixture::body() const
{
    if (!m_fixture)
        return nullptr;
    return reinterpret_cast<Box2dBody*>(m_fixture->GetBody()->GetUserData().pointer);
}

void Box2dFixture::setDensity(float density)
{
    m_density = density < 0.0f ? 0.0f : density;
    if (m_fixture) {
        m_fixture->SetDensity(m_density);
        m_fixture->GetBody()->ResetMassData();
    }
}

void Box2dFixture::setSensor(bool sensor)
{
    m_sensor = sensor;
    if (m_fixture)
        m_fixture->SetSensor(sensor);
}

} // namespace VRN

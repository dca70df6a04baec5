#include "components/box2d/Box2dFixture.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dManager.h"
#include "core/EventManager.h"
#include "core/Singleton.h"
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
#include <string>

namespace VRN {

namespace {

Box2dManager* physics() { return Singleton<Box2dManager>::instance(); }

bool hasText(const char* text) { return text && *text; }

} // namespace

VRN_REGISTER_COMPONENT(Box2dFixture, Component, UPDATE_NONE)

void Box2dFixture::describe(ComponentRows<Box2dFixture>& rows)
{
    using F = Box2dFixture;
    rows.bind<&Def::density, &F::density, &F::setDensity>(PropertyType::f32, "density", "min=0 step=0.01 precision=4")
        .bind<&Def::sensor, &F::sensor, &F::setSensor>(PropertyType::boolType, "sensor")
        .bind<&Def::collisionCategory, &F::collisionCategory, &F::setCollisionCategory>(
            PropertyType::symbol, "collisionCategory", "visible=false")
        .bind<&Def::collisionMask, &F::collisionMask, &F::setCollisionMask>(PropertyType::symbol, "collisionMask",
                                                                            "visible=false")
        .bind<&Def::collisionGroup, &F::collisionGroup, &F::setCollisionGroup>(PropertyType::symbol,
                                                                               "collisionGroup", "visible=false")
        .bind<&Def::shapeType, &F::m_shapeType>(PropertyType::ShapeType, "shapeType", "visible=false")
        .bind<&Def::radius, &F::m_radius>(PropertyType::f32, "radius", "min=0")
        .bind<&Def::halfSize, &F::m_halfSize>(PropertyType::V2f, "halfSize", "min=0")
        .bind<&Def::useBeginContactEvent, &F::useBeginContactEvent, &F::setUseBeginContactEvent>(
            PropertyType::boolType, "useBeginContactEvent")
        .bind<&Def::useEndContactEvent, &F::useEndContactEvent, &F::setUseEndContactEvent>(PropertyType::boolType,
                                                                                           "useEndContactEvent");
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
        // Pooled objects are reused: back to Box2D's default filter. The
        // current filter starts as the configured one, so that a reset on a
        // fixture never given names gives those defaults back.
        m_category = 0x0001;
        m_mask = 0xFFFF;
        m_group = 0;
        m_currentCategory = m_category;
        m_currentMask = m_mask;
        m_currentGroup = m_group;
        m_beginContact.reset();
        m_endContact.reset();
        resetProperties(_info);
    } else if (stage == INIT_TREE_BUILT) {
        resetFixtures();
        // Looked up again under the node's final path.
        if (m_beginContact)
            setUseBeginContactEvent(true);
        if (m_endContact)
            setUseEndContactEvent(true);
    }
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
    b2Fixture* fixture = m_fixture;
    m_fixture = nullptr;
    if (fixture->GetBody()->GetWorld()->IsLocked()) {
        // Gone after the step; meanwhile nothing reads this component back.
        fixture->GetUserData().pointer = 0;
        physics()->runUnlocked([fixture] { fixture->GetBody()->DestroyFixture(fixture); });
        return;
    }
    fixture->GetBody()->DestroyFixture(fixture);
}

void Box2dFixture::resetFixtures()
{
    Box2dBody* bodyComponent = owner ? owner->getComponent<Box2dBody>() : nullptr;
    if (bodyComponent)
        bodyComponent->ensureBody();
    b2Body* body = bodyComponent ? bodyComponent->body() : nullptr;
    if (physics()->isLocked()) {
        // Made after the step (a body built then makes its fixtures itself).
        if (body) {
            const PoolHandle self = handle;
            physics()->runUnlocked([self] {
                Box2dFixture* fixture = Box2dFixture::getComponent(self);
                if (fixture && fixture->state != Component::FREE)
                    fixture->resetFixtures();
            });
        }
        return;
    }
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; no fixture is made");
        return;
    }
    destroyFixtures();

    b2FixtureDef def;
    def.density = m_density;
    def.isSensor = m_sensor;
    def.filter.categoryBits = m_category;
    def.filter.maskBits = m_mask;
    def.filter.groupIndex = m_group;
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

// ---- Collision filter -------------------------------------------------------------------

const char* Box2dFixture::collisionCategory() const { return physics()->collisionCategory(m_currentCategory); }

const char* Box2dFixture::collisionMask() const { return physics()->collisionCategory(m_currentMask); }

const char* Box2dFixture::collisionGroup() const
{
    return physics()->collisionGroup(static_cast<uint16_t>(m_currentGroup));
}

void Box2dFixture::setCollisionCategory(const char* names)
{
    if (!hasText(names))
        return;
    m_category = m_currentCategory = physics()->collisionCategory(names);
    applyCurrentFilter();
}

void Box2dFixture::setCollisionMask(const char* names)
{
    if (!hasText(names))
        return;
    m_mask = m_currentMask = physics()->collisionCategory(names);
    applyCurrentFilter();
}

void Box2dFixture::setCollisionGroup(const char* name)
{
    if (!hasText(name))
        return;
    m_group = m_currentGroup = static_cast<int16_t>(physics()->collisionGroup(name));
    applyCurrentFilter();
}

void Box2dFixture::overrideCollisionCategory(uint16_t bits)
{
    m_currentCategory = bits;
    applyCurrentFilter();
}

void Box2dFixture::overrideCollisionMask(uint16_t bits)
{
    m_currentMask = bits;
    applyCurrentFilter();
}

void Box2dFixture::overrideCollisionGroup(uint16_t group)
{
    m_currentGroup = static_cast<int16_t>(group);
    applyCurrentFilter();
}

void Box2dFixture::resetCollisionCategory()
{
    m_currentCategory = m_category;
    applyCurrentFilter();
}

void Box2dFixture::resetCollisionMask()
{
    m_currentMask = m_mask;
    applyCurrentFilter();
}

void Box2dFixture::resetCollisionGroup()
{
    m_currentGroup = m_group;
    applyCurrentFilter();
}

void Box2dFixture::applyCurrentFilter()
{
    if (!m_fixture)
        return;
    b2Filter filter;
    filter.categoryBits = m_currentCategory;
    filter.maskBits = m_currentMask;
    filter.groupIndex = m_currentGroup;
    m_fixture->SetFilterData(filter);
}

// ---- Contact events ---------------------------------------------------------------------

EventHandle Box2dFixture::contactEvent(const char* event) const
{
    const char* path = owner ? owner->pathName() : nullptr;
    if (!path)
        path = owner ? owner->idText() : "";
    EventManager* events = Singleton<EventManager>::instance();
    if (!m_name)
        return events->resolveEvent(path, event);
    // The joined scope is bounded by the event manager's name length.
    std::string scope(path);
    scope += '.';
    scope += m_name;
    return events->resolveEvent(scope.c_str(), event);
}

void Box2dFixture::setUseBeginContactEvent(bool on)
{
    m_beginContact = on ? contactEvent("onBeginContact") : EventHandle();
}

void Box2dFixture::setUseEndContactEvent(bool on)
{
    m_endContact = on ? contactEvent("onEndContact") : EventHandle();
}

} // namespace VRN

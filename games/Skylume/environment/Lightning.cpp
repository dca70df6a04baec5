/*
 * Drives one bolt through an action sequence. initPosition picks a random start on the top edge of
 * a box and a random angle, then casts a ray to the first solid environment surface. It places the
 * body and sizes the sprites along that ray, then runs a wait, the load event, the preview fades
 * and blinks, the fire event, the bolt fade and the finish event. The bolt hears its own fire and
 * finish events: fire activates a destructive bolt so update stuns the trigger's nodes, and finish
 * deactivates it and hides both sprites so it can be armed again.
 */
#include "environment/Lightning.h"
#include "environment/EnvironmentEvents.h"
#include "life/LifeEvents.h"

#include "components/NodeEvents.h"
#include "components/actions/SpriteActions.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/logic/Trigger.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Symbols.h"
#include "core/actions/CoreActions.h"
#include "platform/Logger.h"

#include <box2d/box2d.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Lightning, Component, UPDATE_4)

namespace {

constexpr float kBoltPi = 3.14159265358979f;

float lightningDraw() { return static_cast<float>(static_cast<double>(std::rand()) / 2147483647.0); }

// Only the alpha of the sprite's blend colour changes and the rest of the colour is kept; a null
// sprite is ignored.
void boltAlpha(SpriteRenderer* sprite, float alpha)
{
    if (!sprite)
        return;
    glm::vec4 colour = sprite->blendColor();
    colour.a = alpha;
    sprite->setBlendColor(colour);
}

// The nearest solid "environment" surface along the ray; sensors, other
// bolts and other categories let it pass.
class BoltRay : public b2RayCastCallback {
public:
    BoltRay(uint16_t environment, glm::vec2 start, glm::vec2 end)
        : closestDistance(glm::length(end - start))
        , start(start)
        , hitPoint(end)
        , m_environment(environment)
    {
    }

    // This follows Box2D's return rule. Returning 1 goes on without shortening the ray, while
    // returning the fraction clips the ray here, so later reports can only be nearer. A ray that
    // hits nothing leaves hitPoint at the end it was built with.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override
    {
        if ((fixture->GetFilterData().categoryBits & m_environment) == 0 || fixture->IsSensor())
            return 1.0f;
        auto* component = reinterpret_cast<Box2dFixture*>(fixture->GetUserData().pointer);
        if (component && component->owner && component->owner->getComponent<Lightning>())
            return 1.0f;
        const glm::vec2 p(point.x, point.y);
        const float distance = glm::length(p - start);
        if (distance < closestDistance) {
            closestDistance = distance;
            hitPoint = p;
            return fraction;
        }
        return 1.0f;
    }

    float closestDistance;
    glm::vec2 start;
    glm::vec2 hitPoint;

private:
    uint16_t m_environment;
};

} // namespace

void Lightning::describe(ComponentRows<Lightning>& rows)
{
    rows.settings<&Lightning::m_settings>()
        .bind<&Settings::idleDuration>(PropertyType::f32, "idleDuration", "atLeast=0")
        .bind<&Settings::loadDuration>(PropertyType::f32, "loadDuration", "atLeast=0")
        .bind<&Settings::fireDuration>(PropertyType::f32, "fireDuration", "atLeast=0")
        .bind<&Settings::destructive>(PropertyType::boolType, "destructive");
}

void Lightning::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // A reused pool slot starts from nothing: every pointer, the strike handle, the placed flag
    // and the warning flags are cleared.
    if (stage == INIT_ALLOCATED) {
        m_preview = m_sparkles = nullptr;
        m_body = nullptr;
        m_fixture = nullptr;
        m_trigger = nullptr;
        m_graphics = nullptr;
        m_strike = ActionHandle();
        m_placed = false;
        m_hitPoint = glm::vec2(0.0f);
        m_angle = 0.0f;
        m_warnedAngle = m_warnedArea = false;
        m_inside.clear();
        return;
    }
    if (stage != INIT_LEVEL_LOADED || !owner)
        return;
    // Room for all a strike can find in its area.
    m_inside.reserve(InsideAhead);
    const char* path = NodeEvents::ownerPath(*this);
    EventManager* events = Singleton<EventManager>::instance();
    events->getEvent(path, EnvironmentEvents::loadLightning);
    NodeEvents::connect<Lightning, &Lightning::fireLightning>(this, path, EnvironmentEvents::fireLightning);
    NodeEvents::connect<Lightning, &Lightning::setIdle>(this, path, EnvironmentEvents::finishedLightning);

    // The sprites are looked up by symbol on the child "graphics". If any of them, the child or
    // the body is missing, initPosition refuses to arm the bolt.
    m_graphics = owner->getAssertedChildBySymbol(Symbolize("graphics"), false);
    if (m_graphics) {
        m_preview = static_cast<SpriteRenderer*>(
            m_graphics->getAssertedComponentBySymbol(SpriteRenderer::_info.id, Symbolize("preview"), false));
        m_sparkles = static_cast<SpriteRenderer*>(
            m_graphics->getAssertedComponentBySymbol(SpriteRenderer::_info.id, Symbolize("sparkles"), false));
    }
    boltAlpha(m_preview, 0.0f);
    boltAlpha(m_sparkles, 0.0f);
    m_body = owner->getComponent<Box2dBody>();
    m_fixture = owner->getComponent<Box2dFixture>();
    m_trigger = owner->getComponent<Trigger>();
    if (!m_graphics || !m_preview || !m_sparkles || !m_body || !m_trigger)
        VRN_COMPONENT_LOG(Warning, "a bolt needs a body, a trigger and a child \"graphics\" with the sprites "
                                   "\"preview\" and \"sparkles\"; it is never armed");
    m_strike = ActionHandle();
    m_placed = false;
    setActive(false);
}

void Lightning::deInit()
{
    // A bolt destroyed while the level runs must hear nothing more.
    NodeEvents::disconnectAll(this);
    // The strike is removed only while the bolt is placed, because after setIdle the action
    // manager has already deleted the finished sequence.
    if (m_placed && m_strike)
        Singleton<ActionManager>::instance()->removeAction(m_strike);
    m_strike = ActionHandle();
    m_placed = false;
    Component::deInit();
}

glm::vec2 Lightning::castRay(const glm::vec2& start, const glm::vec2& end) const
{
    Box2dManager* physics = Singleton<Box2dManager>::instance();
    BoltRay ray(physics->collisionCategoryBySymbol(Symbolize("environment")), start, end);
    if (b2World* world = physics->world())
        world->RayCast(&ray, b2Vec2(start.x, start.y), b2Vec2(end.x, end.y));
    return ray.hitPoint;
}

bool Lightning::initPosition(const Node::Box& area, float minAngle, float maxAngle)
{
    if (m_placed || !m_graphics || !m_preview || !m_sparkles || !m_body || !owner)
        return false;
    const float height = area.y1 - area.y0;
    if (!(height > 0.0f) || !std::isfinite(height) || !std::isfinite(area.x0) || !std::isfinite(area.x1)) {
        // Box2D refuses a ray of no length.
        if (!m_warnedArea)
            VRN_COMPONENT_LOG(Warning, "an area from (%g, %g) to (%g, %g) has no height; the bolt is not armed",
                              static_cast<double>(area.x0), static_cast<double>(area.y0),
                              static_cast<double>(area.x1), static_cast<double>(area.y1));
        m_warnedArea = true;
        return false;
    }
    // An angle of 90 degrees or more has a cosine of zero or less, so its ray never reaches the
    // bottom edge. Such an angle keeps its sign and is clamped to MaxAngle, and a non-finite angle
    // becomes 0. Example: 120 becomes 89 and -95 becomes -89.
    auto clampAngle = [this](float a) {
        if (std::isfinite(a) && std::fabs(a) < 90.0f)
            return a;
        const float clamped = std::isfinite(a) ? std::copysign(MaxAngle, a) : 0.0f;
        if (!m_warnedAngle)
            VRN_COMPONENT_LOG(Warning, "a bolt angle of %g degrees never reaches the ground; %g is used",
                              static_cast<double>(a), static_cast<double>(clamped));
        m_warnedAngle = true;
        return clamped;
    };
    minAngle = clampAngle(minAngle);
    maxAngle = clampAngle(maxAngle);

    // Setting this before the sequence is built makes a second call during this strike return
    // false.
    m_placed = true;
    const float idleDraw = lightningDraw();
    const float xDraw = lightningDraw();
    // The ray starts on the box's top edge at a random x: for a box from x 0 to 1000 and a draw of
    // 0.25 it starts at x 250.
    const glm::vec2 start(area.x0 + (area.x1 - area.x0) * xDraw, area.y1);

    const PoolHandle preview = m_preview->handle;
    const PoolHandle sparkles = m_sparkles->handle;
    // The load phase adds up to loadDuration. Half of it fades the preview to 0.2, three eighths
    // blink it twice and one eighth holds it, so the default of 3 gives 1.5, 1.125 and 0.375. The
    // fire phase then fades the bolt sprite in and the preview out together over fireDuration.
    auto* strike = new Actions::Sequence(
        new Actions::Delay(m_settings.idleDuration * idleDraw), new Actions::SendEvent(owner,
                EnvironmentEvents::loadLightning, this),
        new Actions::FadeAlpha(preview, m_settings.loadDuration * 0.5f, 0.2f),
        new Actions::Blink(preview, m_settings.loadDuration * 3.0f * 0.125f, 2), new Actions::SetAlpha(preview, 0.2f),
        new Actions::Delay(m_settings.loadDuration * 0.125f), new Actions::SendEvent(owner,
                EnvironmentEvents::fireLightning, this),
        new Actions::Parallel(new Actions::FadeAlpha(sparkles, m_settings.fireDuration, 1.0f),
                              new Actions::FadeAlpha(preview, m_settings.fireDuration, 0.0f), nullptr),
        new Actions::SendEvent(owner, EnvironmentEvents::finishedLightning, this), nullptr);

    m_angle = minAngle + (maxAngle - minAngle) * lightningDraw();
    const float radians = m_angle * kBoltPi / 180.0f;
    // An angle of zero points straight down, and a positive angle leans toward +x.
    const glm::vec2 direction(std::sin(radians), -std::cos(radians));
    // Dividing by the cosine makes the ray end on the box's bottom edge: at 60 degrees and a
    // height of 100 the ray is 200 long.
    const float length = height / std::cos(radians);
    m_hitPoint = castRay(start, start + length * direction);

    const Box2dBody::Asking asking(m_body, this);
    // The node sits BackUpTheRay units back up the ray from the hit point.
    m_body->setModelPosition(m_hitPoint - BackUpTheRay * direction);
    const float bolt = area.y1 - m_hitPoint.y;
    // The graphics child goes to the vertical midpoint between the hit and the top edge. Example:
    // with the top at 1000, a hit at 200 and an angle of 0, the node is at 325, and the offset 400
    // - 125 = 275 puts the sprites at 600.
    m_graphics->setPosition(glm::vec2(0.0f, bolt * 0.5f - BackUpTheRay * std::cos(radians)));
    m_graphics->setDirty();
    m_graphics->setBoundingBoxDirty(true, true);
    const float width = m_sparkles->size().x;
    // Both sprites keep the bolt sprite's width, and the preview is made five percent longer than
    // the bolt.
    m_preview->setSize(glm::vec2(width, 1.05f * bolt));
    m_sparkles->setSize(glm::vec2(width, bolt));
    m_body->setAngle(radians);

    Singleton<ActionManager>::instance()->runAction(strike);
    m_strike = ActionHandle(strike);
    return true;
}

void Lightning::fireLightning(void*)
{
    // Only a destructive bolt becomes active, so a harmless strike stuns nothing.
    if (m_settings.destructive)
        setActive(true);
}

void Lightning::setIdle(void*)
{
    setActive(false);
    boltAlpha(m_sparkles, 0.0f);
    boltAlpha(m_preview, 0.0f);
    m_placed = false;
    // The action manager deletes the finished sequence itself.
    m_strike = ActionHandle();
}

void Lightning::update(UpdateStage)
{
    if (!m_trigger || !owner)
        return;
    m_trigger->nodesInside(m_inside);
    const glm::vec2 here = owner->position();
    for (Node* other : m_inside) {
        if (!other)
            continue;
        const glm::vec2 d = other->position() - here;
        const float length = glm::length(d);
        // Standing right on the bolt's node: thrown straight up.
        glm::vec2 push = length > 0.0f && std::isfinite(length) ? d / length * 3.0f : glm::vec2(0.0f, 3.0f);
        other->sendEvent(LifeEvents::stunByEnvironment, &push);
    }
}

} // namespace VarnelGames

/*
 * Pushes the shared force grid's dynamic wind up along the path of its node's fixture. At level
 * load it looks up the ForceGrid on the node named "forceGrid" and its own Box2dBody and
 * Box2dFixture, and stays inert if any is missing. Each update turns the body toward the static
 * wind at its position, stamps every grid cell under the fixture with the current time, queuing it
 * once, and ramps the queued cells. A covered cell is restamped every frame, so its ramp only
 * advances once the fixture has moved off it.
 */
#include "wind/WindBooster.h"

#include "wind/WindDraws.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/ForceGrid.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(WindBooster, Component, UPDATE_512)

namespace {

constexpr float BoosterZero = 0.000001f;
constexpr float BoosterPi = 3.14159265358979f;
// Sample points of the fixture's box per frame at most: 512 x 512 units.
constexpr double BoosterMaxSamples = 512.0 * 512.0;

} // namespace

void WindBooster::describe(ComponentRows<WindBooster>& rows)
{
    rows.settings<&WindBooster::m_settings>()
        .bind<&Settings::targetForce>(PropertyType::f32, "targetForce", "step=0.5 min=0 atLeast=0")
        .bind<&Settings::startUpDuration>(PropertyType::f32, "startUpDuration", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::sustainDuration>(PropertyType::f32, "sustainDuration", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::decayDuration>(PropertyType::f32, "decayDuration", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::rotationSpeed>(PropertyType::f32, "rotationSpeed", "step=1 min=0 atLeast=0")
        .bind<&Settings::rotationInertia>(PropertyType::f32, "rotationInertia", "step=0.05 min=0 max=1");
}

void WindBooster::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_grid = m_body = m_fixture = 0;
        m_inert = true;
        m_warnedArea = false;
        m_pending.clear();
        m_isPending.clear();
    } else if (stage == INIT_LEVEL_LOADED) {
        m_grid = m_body = m_fixture = 0;
        ForceGrid* field = nullptr;
        if (Node* node = Singleton<NodeManager>::instance()->getNamedNode("forceGrid"))
            field = node->getComponent<ForceGrid>();
        Box2dBody* body = owner ? owner->getComponent<Box2dBody>() : nullptr;
        Box2dFixture* fixture = owner ? owner->getComponent<Box2dFixture>() : nullptr;
        m_inert = !field || !body || !fixture;
        if (m_inert) {
            VRN_COMPONENT_LOG(Warning, "no %s; the booster does nothing",
                              !field ? "ForceGrid on a node \"forceGrid\"" : !body ? "Box2dBody" : "Box2dFixture");
            return;
        }
        m_grid = field->handle;
        m_body = body->handle;
        m_fixture = fixture->handle;
        const std::size_t cells = field->gridPoints().size();
        m_isPending.assign(cells, 0);
        m_pending.clear();
        m_pending.reserve(cells);
    }
}

void WindBooster::deInit()
{
    m_grid = m_body = m_fixture = 0;
    m_inert = true;
    Component::deInit();
}

float WindBooster::targetAngle(const glm::vec2& wind, float length)
{
    // Zero, negative, NaN or infinite lengths give 0 before any division.
    if (!(length > 0.0f) || !std::isfinite(length))
        return 0.0f;
    const float wx = wind.x / length;
    const float wy = wind.y / length;
    // A length kept beside the force can leave a unit component a hair
    // beyond 1.
    float a = std::acos(std::clamp(wy, -1.0f, 1.0f));
    // Counter-clockwise from +y is positive: (0, 1) turned by a is (-sin a, cos a).
    if (!(std::fabs(wx + std::sin(a)) < 0.01f && std::fabs(wy - std::cos(a)) < 0.01f))
        a = -a;
    return a;
}

void WindBooster::turn(ForceGrid& field, Box2dBody& body)
{
    ForceGrid::GridPoint* point = nullptr;
    // No torque off the grid or where the static wind is zero.
    if (!field.getGridPoint(owner->position(), &point) || !point || !(point->staticForceLength > 0.0f))
        return;
    const float target = targetAngle(point->staticForce, point->staticForceLength);
    float err = std::fmod(target - body.angle(), 2.0f * BoosterPi);
    // fmod leaves the error in (-2pi, 2pi); this folds it into [-pi, pi] so the vane takes the
    // short way: target 3 and angle -3 give 6, folded to about -0.28.
    if (err > BoosterPi)
        err -= 2.0f * BoosterPi;
    else if (err < -BoosterPi)
        err += 2.0f * BoosterPi;
    // A spring on the angle error damped by the spin: with the defaults 100 and 0.5, an error of
    // 0.2 at a spin of 0.1 gives 100 * (0.2 - 0.05) = 15.
    const float torque = m_settings.rotationSpeed * (err - body.angularVelocity() * m_settings.rotationInertia);
    if (std::isfinite(torque))
        body.applyTorque(torque, true);
}

void WindBooster::mark(ForceGrid& field, const Box2dFixture& fixture, float now)
{
    const Node::Box& box = owner->boundingBox();
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
        return;
    // The count of integer points the loops below visit: x0 = 2.5, x1 = 5.2 gives floor(5.2 - 2) +
    // 1 = 4 columns, at 2, 3, 4 and 5.
    const double samples =
        (std::floor(box.x1 - std::trunc(box.x0)) + 1.0) * (std::floor(box.y1 - std::trunc(box.y0)) + 1.0);
    if (samples > BoosterMaxSamples) {
        if (!m_warnedArea)
            VRN_COMPONENT_LOG(Warning, "a box of %g x %g units is too large to sample; no cell is boosted",
                              static_cast<double>(box.x1 - box.x0), static_cast<double>(box.y1 - box.y0));
        // The warning is logged once; the oversize box is skipped every frame it lasts.
        m_warnedArea = true;
        return;
    }
    if (m_isPending.size() != field.gridPoints().size()) {
        // The grid was rebuilt: its cells are new.
        m_isPending.assign(field.gridPoints().size(), 0);
        m_pending.clear();
        m_pending.reserve(field.gridPoints().size());
    }
    const ForceGrid::GridPoint* first = field.gridPoints().data();
    for (float x = std::trunc(box.x0); x <= box.x1; x += 1.0f) {
        for (float y = std::trunc(box.y0); y <= box.y1; y += 1.0f) {
            ForceGrid::GridPoint* point = nullptr;
            if (!fixture.isInside({x, y}) || !field.getGridPoint({x, y}, &point) || !point)
                continue;
            point->dynamicStamp = now;
            point->fadeDuration = 1.0f;
            const auto index = static_cast<uint32_t>(point - first);
            if (!m_isPending[index]) {
                m_isPending[index] = 1;
                m_pending.push_back(index);
            }
        }
    }
}

void WindBooster::buildUp(ForceGrid& field, float now)
{
    // Compacts m_pending in place; the tail is cut after the loop.
    std::size_t kept = 0;
    for (const uint32_t index : m_pending) {
        ForceGrid::GridPoint* g = field.pointAt(index);
        if (!g)
            continue;
        bool done = false;
        // A cell without static wind has no direction to boost along and stays queued.
        if (g->staticForceLength >= BoosterZero) {
            const float s = g->dynamicStamp;
            const float startUp = m_settings.startUpDuration;
            // s + startUp == s treats a zero start-up, or one too small to change s, as complete.
            // Defaults: 0.25 after the stamp gives t = 0.5 and f = 5.
            const float t = s + startUp == s ? 1.0f : std::clamp((now - s) / startUp, 0.0f, 1.0f);
            const float f = m_settings.targetForce * t;
            // Only raises the dynamic force, so a stronger one already in the cell is kept; the
            // direction is the static wind's.
            if (f > glm::length(g->dynamicForce))
                g->dynamicForce = g->staticForce / g->staticForceLength * f;
            if (t >= 1.0f) {
                // Finished cells get their stamp pushed sustainDuration ahead and fadeDuration set
                // to decayDuration, and leave the queue.
                g->dynamicStamp = now + m_settings.sustainDuration;
                g->fadeDuration = m_settings.decayDuration;
                done = true;
            }
        }
        if (done)
            m_isPending[index] = 0;
        else
            m_pending[kept++] = index;
    }
    m_pending.resize(kept);
}

void WindBooster::update(UpdateStage)
{
    if (m_inert)
        return;
    ForceGrid* field = ForceGrid::getComponent(m_grid);
    Box2dBody* body = Box2dBody::getComponent(m_body);
    Box2dFixture* fixture = Box2dFixture::getComponent(m_fixture);
    // A handle whose slot has been freed resolves to a FREE component and ends the frame's work.
    if (!field || field->state == FREE || !body || body->state == FREE || !fixture || fixture->state == FREE)
        return;
    const float now = WindDraws::now();
    turn(*field, *body);
    mark(*field, *fixture, now);
    buildUp(*field, now);
}

} // namespace VarnelGames

/*
 * Steers a flying creature toward a node named by "target". Each update blends the target's
 * position with a predicted meeting point, weighted by an intelligence drawn once from
 * intelligenceRange. It may turn that aim by a random mood angle, then passes it to the
 * FlyToPosition on the same node. The target is kept as a node handle and resolved again on every
 * update. setTarget switches the component on or off by whether the name resolves to a node other
 * than its own, and init repeats that resolution once the level has loaded.
 */
#include "creatures/bird/CatchTarget.h"

#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/box2d/Box2dBody.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "creatures/bird/FlyToPosition.h"
#include "platform/Logger.h"
#include "utils/GeometryUtils.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(CatchTarget, Component, UPDATE_1)

void CatchTarget::describe(ComponentRows<CatchTarget>& rows)
{
    rows.bind<&Def::target, &CatchTarget::target, &CatchTarget::setTarget>(PropertyType::objectName, "target");
    rows.settings<&CatchTarget::m_settings>().bind<&Settings::moodIntervalTime>(PropertyType::f32, "moodIntervalTime",
                                                                                "step=0.3 min=0 max=50");
    // The setter draws a fresh intelligence, so loading or editing the range changes how far ahead
    // this creature aims.
    rows.bind<&Def::intelligenceRange, &CatchTarget::intelligenceRange, &CatchTarget::setIntelligenceFactor>(
        PropertyType::V2f, "intelligenceRange", "ordered=1");
    rows.settings<&CatchTarget::m_settings>()
        .bind<&Settings::angleRange>(PropertyType::f32, "angleRange")
        .bind<&Settings::targetReachedDistance>(PropertyType::f32, "targetReachedDistance",
                                                "step=0.3 min=0 max=50 atLeast=0")
        .bind<&Settings::lookAheadFactor>(PropertyType::f32, "lookAheadFactor");
    rows.objectTable().readOnly<&CatchTarget::targetReached>(PropertyType::boolType, "targetReached");
}

namespace {

float drawFraction()
{
    // Scales std::rand() into the fraction used to interpolate across intelligenceRange and
    // angleRange.
    return static_cast<float>(std::rand()) / 2147483647.0f;
}

} // namespace

void CatchTarget::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_moodTimer = 0.0f;
        m_moodAngle = 0.0f;
        m_targetReached = false;
        m_flyToPosition = nullptr;
    } else if (stage == INIT_DEF_APPLIED) {
        const Def defaults;
        // Not above 0, the mood would change in every frame.
        if (!std::isfinite(m_settings.moodIntervalTime) || m_settings.moodIntervalTime <= 0.0f) {
            VRN_COMPONENT_LOG(Warning, "\"moodIntervalTime\" %g is not a positive time; %g is used",
                              static_cast<double>(m_settings.moodIntervalTime),
                              static_cast<double>(defaults.moodIntervalTime));
            m_settings.moodIntervalTime = defaults.moodIntervalTime;
        }
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_flyToPosition = owner->getComponent<FlyToPosition>();
        if (!m_flyToPosition)
            VRN_COMPONENT_LOG(Warning, "%s", "no FlyToPosition on the node; nothing is chased");
    } else if (stage == INIT_LEVEL_LOADED) {
        // At load the target may not have existed yet.
        setTarget(m_settings.target);
        // Every node of the level exists now: a name that finds none is a
        // fault of the data (its own node is said by setTarget).
        if (m_settings.target && !m_hasTargetNode && !targetNodeIsOwn())
            VRN_COMPONENT_LOG(Warning, "\"target\" \"%s\" names no node; nothing is chased", m_settings.target);
    }
}

void CatchTarget::deInit()
{
    m_flyToPosition = nullptr;
    m_hasTargetNode = false;
    Component::deInit();
}

void CatchTarget::setTarget(const char* name)
{
    m_settings.target = Symbolize(name);
    Node* node = m_settings.target ? Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.target) : nullptr;
    // Chasing itself, the creature would steer to where it already is.
    // Said once every node is known (the stage that loads the level sets it
    // again), and for every later setting.
    if (node && node == owner) {
        if (initStage >= INIT_LEVEL_LOADED)
            VRN_COMPONENT_LOG(Warning, "\"target\" \"%s\" is the creature's own node; nothing is chased",
                              m_settings.target);
        node = nullptr;
    }
    // m_hasTargetNode, not the handle value, tells whether a target is set, so targetNode never
    // looks up the empty handle.
    m_hasTargetNode = node != nullptr;
    m_targetNode = node ? node->handle : 0;
    if (!node)
        m_targetReached = false;
    setActive(node != nullptr);
}

Node* CatchTarget::targetNode() const
{
    return m_hasTargetNode ? Singleton<NodeManager>::instance()->getNode(m_targetNode) : nullptr;
}

bool CatchTarget::targetNodeIsOwn() const
{
    // Looks the name up again instead of using m_targetNode, because setTarget drops the handle
    // for the own node.
    return owner && m_settings.target &&
           Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.target) == owner;
}

void CatchTarget::setIntelligenceFactor(glm::vec2 range)
{
    LevelValues::setting(*this, "intelligenceRange", range);
    m_settings.intelligenceRange = range;
    // Example: range (0.2, 0.6) and a fraction of 0.5 give an intelligence of 0.4.
    m_intelligence = range.x + drawFraction() * (range.y - range.x);
}

void CatchTarget::update(UpdateStage)
{
    Node* target = targetNode();
    if (!target || !owner || !m_flyToPosition)
        return;
    // The frame step once per tick, not the tick: the mood changes several
    // times faster than its interval says.
    const GameClock* clock = GameClock::get();
    // Each step is capped at 0.05, so one long frame cannot drain several intervals at once.
    m_moodTimer -= clock ? static_cast<float>(std::min(clock->frameTime(), 0.05)) : 0.0f;
    // The timer starts at 0, so the first update draws a mood at once, and adding rather than
    // resetting keeps the leftover. Example: angleRange 15 and a fraction of 0.75 give 7.5
    // degrees.
    if (m_moodTimer < 0.0f) {
        m_moodTimer += m_settings.moodIntervalTime;
        m_moodAngle = (2.0f * drawFraction() - 1.0f) * m_settings.angleRange;
    }

    const glm::vec2 p = owner->position();
    const glm::vec2 q = target->position();
    const float d = glm::length(q - p);
    // Set before the zero-distance exit so that a creature sitting on its target still reports it
    // reached.
    m_targetReached = d < m_settings.targetReachedDistance;
    if (d < FLT_EPSILON)
        return;

    glm::vec2 aim = q;
    float turn = 0.0f;
    // Only a FlyToPosition with no waiting distance gets a predicted aim and a mood turn;
    // otherwise the creature aims at the target's current position.
    if (m_flyToPosition->waitingDistance() <= FLT_EPSILON) {
        auto* body = target->getComponent<Box2dBody>();
        // A target without a Box2dBody is treated as standing still.
        const glm::vec2 v = body ? body->velocity() : glm::vec2(0.0f);
        const glm::vec2 r = GeometryUtils::predictIntersection(
            p, glm::vec2(PursuerSpeedComponent, PursuerSpeedComponent), q, v, m_settings.lookAheadFactor);
        // The mood turn is applied only when the predicted point lies within FLT_EPSILON of the
        // target's position.
        if (glm::length(q - r) <= FLT_EPSILON)
            turn = m_moodAngle * 0.0174533f;
        // Example: intelligence 0.25, q (10, 0) and r (14, 0) give aim (11, 0); 0 aims at the
        // target, 1 at the prediction.
        aim = (1.0f - m_intelligence) * q + m_intelligence * r;
    }
    if (turn != 0.0f) {
        // About the creature: the approach wavers, its distance stays.
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        const glm::vec2 offset = aim - p;
        // Rotates the offset counter-clockwise by turn radians; 7.5 degrees turns (10, 0) into
        // about (9.91, 1.31).
        aim = p + glm::vec2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
    }
    m_flyToPosition->setTarget(aim);
}

} // namespace VarnelGames

/*
 * Pushes the node's body toward one point of another node's path at a time. At level load it finds
 * the path by node name and the body on its own node, keeps both as handles and starts at the path
 * point closest to the node. Each update looks both up again, advances the index once the node is
 * within one unit of the target, and applies a force of length "speed" toward it.
 */
#include "components/box2d/MoveAlongPath.h"

#include "components/box2d/Box2dBody.h"
#include "components/geometry/Path.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cfloat>

namespace VRN {

VRN_REGISTER_COMPONENT(MoveAlongPath, Component, UPDATE_4)

void MoveAlongPath::describe(ComponentRows<MoveAlongPath>& rows)
{
    using M = MoveAlongPath;
    rows.settings<&M::m_settings>()
        .bind<&Settings::pathNodeName>(PropertyType::objectName, "pathNodeName")
        .bind<&Settings::speed>(PropertyType::f32, "speed", "step=0.5 min=0")
        .bind<&Settings::clockwise>(PropertyType::boolType, "clockwise");
}

void MoveAlongPath::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Allocation only clears the handles and the target; finding the path waits for the
    // level-loaded stage.
    if (stage == INIT_ALLOCATED) {
        m_path = 0;
        m_body = 0;
        m_index = 0;
        m_target = glm::vec2(0.0f);
        return;
    }
    if (stage != INIT_LEVEL_LOADED || !owner)
        return;

    m_path = 0;
    if (m_settings.pathNodeName) {
        Node* pathNode = Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.pathNodeName);
        auto* path = pathNode ? pathNode->getComponent<Path>() : nullptr;
        if (!pathNode) {
            VRN_COMPONENT_LOG(Warning, "no node \"%s\" to follow; nothing is moved", m_settings.pathNodeName);
        } else if (!path) {
            VRN_COMPONENT_LOG(Warning, "node \"%s\" has no path; nothing is moved", m_settings.pathNodeName);
        } else if (path->pointCount() == 0) {
            // Its missing point reads as (FLT_MAX, FLT_MAX): no push toward that.
            VRN_COMPONENT_LOG(Warning, "the path of node \"%s\" has no points; nothing is moved",
                              m_settings.pathNodeName);
        } else {
            m_path = path->handle;
            // The node's world position is moved into the path node's frame, because the path
            // points are local to that node.
            m_index = path->getClosestPoint(pathNode->globalToLocal(owner->position()));
            aimAtCurrentPoint(*path);
        }
    }
    auto* body = owner->getComponent<Box2dBody>();
    m_body = body ? body->handle : 0;
    if (!body)
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; nothing is moved");
}

Path* MoveAlongPath::livePath() const
{
    // A path that was freed, lost its owner or has no points makes this null, so motion stops
    // instead of reading it.
    Path* path = m_path ? Path::getComponent(m_path) : nullptr;
    return path && path->state != FREE && path->owner && path->pointCount() > 0 ? path : nullptr;
}

bool MoveAlongPath::following() const
{
    const Box2dBody* body = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    return livePath() && body && body->state != FREE;
}

void MoveAlongPath::aimAtCurrentPoint(const Path& path)
{
    // The target is fixed in world coordinates when aimed, so a path node that moves later shifts
    // it only at the next advance.
    m_target = path.owner->localToGlobal(path.getPoint(static_cast<int32_t>(m_index)));
}

void MoveAlongPath::update(UpdateStage)
{
    Path* path = livePath();
    if (!path)
        return;
    const glm::vec2 d = m_target - owner->position();
    const float dist = glm::length(d);
    // A node exactly on its target gets no push, which also keeps the normalisation below from
    // dividing by zero.
    if (dist < FLT_EPSILON)
        return;
    // Within one unit the index advances and the target is re-aimed. Example with 4 points:
    // clockwise, index 3 goes to 0; otherwise 0 goes to 3, and an index past the end of a shrunk
    // path restarts from the last point.
    if (dist < 1.0f) {
        const uint32_t count = path->pointCount();
        if (m_settings.clockwise)
            m_index = m_index + 1 >= count ? 0 : m_index + 1;
        else
            m_index = m_index == 0 || m_index > count ? count - 1 : m_index - 1;
        aimAtCurrentPoint(*path);
    }
    Box2dBody* body = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    // d still points at the point just reached, so the new target steers only from the next tick
    // on.
    if (body && body->state != FREE)
        body->applyForceAtCenter(d / dist * m_settings.speed, true);
}

} // namespace VRN

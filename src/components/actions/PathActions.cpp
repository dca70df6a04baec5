/*
 * Implements the timed edits of one path point. Each action keeps the path pointer and the point's
 * index. pointOf returns a zero vector for a null path, so constructors and start can run without
 * one, and each step checks for null before writing. MovePathNodeTo interpolates from the point's
 * position to a target. InsertPathNode and RemovePathNode apply their edit on every step, and swap
 * insert for remove when reversed.
 */
#include "components/actions/PathActions.h"

#include "components/geometry/Path.h"

namespace VRN::Actions {

VRN_REGISTER_ACTION(PathActionBase)
VRN_REGISTER_ACTION(MovePathNodeTo)
VRN_REGISTER_ACTION(InsertPathNode)
VRN_REGISTER_ACTION(RemovePathNode)

namespace {

// The unsigned index is cast to the path's signed index type on every call here and in the steps.
glm::vec2 pointOf(const Path* path, uint32_t index)
{
    return path ? path->getPoint(static_cast<int32_t>(index)) : glm::vec2(0.0f);
}

} // namespace

PathActionBase::PathActionBase(Path* path, float duration, uint32_t index)
    : FiniteTimeAction(duration)
    , m_path(path)
    , m_index(index)
{
}

// ---- MovePathNodeTo -----------------------------------------------------------

MovePathNodeTo::MovePathNodeTo(Path* path, float duration, uint32_t index, const glm::vec2& to)
    : PathActionBase(path, duration, index)
    , m_from(pointOf(path, index))
    , m_to(to)
    , m_delta(to - m_from)
{
}

void MovePathNodeTo::start()
{
    FiniteTimeAction::start();
    // The start point is read again here, not taken from the constructor, so a move built earlier
    // begins wherever the point is when it starts.
    m_from = pointOf(m_path, m_index);
    m_delta = m_to - m_from;
}

void MovePathNodeTo::step(float t)
{
    FiniteTimeAction::step(t);
    if (m_path)
        m_path->setPoint(m_from + t * m_delta, static_cast<int32_t>(m_index));
}

// The old start becomes the target, and the point's current position becomes the start, so a
// reverse midway runs back from where it is. Example: a move from (0,0) to (10,0), reversed at
// (4,0), gives from (4,0), to (0,0) and delta (-4,0).
void MovePathNodeTo::reverse()
{
    reversed = !reversed;
    m_to = m_from;
    m_from = pointOf(m_path, m_index);
    m_delta = m_to - m_from;
}

// ---- InsertPathNode / RemovePathNode ---------------------------------------------

InsertPathNode::InsertPathNode(Path* path, float duration, uint32_t index, const glm::vec2& point)
    : PathActionBase(path, duration, index)
    , m_point(point)
{
}

void InsertPathNode::step(float t)
{
    FiniteTimeAction::step(t);
    if (!m_path)
        return;
    // The reversed flag alone chooses between removing and inserting at the same index.
    if (reversed)
        m_path->removePoint(static_cast<int32_t>(m_index));
    else
        m_path->insertPoint(m_point, static_cast<int32_t>(m_index));
}

RemovePathNode::RemovePathNode(Path* path, float duration, uint32_t index)
    : PathActionBase(path, duration, index)
    , m_point(pointOf(path, index))
{
}

// Re-reading here means a reverse puts back the point that was at the index when the action
// started, not the one seen when it was built.
void RemovePathNode::start()
{
    FiniteTimeAction::start();
    m_point = pointOf(m_path, m_index);
}

void RemovePathNode::step(float t)
{
    FiniteTimeAction::step(t);
    if (!m_path)
        return;
    if (reversed)
        m_path->insertPoint(m_point, static_cast<int32_t>(m_index));
    else
        m_path->removePoint(static_cast<int32_t>(m_index));
}

} // namespace VRN::Actions

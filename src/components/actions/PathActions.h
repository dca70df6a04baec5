#pragma once
// Actions that edit one point of a path over time: move it to a target,
// insert a point or remove one. The path is addressed by plain pointer (it
// belongs to its node; the game kills its actions before the level's nodes
// go) and the point by index.
#include "core/actions/ActionBase.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VRN {
class Path;
}

namespace VRN::Actions {

class PathActionBase : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    PathActionBase(Path* path, float duration, uint32_t index);

protected:
    Path* m_path; // not owned
    uint32_t m_index;
};

// Moves the point from where it is at start to the target; the path's size
// and centre are not recomputed.
class MovePathNodeTo : public PathActionBase {
public:
    static ActionClassInfo _info;
    MovePathNodeTo(Path* path, float duration, uint32_t index, const glm::vec2& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from{0.0f};
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
};

// Inserts the point in every step (once with a duration of 0); reversed,
// removes the point at the index instead.
class InsertPathNode : public PathActionBase {
public:
    static ActionClassInfo _info;
    InsertPathNode(Path* path, float duration, uint32_t index, const glm::vec2& point);
    void step(float t) override;

private:
    glm::vec2 m_point;
};

// Removes the point in every step (once with a duration of 0); reversed,
// puts back the point that was at the index when it started.
class RemovePathNode : public PathActionBase {
public:
    static ActionClassInfo _info;
    RemovePathNode(Path* path, float duration, uint32_t index);
    void start() override;
    void step(float t) override;

private:
    glm::vec2 m_point{0.0f};
};

} // namespace VRN::Actions

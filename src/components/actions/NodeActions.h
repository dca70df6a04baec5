#pragma once
// Actions on a node: tweens of its position, rotation and scale (through the
// node-editing functions, so a physics body on it follows), the colour and
// fades of every render component under it, and switching it on or off.
// The node is held by handle and looked up at every touch: a node destroyed
// while its action runs (a spawned object reaching its lifetime) is never
// touched again, and the action runs out its time.
#include "core/actions/ActionBase.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace VRN {
class Node;
}

namespace VRN::Actions {

class NodeAction : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    NodeAction(Node* node, float duration, bool editFlag);

    // Null once the node is gone.
    Node* node() const;

protected:
    PoolHandle m_node;
    bool m_editFlag; // handed to the node-editing functions, which ignore it
};

class MoveNodeTo : public NodeAction {
public:
    static ActionClassInfo _info;
    MoveNodeTo(Node* node, float duration, const glm::vec2& to);
    MoveNodeTo(Node* node, float duration, bool editFlag, const glm::vec2& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from{0.0f};
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
};

class MoveNodeBy : public NodeAction {
public:
    static ActionClassInfo _info;
    MoveNodeBy(Node* node, float duration, const glm::vec2& by);
    MoveNodeBy(Node* node, float duration, bool editFlag, const glm::vec2& by);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from{0.0f};
    glm::vec2 m_by;
};

// Straight from the start angle to the target, never wrapped to the
// shorter arc.
class RotateNodeTo : public NodeAction {
public:
    static ActionClassInfo _info;
    RotateNodeTo(Node* node, float duration, float to);
    RotateNodeTo(Node* node, float duration, bool editFlag, float to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    float m_from = 0.0f;
    float m_to;
    float m_delta = 0.0f;
};

class RotateNodeBy : public NodeAction {
public:
    static ActionClassInfo _info;
    RotateNodeBy(Node* node, float duration, float by);
    RotateNodeBy(Node* node, float duration, bool editFlag, float by);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    float m_from = 0.0f;
    float m_by;
};

class ScaleNodeTo : public NodeAction {
public:
    static ActionClassInfo _info;
    ScaleNodeTo(Node* node, float duration, const glm::vec2& to);
    ScaleNodeTo(Node* node, float duration, bool editFlag, const glm::vec2& to);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from{1.0f};
    glm::vec2 m_to;
    glm::vec2 m_delta{0.0f};
};

// Adds the offset to the scale (not multiplied).
class ScaleNodeBy : public NodeAction {
public:
    static ActionClassInfo _info;
    ScaleNodeBy(Node* node, float duration, const glm::vec2& by);
    ScaleNodeBy(Node* node, float duration, bool editFlag, const glm::vec2& by);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    glm::vec2 m_from{1.0f};
    glm::vec2 m_by;
};

// Sets the colour of every render component under the node when it starts,
// then lasts its duration.
class SetNodeColor : public NodeAction {
public:
    static ActionClassInfo _info;
    SetNodeColor(Node* node, float duration, const glm::vec4& color);
    void start() override;
    void stop() override { m_elapsed = m_duration; }
    void reverse() override { reversed = !reversed; }

private:
    glm::vec4 m_color;
    std::vector<PoolHandle, ActionStorageAllocator<PoolHandle>> m_components;
};

// One sprite action per render component under the node that is active and
// visible when the action is built, all driven with the same progress.
class SpriteNodeAction : public NodeAction {
public:
    static ActionClassInfo _info;
    ~SpriteNodeAction() override;
    void start() override;
    void step(float t) override;
    void stop() override;
    void reverse() override;
    std::size_t spriteActionCount() const { return m_spriteActions.size(); }

protected:
    SpriteNodeAction(Node* node, float duration);
    // The handles of the components a fade includes; valid until the next
    // call (of any action's).
    const std::vector<PoolHandle>& fadedComponents() const;

    std::vector<FiniteTimeAction*, ActionStorageAllocator<FiniteTimeAction*>> m_spriteActions;
};

class FadeNodeTo : public SpriteNodeAction {
public:
    static ActionClassInfo _info;
    FadeNodeTo(Node* node, float duration, const glm::vec4& color);
};

class FadeInNode : public SpriteNodeAction {
public:
    static ActionClassInfo _info;
    FadeInNode(Node* node, float duration);
};

class FadeOutNode : public SpriteNodeAction {
public:
    static ActionClassInfo _info;
    FadeOutNode(Node* node, float duration);
};

// Switches the node's subtree on or off; reversed, the other way.
class SetNodeActive : public Oneshot {
public:
    static ActionClassInfo _info;
    SetNodeActive(Node* node, bool active);
    void trigger() override;
    void reverse() override { m_active = !m_active; }

private:
    PoolHandle m_node;
    bool m_active;
};

} // namespace VRN::Actions

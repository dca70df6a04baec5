#pragma once
// The physics body of a node: one Box2D body in the physics manager's world,
// carrying a pointer back to this component in its user data. A node has at
// most one.

#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

#include <cstdint>

class b2Body;

namespace VRN {

class Box2dBody : public Component {
    VRN_COMPONENT(Box2dBody)
public:
    struct Def : Component::Def {
        glm::vec2 position{0.0f, 0.0f};
        float angle = 0.0f;
        // b2BodyType: 0 static, 1 kinematic, 2 dynamic.
        int32_t bodyType = 2;
    };

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // After the world step: the body's pose goes to the node.
    void update(UpdateStage stage);
    // Copies the body's origin and wrapped angle to the node at once.
    void updateNodeTransformation();

    b2Body* body() const { return m_body; }

    // Origin of the body, keeping its angle; wakes it.
    glm::vec2 position() const;
    void setPosition(const glm::vec2& position);
    // Keeps the position; does not wake the body.
    float angle() const;
    void setAngle(float angle);
    int32_t bodyType() const;
    void setBodyType(int32_t type);

    // Places the body at its node's world transform; with children the
    // bodies of the direct children follow, with parents the parent's body.
    void adaptToNodeTransformation(bool children, bool parents);

    // Into the range -pi to pi.
    static float wrapAngle(float angle);

private:
    b2Body* m_body = nullptr;
    bool m_placed = false;
};

} // namespace VRN

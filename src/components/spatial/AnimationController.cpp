#include "components/spatial/AnimationController.h"

#include "components/box2d/Box2dBody.h"
#include "core/Node.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_COMPONENT(AnimationController, Component, UPDATE_NONE)

// The mirror axis first: a record that flips mirrors along it.
void AnimationController::describe(ComponentRows<AnimationController>& rows)
{
    rows.bind<&Def::flipX, &AnimationController::m_flipX>(PropertyType::boolType, "flipX")
        .bind<&Def::flip, &AnimationController::isFlipped, &AnimationController::setFlip>(PropertyType::boolType,
                                                                                           "flip");
}

void AnimationController::staticInitialise() {}

void AnimationController::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_flipped = false;
        m_flipX = true;
    }
}

void AnimationController::setFlip(bool flip)
{
    if (flip == m_flipped)
        return;
    if (owner) {
        if (auto* body = owner->getComponent<Box2dBody>())
            body->updateNodeTransformation();
        flipNode(owner);
    }
    m_flipped = flip;
}

void AnimationController::flipNode(Node* node)
{
    glm::vec2 scale = node->scale();
    if (m_flipX)
        scale.x = -scale.x;
    else
        scale.y = -scale.y;
    node->setScale(scale);
    // Children that follow their parent are mirrored by its scale.
    for (Node* child : node->children()) {
        if (child && !child->useParentTransform())
            flipNode(child);
    }
}

} // namespace VRN

#pragma once
// Mirrors a character's node hierarchy (bodies, sprites) when it turns
// around. Only the mirror state lives here so far: the animation bundle and
// the state machine's animations join it later.

#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class Node;

class AnimationController : public Component {
    VRN_COMPONENT(AnimationController)
public:
    struct Def : Component::Def {
        // Mirror in x (true) or in y (false).
        bool flipX = true;
        bool flip = false;
    };

    void init(void* data, InitStage stage) override;

    bool isFlipped() const { return m_flipped; }
    // With a new value: the node takes its body's pose, then the hierarchy
    // is mirrored and the state stored. The same value does nothing.
    void setFlip(bool flip);

    bool m_flipX = true;

private:
    void flipNode(Node* node);

    bool m_flipped = false;
};

} // namespace VRN

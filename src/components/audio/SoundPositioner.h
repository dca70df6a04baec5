#pragma once
// Gives a node a place in the sound: registers the channel group
// "<node path>.positional" under "environment" and moves it to the node
// every frame, so the node's positional sound events are heard from there.
// The place is the node's own "position", relative to its parent.
#include "componentsystem/ComponentRegistration.h"

namespace VRN {

class SoundPositioner : public Component {
    VRN_COMPONENT(SoundPositioner)
public:
    struct Def : Component::Def {};

    void init(void* data, InitStage stage) override;
    // Once per frame.
    void update(UpdateStage stage);

    // Null before the node tree is built.
    const char* groupName() const { return m_groupName; }

private:
    const char* m_groupName = nullptr;
    PoolHandle m_body = 0;
};

} // namespace VRN

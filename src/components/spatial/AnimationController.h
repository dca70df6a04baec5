#pragma once
// Plays a character's animations by state and mirrors it when it turns
// around. The bundle (an animation resource whose members each name a node,
// a state and the state to come from) is bound at level load to the node
// animators of the character's nodes; a change of the node's animation state
// machine then starts the new state's animations on them.

#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <map>
#include <vector>

class b2Body;

namespace VRN {

class Animation;
class AnimationStateMachine;
class Node;
class NodeAnimator;
class State;

class AnimationController : public Component {
    VRN_COMPONENT(AnimationController)
public:
    struct Settings {
        const char* bundleName = nullptr;
        // Mirror in x (true) or in y (false).
        bool flipX = true;
        bool flipBoneRotations = true;
        bool flip = false;
    };
    struct Def : Component::Def, Settings {};

    // One member of the bundle and the animator that plays it (none when no
    // animator of the node fits its type).
    struct NodeAnimationPair {
        NodeAnimator* animator = nullptr;
        Animation* animation = nullptr;
        PoolHandle animatorHandle = 0;
    };
    using PairList = std::vector<NodeAnimationPair>;

    void init(void* data, InitStage stage) override;
    // Leaves every event it listens to: a character destroyed while the
    // level runs is never called through its reused slot.
    void deInit() override;

    bool isFlipped() const { return m_settings.flip; }
    // With a new value: the node takes its body's pose, then the hierarchy
    // is mirrored and the state stored. The same value does nothing.
    void setFlip(bool flip);
    void toggleFlip() { setFlip(!m_settings.flip); }
    // Pauses or resumes every animator of the node and its descendants.
    void setPause(bool pause);

    // The list of the named state, or null.
    const PairList* stateAnimations(const char* name) const;
    // The animator bound to the named animation, or null.
    NodeAnimator* nodeAnimatorOfAnimation(const char* name) const;

    // Handler of the machine's change and of the states' enter events; the
    // payload is the state left (null on the first change). A payload that
    // is no state of the own machine is ignored.
    void stateChanged(void* previous);
    void redirectStates(VRN::State* previous, VRN::State* state);
    void playAnimations(VRN::State* previous, VRN::State* state, bool transitionsOnly);

    AnimationStateMachine* stateMachine() const;

    const Settings& settings() const { return m_settings; }
    // Whether a flip also mirrors the joints' angles; the next flip uses it.
    void setFlipBoneRotations(bool flip) { m_settings.flipBoneRotations = flip; }

private:
    // The line a flip mirrors about: through origin along axis; rotation is
    // the controller node's.
    struct Mirror {
        glm::vec2 origin{0.0f, 0.0f};
        glm::vec2 axis{0.0f, 1.0f};
        float rotation = 0.0f;
    };
    void flipNode(Node* node, bool parentMirrored, const Mirror& mirror);
    // The node is the controller's own or one below it.
    bool isOwnPart(const Node* node) const;
    // Moves a body held on one of the character's joints at anchor, with
    // the bodies jointed to it outside the character (at most MaxCarried),
    // by offset, and gives its anchor point the holder's velocity there.
    void carryHeld(b2Body* held, glm::vec2 offset, const b2Body* holder, glm::vec2 anchor);
    static constexpr std::size_t MaxCarried = 48;
    void buildStateAnimations();
    void redirectStates(VRN::State* previous, VRN::State* state, int depth);

    Settings m_settings;
    // The fixtures, then the joints, of the node a flip turns; kept so that
    // a flip allocates nothing (sized at allocation).
    std::vector<Component*> m_flipScratch;
    AnimationStateMachine* m_machine = nullptr;
    PoolHandle m_machineHandle = 0;
    std::map<VRN::State*, PairList> m_stateAnimations;
};

} // namespace VRN

#pragma once
// Keeps its node at another node's own position plus "offset" every tick
// before the physics step: moves the node's body when it has one (keeping its
// angle, waking it), else the node. "trackParent" without a target follows
// the parent. A start event makes it wait; a stop event stops it. The target
// is held by handle: a destroyed target is dropped.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {

class Node;

class MoveAlong : public Component {
    VRN_COMPONENT(MoveAlong)
public:
    struct Settings {
        const char* target = nullptr;
        bool trackParent = false;
        glm::vec2 offset{0.0f, 0.0f};
        const char* startEventName = nullptr;
        const char* stopEventName = nullptr;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void deInit() override;
    void update(UpdateStage stage);

    const char* target() const { return m_settings.target; }
    // Resolves the node at once (a root name or a child's full path); without
    // a name, "trackParent" takes the parent.
    void setTarget(const char* name);
    const char* startEventName() const { return m_settings.startEventName; }
    // Connects the event and waits for it (deactivates the component).
    void setStartEventName(const char* name);
    const char* stopEventName() const { return m_settings.stopEventName; }
    void setStopEventName(const char* name);

    void start(void* data);
    void stop(void* data);

    // The node followed, while it exists.
    Node* targetNode() const;

    const Settings& settings() const { return m_settings; }

private:
    void resolveTarget();

    Settings m_settings;
    PoolHandle m_targetNode = 0;
};

} // namespace VRN

#pragma once
// Moves its node by "moveBy" at "speed", once, or back and forth for ever
// with a mirror flip at each end ("turnAround"). The move is an action of the
// action manager, so it runs in game time; it begins when the level starts or
// at each "startEventName" event (a full event name).
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {

class Move : public Component {
    VRN_COMPONENT(Move)
public:
    struct Settings {
        glm::vec2 moveBy{0.0f, 0.0f};
        float speed = 10.0f;
        bool turnAround = false;
        const char* startEventName = nullptr;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Removes every move of the component still running: none acts on the
    // node once the component is gone.
    void deInit() override;
    // Off removes the newest move, leaving the node where it stands; on
    // starts a new one when no start event is named (not before the level
    // has started).
    void setActive(bool active) override;

    // Builds and runs one more move from where the node stands.
    void start(void* data);

    // The newest move, while the action manager runs it.
    bool moving() const;
    // Moves of this component the action manager still runs.
    std::size_t runningMoves() const;

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    void forgetFinished();

    ActionHandle m_action;
    std::vector<ActionHandle> m_moves;
    bool m_levelStarted = false;
};

} // namespace VRN

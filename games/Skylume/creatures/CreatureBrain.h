#pragma once
// The frame every creature's behaviour hangs on: a state machine with the
// states "routine", "alarm" and "accomplished", raised as "enter<State>" /
// "exit<State>" on the node. The brain decides nothing itself: behaviour
// components of the same node plug in their own states and add the
// transitions. Every state but routine returns to routine when a respawn
// starts (the global "respawnStarted").
#include "componentsystem/ComponentRegistration.h"

#include <string>

namespace VRN {
class EventTransition;
class State;
class StateMachine;
} // namespace VRN

namespace VarnelGames {

class CreatureBrain : public VRN::Component {
    VRN_COMPONENT(CreatureBrain)
public:
    struct Def : VRN::Component::Def {
        const char* currentState = nullptr;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Gives the state the way back to routine on a respawn, then hands it to
    // the machine under the name.
    void registerState(const char* name, VRN::State* state);
    void registerState(VRN::State* state);
    // (Named apart from the base's `state` field.)
    VRN::State* getState(const char* name) const;
    VRN::State* currentState() const;
    const char* currentStateName() const;
    // By name; a name no state bears changes nothing, the current state's
    // own name leaves and re-enters it.
    void setCurrentStateName(const char* name);

    // Reached by the behaviours of the node to add their transitions.
    VRN::StateMachine* stateMachine = nullptr;
    VRN::State* alarmState = nullptr;
    VRN::State* routineState = nullptr;
    VRN::State* accomplishedState = nullptr;
    VRN::EventTransition* respawnTransition = nullptr;

private:
    void build();
    void nameEvents(const char* path);
    void release();

    std::string m_eventScope;
};

} // namespace VarnelGames

#pragma once
// A node's hierarchical state machine of animation states. Machines built in
// code (the bird's, the creatures') derive from it and register their own
// states; machines described in data list their state names ("dynamic
// states") and are switched by writing "currentState". Every change is
// announced on "<node path>.stateChanged" with the previous state as payload.

#include "componentsystem/ComponentRegistration.h"

#include <memory>
#include <vector>

namespace VRN {

class State;
class StateMachine;

class AnimationStateMachine : public Component {
    VRN_COMPONENT(AnimationStateMachine)
public:
    struct Settings {
        bool useDynamicStates = false;
    };
    // The states are the machine's own; the record only carries them.
    struct Def : Component::Def, Settings {
        std::vector<const char*> allStates;
        const char* defaultState = nullptr;
        const char* currentState = nullptr;
    };

    // States one machine makes from its "allStates" list: each is an object
    // with its own events, and the list is searched by name.
    static constexpr std::size_t MaxStates = 256;

    AnimationStateMachine();
    ~AnimationStateMachine() override;

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // Derived machines call this with callInit false, then run their own
    // stage 1.
    void fromDef(const Component::Def* def, bool callInit) override;
    // One step of the owned machine's transitions; nothing while no state is
    // current.
    virtual void update(UpdateStage stage);

    StateMachine* stateMachine() const { return m_machine.get(); }
    // The payload of an enter, exit or change event as a state of this
    // machine, or null when it is none of them (see StateMachine::ownState).
    VRN::State* ownState(const void* payload) const;
    VRN::State* currentState() const;
    const char* currentStateName() const;
    const char* lastStateName() const;
    // True for the current state's name and every ancestor's.
    bool isInState(const char* nameSymbol) const;
    // A null or unregistered name changes nothing.
    void changeState(const char* nameSymbol);
    // The registered names, those of the data's list first in its order,
    // without "AnimationEditor".
    std::vector<const char*> allStates() const;
    // With dynamic states only: the missing states of the list, each raising
    // "<node path>.<name>" when entered.
    void setAllStates(std::vector<const char*> names);
    const char* defaultState() const;
    // Makes the named state the default and enters it; unknown names change
    // nothing.
    void setDefaultState(const char* name);

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::unique_ptr<StateMachine> m_machine;
    // Names of the dynamic states in the order the data listed them: "the
    // first state" must not depend on where symbols happen to lie in memory.
    std::vector<const char*> m_order;
    bool m_statesCutReported = false;
};

} // namespace VRN

#pragma once
// The frame every creature's behaviour hangs on: a state machine with the
// states "routine", "alarm" and "accomplished", raised as "enter<State>" /
// "exit<State>" on the node. The brain decides nothing itself: behaviour
// components of the same node hand it their rows (their own states and the
// transitions), each table with its priority. Every state but routine
// returns to routine when a respawn starts (the global "respawnStarted"):
// the brain's own states by its rows, a behaviour's by a row of its table.
#include "componentsystem/ComponentRegistration.h"

#include <string>

namespace VRN {
class State;
class StateMachine;
namespace StateTable {
struct Table;
}
} // namespace VRN

namespace VarnelGames {

// Where a behaviour's transitions stand among those of the other behaviours
// in a state they share, lowest first: the order creatures placed in a level
// have always had (the rows added at the tree stage, then those of the
// level stage in the order of the type list), whatever the order of the
// components in a template.
struct BrainPriority {
    enum : int {
        KnockOut, // the rider grabber's knock-out is tested before anything else
        Lux,
        FishMovement,
        Swim,
        DiveOnGrabbed,
        Respawn, // the brain's own way back from alarm and accomplished
        Dweller,
        RiderGrabber,
        TargetGrabber,
        Kingfisher,
        Flee,
        DiveLetGo, // the dive ends when the bird lets go
    };
};

class CreatureBrain : public VRN::Component {
    VRN_COMPONENT(CreatureBrain)
public:
    // Installs itself for the environment (environment/EnvironmentNeighbours.h).
    static void staticInitialise();
    struct Def : VRN::Component::Def {
        const char* currentState = nullptr;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Builds a behaviour's rows into the machine, its transitions placed by
    // the priority (a BrainPriority). The parts are found on the node unless
    // given (one per part of the table); `present` is the mask the rows'
    // needs are tested against.
    void addRows(const VRN::StateTable::Table& table, int priority, VRN::Component* const* parts = nullptr,
                 unsigned present = ~0u);
    // (Named apart from the base's `state` field.)
    VRN::State* getState(const char* name) const;
    VRN::State* currentState() const;
    const char* currentStateName() const;
    // By name; a name no state bears changes nothing, the current state's
    // own name leaves and re-enters it.
    void setCurrentStateName(const char* name);

    // Reached by the behaviours of the node to add their transitions; null
    // until the brain is allocated and after it is released.
    VRN::StateMachine* stateMachine() const { return m_stateMachine; }
    VRN::State* alarmState() const { return m_alarmState; }
    VRN::State* routineState() const { return m_routineState; }
    VRN::State* accomplishedState() const { return m_accomplishedState; }

private:
    void build();
    void nameEvents(const char* path);
    void release();

    VRN::StateMachine* m_stateMachine = nullptr;
    VRN::State* m_alarmState = nullptr;
    VRN::State* m_routineState = nullptr;
    VRN::State* m_accomplishedState = nullptr;
    std::string m_eventScope;
};

} // namespace VarnelGames

#pragma once
// Runs actions once per frame, in game time or in real time. Actions handed
// over belong to the manager: they are first updated in the frame after the
// hand-over with that frame's whole delta, and deleted when done unless
// preserved, when removed, or by killAll.
#include <cstdint>
#include <vector>

namespace VRN {

namespace Actions {
class ActionBase;
class Sequence;
} // namespace Actions

// An action as handed over, told apart from a later action at the same
// address. Removing through it never touches another action.
struct ActionHandle {
    Actions::ActionBase* action = nullptr;
    uint64_t serial = 0;

    ActionHandle() = default;
    explicit ActionHandle(Actions::ActionBase* a);
    explicit operator bool() const { return action != nullptr; }
};

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // The lists hold `capacity` actions before they grow.
    void init(unsigned capacity);
    void update();
    // killAll.
    void shutdown();

    Actions::ActionBase* runAction(Actions::ActionBase* action);
    Actions::ActionBase* runRealtimeAction(Actions::ActionBase* action);
    // A sequence of the actions up to the terminating null pointer, run as
    // runAction.
    Actions::Sequence* runSequence(Actions::ActionBase* first, ...);

    // A running action is no longer updated and is deleted at the end of the
    // next (or the current) update, without stop; a pending one is deleted
    // at once; anything else is left alone. Preserved or not.
    void removeAction(Actions::ActionBase* action);
    // The same, only for the very action the handle was taken of.
    void removeAction(const ActionHandle& handle);
    // Deletes every action that is not preserved; preserved ones are
    // forgotten (their owner keeps them).
    void killAll();

    // True while the handle's action is pending or running.
    bool contains(const ActionHandle& handle) const;
    std::size_t runningCount() const { return m_running.size(); }
    std::size_t pendingCount() const { return m_pending.size(); }

    // The next action class id (class registration at start-up).
    uint32_t nextClassId() { return ++m_classCount; }
    uint32_t classCount() const { return m_classCount; }

private:
    void markForDeletion(Actions::ActionBase* action);

    uint32_t m_classCount = 0;
    float m_lastGameTime = 0.0f;
    float m_lastRealTime = 0.0f;
    std::vector<Actions::ActionBase*> m_running;
    std::vector<Actions::ActionBase*> m_pending;
    std::vector<Actions::ActionBase*> m_toDelete;
    // Killed while an action's update was on the stack: deleted once the
    // update has returned.
    std::vector<Actions::ActionBase*> m_killed;
    bool m_updating = false;
};

} // namespace VRN

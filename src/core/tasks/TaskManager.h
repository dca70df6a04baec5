#pragma once
// Runs tasks at a game time, once or repeating. Equal due times run in the
// order they were scheduled. Tasks live in a fixed pool (the engine sizes it
// to 1000) and are referred to by handle; stale handles are ignored.
#include "core/tasks/Task.h"
#include "memory/ObjectPool.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <map>
#include <vector>

namespace VRN {

class TaskManager {
public:
    // Never valid: slot 4095 lies beyond every pool this manager sizes.
    static constexpr PoolHandle invalidHandle = Handle::make(Handle::SLOT_MASK, 0);
    // Reads the current game time in seconds.
    using TimeSource = float (*)();

    TaskManager() = default;
    ~TaskManager();
    TaskManager(const TaskManager&) = delete;
    TaskManager& operator=(const TaskManager&) = delete;

    // Sizes the pool; live tasks are killed first. At most 4095 slots.
    void init(unsigned capacity);
    // Tops up, to `count` each, the spare storage blocks of every size of
    // task and the spare schedule entries, so that the next `count` tasks
    // made (beyond those deleted meanwhile) allocate nothing. The level
    // load calls it once the level is loaded.
    void reserveSpares(unsigned count);
    // Tasks up to this size have recycled storage, in steps of a quarter.
    static constexpr std::size_t RecycledTaskSize = 256;
    void update();
    void shutdown();

    // Schedules the task `delay` game seconds from now, behind every entry
    // with the same due time; a pending task is moved, never duplicated.
    PoolHandle addTask(float delay, PoolHandle handle, bool killWhenDone, bool repeat);
    // Unschedules a pending task; with kill it is then killed.
    void cancel(PoolHandle handle, bool kill);
    // Unschedules and deletes the task; the handle becomes invalid. A task
    // killed from inside its own callback is deleted once the callback has
    // returned.
    void kill(PoolHandle handle);
    // Kills every live task, scheduled or not.
    void killAll();
    // Runs the callback now without touching the schedule; with kill the
    // task is killed afterwards.
    void complete(PoolHandle handle, bool kill);

    bool isValid(PoolHandle handle) const;
    TaskBase* getTask(PoolHandle handle) const;
    bool isPending(PoolHandle handle) const;
    // 0 when not valid or not pending.
    float timeUntilCompletion(PoolHandle handle) const;
    float timeSinceStart(PoolHandle handle) const;
    // -1 when not valid or not pending.
    float startTime(PoolHandle handle) const;
    float duration(PoolHandle handle) const;

    // Null reads the engine's game time (Varnel::currentTime).
    void setTimeSource(TimeSource source) { m_timeSource = source; }
    float now() const;

    uint32_t capacity() const { return static_cast<uint32_t>(m_pool.capacity()); }
    uint32_t liveCount() const { return m_pool.count(); }
    std::size_t pendingCount() const { return m_schedule.size(); }

private:
    friend class TaskBase;
    using Schedule = TaskBase::Schedule;

    // Gives a new task its slot and handle; refuses (logged) when the pool
    // is full or not sized.
    void registerTask(TaskBase* task);
    void unschedule(TaskBase* task);
    void releaseSlot(TaskBase* task);
    void deleteTask(TaskBase* task);
    void runCallback(TaskBase* task);
    void deleteRefused();

    Schedule m_schedule;
    ObjectPool<TaskBase*> m_pool; // pointer table: null for a free slot
    TimeSource m_timeSource = nullptr;
    // Tasks whose callback is on the stack: a kill from inside defers the
    // delete to here.
    std::vector<TaskBase*> m_running;
    std::vector<TaskBase*> m_killedWhileRunning;
    // Tasks constructed while the pool was full: nobody can reach them by
    // handle, so they are deleted at the next update, killAll or shutdown.
    std::vector<TaskBase*> m_refused;
    // Schedule entries of deleted tasks, handed to new ones (room for the
    // whole pool; beyond it an entry is freed).
    std::vector<Schedule::node_type> m_spareEntries;
    bool m_updating = false;
};

} // namespace VRN

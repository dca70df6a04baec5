#pragma once

#include "core/tasks/TaskManager.h"

// Game time for the task manager, set by hand: a fixture derives from it,
// starts the manager on this clock in SetUp and stops it in TearDown.
class TaskClock {
protected:
    static float& clock()
    {
        static float time = 0;
        return time;
    }
    static float readClock() { return clock(); }

    // The clock back at 0 and the manager fresh with room for `capacity`
    // tasks, reading this clock.
    static void startTaskClock(VRN::TaskManager* tasks, unsigned capacity)
    {
        clock() = 0;
        tasks->init(capacity);
        tasks->setTimeSource(&readClock);
    }
    // Every task gone and the manager back on its own clock.
    static void stopTaskClock(VRN::TaskManager* tasks)
    {
        tasks->killAll();
        tasks->setTimeSource(nullptr);
    }
};

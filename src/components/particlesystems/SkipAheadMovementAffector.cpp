/*
 * Does nothing per frame. When the level starts, it schedules a single task that calls skipAhead
 * "delay" seconds later, and skipAhead passes the system and "duration" to MovementAffector::step.
 * The fields m_scheduled and m_task together track that pending task. Init kills an earlier task
 * before scheduling a new one, deInit kills it, and skipAhead clears the flag when it runs.
 */
#include "components/particlesystems/SkipAheadMovementAffector.h"

#include "components/particlesystems/MovementAffector.h"
#include "components/particlesystems/ParticleSystem.h"
#include "componentsystem/ComponentRows.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"

namespace VRN {

VRN_REGISTER_COMPONENT(SkipAheadMovementAffector, ParticleAffector, UPDATE_NONE)

void SkipAheadMovementAffector::describe(ComponentRows<SkipAheadMovementAffector>& rows)
{
    using S = SkipAheadMovementAffector;
    rows.settings<&S::m_settings>()
        .bind<&Settings::duration>(PropertyType::f32, "duration", "step=0.01 max=50 min=0")
        .bind<&Settings::delay>(PropertyType::f32, "delay", "step=0.01 max=50 min=0");
}


void SkipAheadMovementAffector::init(void* data, InitStage stage)
{
    ParticleAffector::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_task = 0;
        m_scheduled = false;
    } else if (stage == INIT_LEVEL_STARTED) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
        // A second level start would otherwise leave two steps pending for the same system.
        if (m_scheduled && tasks->isValid(m_task))
            tasks->kill(m_task);
        auto* task = new Task0(this, &SkipAheadMovementAffector::skipAhead);
        m_task = task->handle();
        m_scheduled = true;
        tasks->addTask(m_settings.delay, m_task, true, false);
    }
}

void SkipAheadMovementAffector::deInit()
{
    // Checking exists() means instance() is never called when no task manager is present.
    if (m_scheduled && Singleton<TaskManager>::exists()) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
        if (tasks->isValid(m_task))
            tasks->kill(m_task);
    }
    m_scheduled = false;
    ParticleAffector::deInit();
}

bool SkipAheadMovementAffector::isScheduled() const
{
    return m_scheduled && Singleton<TaskManager>::exists() && Singleton<TaskManager>::instance()->isPending(m_task);
}

void SkipAheadMovementAffector::skipAhead()
{
    // The flag is cleared before stepping, so isScheduled reports false from here on, even without
    // a system.
    m_scheduled = false;
    if (m_particleSystem)
        MovementAffector::step(*m_particleSystem, m_settings.duration);
}

} // namespace VRN

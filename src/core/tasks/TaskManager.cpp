#include "core/tasks/TaskManager.h"

#include "core/GameClock.h"
#include "core/Singleton.h"
#include "platform/Logger.h"
#include "platform/system/QuitRequest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A spare block is poisoned, so a task used after its delete is still
// caught; all but its link, which the leak checker follows from the free
// list to see the spares as held, not leaked.
#define VRN_TASK_POISON(p, n)                                                                                  \
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(FreeBlock), (n) - sizeof(FreeBlock))
#define VRN_TASK_UNPOISON(p, n)                                                                                \
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(FreeBlock), (n) - sizeof(FreeBlock))
#else
#define VRN_TASK_POISON(p, n) ((void)(p), (void)(n))
#define VRN_TASK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace VRN {

namespace {

// A repeating task with no interval, or a callback re-adding its own task
// without delay, would keep update running forever. Only a delay of 0 or
// less lets a task run twice in one update, so this is far above any
// legitimate update.
constexpr unsigned maxRunsPerUpdate = 10000;

// Storage of deleted tasks by size class (a quarter of RecycledTaskSize
// each), chained through their first bytes. Kept for the program's life.
constexpr std::size_t storageClasses = 4;
constexpr std::size_t storageStep = TaskManager::RecycledTaskSize / storageClasses;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* freeBlocks[storageClasses] = {};
unsigned freeBlockCounts[storageClasses] = {};
std::mutex storageMutex;

std::size_t storageClass(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / storageStep;
}

} // namespace

void* TaskBase::operator new(std::size_t size)
{
    const std::size_t c = storageClass(size);
    if (c >= storageClasses)
        return ::operator new(size);
    {
        std::lock_guard<std::mutex> lock(storageMutex);
        if (FreeBlock* block = freeBlocks[c]) {
            VRN_TASK_UNPOISON(block, (c + 1) * storageStep);
            freeBlocks[c] = block->next;
            --freeBlockCounts[c];
            return block;
        }
    }
    return ::operator new((c + 1) * storageStep);
}

void TaskBase::operator delete(void* storage, std::size_t size) noexcept
{
    if (!storage)
        return;
    const std::size_t c = storageClass(size);
    if (c >= storageClasses) {
        ::operator delete(storage);
        return;
    }
    std::lock_guard<std::mutex> lock(storageMutex);
    auto* block = static_cast<FreeBlock*>(storage);
    VRN_TASK_UNPOISON(block, (c + 1) * storageStep);
    block->next = freeBlocks[c];
    VRN_TASK_POISON(block, (c + 1) * storageStep);
    freeBlocks[c] = block;
    ++freeBlockCounts[c];
}

TaskBase::TaskBase()
{
    Singleton<TaskManager>::instance()->registerTask(this);
}

TaskManager::~TaskManager()
{
    killAll();
}

void TaskManager::init(unsigned capacity)
{
    killAll();
    if (capacity > Handle::SLOT_MASK) {
        VRN_LOG(Warning, "TaskManager: a pool of %u tasks cannot be addressed by handles; using %u",
                         capacity, static_cast<unsigned>(Handle::SLOT_MASK));
        capacity = Handle::SLOT_MASK;
    }
    m_pool.setSize(capacity);
    m_spareEntries.reserve(capacity);
    // Callbacks nested in callbacks (a task completed from another's)
    // push here: room for deep nesting, so a run allocates nothing.
    m_running.reserve(64);
    m_killedWhileRunning.reserve(64);
}

void TaskManager::reserveSpares(unsigned count)
{
    {
        std::lock_guard<std::mutex> lock(storageMutex);
        for (std::size_t c = 0; c < storageClasses; ++c) {
            for (; freeBlockCounts[c] < count; ++freeBlockCounts[c]) {
                auto* block = static_cast<FreeBlock*>(::operator new((c + 1) * storageStep));
                block->next = freeBlocks[c];
                VRN_TASK_POISON(block, (c + 1) * storageStep);
                freeBlocks[c] = block;
            }
        }
    }
    const std::size_t entries = std::min<std::size_t>(count, m_spareEntries.capacity());
    while (m_spareEntries.size() < entries)
        m_spareEntries.push_back(m_schedule.extract(m_schedule.emplace(0.0f, nullptr)));
}

void TaskManager::shutdown()
{
    // Live tasks are killed by the level unload; the destructor frees the rest.
    deleteRefused();
}

void TaskManager::registerTask(TaskBase* task)
{
    if (m_pool.capacity() == 0 || m_pool.full()) {
        VRN_LOG(Warning, "TaskManager: the task pool is full (%u tasks); a new task is refused",
                         static_cast<unsigned>(m_pool.capacity()));
        task->m_handle = invalidHandle;
        m_refused.push_back(task);
        return;
    }
    uint32_t slot = m_pool.allocateObject();
    task->m_handle = Handle::make(slot, m_pool.generation());
    m_pool.object(slot) = task;
    // Its schedule entry is made with it (or is one a deleted task left), so
    // that scheduling it later, however often, allocates nothing.
    if (!m_spareEntries.empty()) {
        task->m_spareEntry = std::move(m_spareEntries.back());
        m_spareEntries.pop_back();
        task->m_spareEntry.key() = 0.0f;
        task->m_spareEntry.mapped() = task;
    } else {
        task->m_spareEntry = m_schedule.extract(m_schedule.emplace(0.0f, task));
    }
}

bool TaskManager::isValid(PoolHandle handle) const
{
    return getTask(handle) != nullptr;
}

TaskBase* TaskManager::getTask(PoolHandle handle) const
{
    uint32_t slot = Handle::slot(handle);
    if (slot >= m_pool.capacity())
        return nullptr;
    TaskBase* task = m_pool.object(slot);
    if (!task || Handle::generation(task->m_handle) != Handle::generation(handle))
        return nullptr;
    return task;
}

bool TaskManager::isPending(PoolHandle handle) const
{
    TaskBase* task = getTask(handle);
    return task && task->m_pending;
}

float TaskManager::now() const
{
    return m_timeSource ? m_timeSource() : GameClock::get()->currentTime();
}

void TaskManager::unschedule(TaskBase* task)
{
    if (!task->m_pending)
        return;
    task->m_spareEntry = m_schedule.extract(task->m_entry);
    task->m_pending = false;
}

PoolHandle TaskManager::addTask(float delay, PoolHandle handle, bool killWhenDone, bool repeat)
{
    TaskBase* task = getTask(handle);
    if (!task)
        return handle;
    unschedule(task);
    // A due time without a number has no place in the time order: entries
    // behind it would wait for it, and a repeating task would run again and
    // again in one update. It is never due.
    if (std::isnan(delay)) {
        if (!task->m_toldNoNumber) {
            task->m_toldNoNumber = true;
            constexpr const char* said = "a task asked for a delay without a number (nan); it never runs";
            if (const Component* receiver = task->receiverComponent())
                receiver->logMessage(Logger::Warning, __FILE__, __LINE__, "%s", said);
            else
                VRN_LOG(Warning, "TaskManager: %s", said);
        }
        delay = std::numeric_limits<float>::infinity();
    }
    // multimap places an equal key behind the existing ones: equal due times
    // run in scheduling order.
    if (task->m_spareEntry) {
        task->m_spareEntry.key() = now() + delay;
        task->m_entry = m_schedule.insert(std::move(task->m_spareEntry));
    } else {
        task->m_entry = m_schedule.emplace(now() + delay, task);
    }
    task->m_pending = true;
    task->duration = delay;
    task->killWhenDone = killWhenDone;
    task->repeat = repeat;
    return handle;
}

void TaskManager::cancel(PoolHandle handle, bool kill)
{
    TaskBase* task = getTask(handle);
    if (!task)
        return;
    unschedule(task);
    if (kill)
        this->kill(handle);
}

void TaskManager::releaseSlot(TaskBase* task)
{
    uint32_t slot = Handle::slot(task->m_handle);
    m_pool.object(slot) = nullptr;
    m_pool.freeObject(slot);
}

void TaskManager::deleteTask(TaskBase* task)
{
    // A callback on the stack still runs inside this object.
    if (std::find(m_running.begin(), m_running.end(), task) != m_running.end())
        m_killedWhileRunning.push_back(task);
    else
        delete task;
}

void TaskManager::kill(PoolHandle handle)
{
    TaskBase* task = getTask(handle);
    if (!task)
        return;
    unschedule(task);
    releaseSlot(task);
    if (task->m_spareEntry && m_spareEntries.size() < m_spareEntries.capacity())
        m_spareEntries.push_back(std::move(task->m_spareEntry));
    deleteTask(task);
}

void TaskManager::killAll()
{
    while (m_pool.count() > 0) {
        TaskBase* task = m_pool.object(m_pool.slotAt(0));
        kill(task->m_handle);
    }
    deleteRefused();
}

void TaskManager::deleteRefused()
{
    std::vector<TaskBase*> refused;
    refused.swap(m_refused);
    for (TaskBase* task : refused)
        delete task;
}

void TaskManager::runCallback(TaskBase* task)
{
    struct Running {
        TaskManager& manager;
        TaskBase* task;
        Running(TaskManager& m, TaskBase* t)
            : manager(m)
            , task(t)
        {
            manager.m_running.push_back(task);
        }
        ~Running()
        {
            manager.m_running.pop_back();
            auto& killed = manager.m_killedWhileRunning;
            auto it = std::find(killed.begin(), killed.end(), task);
            if (it != killed.end()
                && std::find(manager.m_running.begin(), manager.m_running.end(), task) == manager.m_running.end()) {
                killed.erase(it);
                delete task;
            }
        }
    } running(*this, task);
    task->complete();
}

void TaskManager::complete(PoolHandle handle, bool kill)
{
    TaskBase* task = getTask(handle);
    if (!task)
        return;
    runCallback(task);
    if (kill)
        this->kill(handle);
}

float TaskManager::timeUntilCompletion(PoolHandle handle) const
{
    TaskBase* task = getTask(handle);
    if (!task || !task->m_pending)
        return 0.0f;
    return task->m_entry->first - now();
}

float TaskManager::startTime(PoolHandle handle) const
{
    TaskBase* task = getTask(handle);
    if (!task || !task->m_pending)
        return -1.0f;
    return task->m_entry->first - task->duration;
}

float TaskManager::duration(PoolHandle handle) const
{
    TaskBase* task = getTask(handle);
    if (!task || !task->m_pending)
        return -1.0f;
    return task->duration;
}

float TaskManager::timeSinceStart(PoolHandle handle) const
{
    TaskBase* task = getTask(handle);
    if (!task || !task->m_pending)
        return 0.0f;
    return now() - (task->m_entry->first - task->duration);
}

void TaskManager::update()
{
    // A callback that runs update again would take the entry this update is
    // working on.
    if (m_updating)
        return;
    deleteRefused();
    if (m_schedule.empty())
        return;
    m_updating = true;
    const float time = now();
    unsigned runs = 0;
    while (!m_schedule.empty()) {
        auto entry = m_schedule.begin();
        if (time < entry->first)
            break;
        if (QuitRequest::pending())
            break; // the frame ends early; the quit comes next
        if (++runs > maxRunsPerUpdate) {
            VRN_LOG(Warning, "TaskManager: update stopped after %u runs; a task reschedules itself without delay",
                             maxRunsPerUpdate);
            break;
        }
        TaskBase* task = entry->second;
        PoolHandle handle = task->m_handle;
        if (getTask(handle) != task) {
            m_schedule.erase(entry); // cannot arise while every deletion goes through kill
            continue;
        }
        if (task->repeat) {
            // The entry moves to the next run time: no allocation per run.
            auto node = m_schedule.extract(entry);
            node.key() = time + task->duration;
            task->m_entry = m_schedule.insert(std::move(node));
            runCallback(task);
        } else {
            // The entry leaves before the callback, which may schedule the
            // task again (reusing it) or kill it (freeing it with the task).
            task->m_pending = false;
            task->m_spareEntry = m_schedule.extract(entry);
            runCallback(task);
        }
        if (getTask(handle) == task && !task->repeat && task->killWhenDone)
            kill(handle);
    }
    m_updating = false;
}

} // namespace VRN

/*
 * Serves action allocations from one arena of small and large blocks, with each size on a free
 * list threaded through its free blocks, all under a mutex. Oversized requests, and requests once
 * a list is empty, use the heap instead, and freeing tells the two apart by address. It also names
 * and numbers action classes when they register, and gives finite-time and one-shot actions their
 * timing.
 */
#include "core/actions/ActionBase.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/actions/ActionManager.h"

#include "platform/Logger.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed block stays poisoned until it is handed out again, so a use after
// free is still found in the sanitized build.
#define VRN_POISON_BLOCK(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define VRN_UNPOISON_BLOCK(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define VRN_POISON_BLOCK(at, size) ((void)(at), (void)(size))
#define VRN_UNPOISON_BLOCK(at, size) ((void)(at), (void)(size))
#endif

namespace VRN::Actions {

namespace {

// Each constructor pre-increments it, so the first action's serial is 1.
uint64_t nextSerial = 0;

// Two sizes of block: an action (or a short child list) fits the small
// one, a composite with its fields the large one. The counts cover the
// actions a busy level keeps at once, many times over.
constexpr std::size_t SmallBlock = 128;
constexpr std::size_t LargeBlock = 512;
constexpr std::size_t SmallBlocks = 4096;
// One arena: 128 × 4096 = 524288 bytes of small blocks, then 512 × 512 = 262144 bytes of large
// ones, 786432 bytes in all.
constexpr std::size_t LargeBlocks = 512;

// Written into a free block's own first bytes, so the free lists take no memory of their own.
struct FreeBlock {
    FreeBlock* next;
};

struct ActionStorage {
    std::mutex lock; // actions are made on the main thread; a task may make one
    std::unique_ptr<std::byte[]> memory;
    FreeBlock* small = nullptr;
    FreeBlock* large = nullptr;
    std::size_t inUse = 0;
    // Set the first time either size runs out, so later shortfalls stay silent.
    bool warned = false;

    std::byte* smallBegin() const { return memory.get(); }
    std::byte* largeBegin() const { return memory.get() + SmallBlock * SmallBlocks; }
    std::byte* end() const { return largeBegin() + LargeBlock * LargeBlocks; }

    void reserve()
    {
        if (memory)
            return;
        memory.reset(new std::byte[SmallBlock * SmallBlocks + LargeBlock * LargeBlocks]);
        // Lowest address first out.
        for (std::size_t i = SmallBlocks; i-- > 0;)
            small = new (smallBegin() + i * SmallBlock) FreeBlock{small};
        for (std::size_t i = LargeBlocks; i-- > 0;)
            large = new (largeBegin() + i * LargeBlock) FreeBlock{large};
    }
};

// Never destroyed: an action deleted by another static's destructor at
// exit still finds its storage.
ActionStorage& storage()
{
    static ActionStorage* blocks = new ActionStorage;
    return *blocks;
}

} // namespace

void reserveActionStorage()
{
    ActionStorage& blocks = storage();
    const std::lock_guard<std::mutex> guard(blocks.lock);
    blocks.reserve();
}

std::size_t actionStorageInUse()
{
    ActionStorage& blocks = storage();
    const std::lock_guard<std::mutex> guard(blocks.lock);
    return blocks.inUse;
}

void* allocateActionStorage(std::size_t size)
{
    // Blocks sit at multiples of 128 bytes from the array start, so each keeps the array's
    // max_align_t alignment.
    static_assert(alignof(std::max_align_t) <= SmallBlock && SmallBlock % alignof(std::max_align_t) == 0);
    ActionStorage& blocks = storage();
    {
        const std::lock_guard<std::mutex> guard(blocks.lock);
        blocks.reserve();
        // For example, size 100 takes the small list, 300 the large one, and 600 neither, so it
        // goes straight to the heap.
        FreeBlock** list = size <= SmallBlock ? &blocks.small : size <= LargeBlock ? &blocks.large : nullptr;
        if (list && *list) {
            FreeBlock* block = *list;
            VRN_UNPOISON_BLOCK(block, size <= SmallBlock ? SmallBlock : LargeBlock);
            *list = block->next;
            ++blocks.inUse;
            return block;
        }
        // Only a size that fits a block can warn; an oversized request never does.
        if (list && !blocks.warned) {
            blocks.warned = true;
            VRN_LOG(Warning, "Actions: all %zu blocks of %zu bytes are taken; further actions come from the heap",
                    size <= SmallBlock ? SmallBlocks : LargeBlocks, size <= SmallBlock ? SmallBlock : LargeBlock);
        }
    }
    return ::operator new(size);
}

void freeActionStorage(void* pointer) noexcept
{
    if (!pointer)
        return;
    ActionStorage& blocks = storage();
    {
        const std::lock_guard<std::mutex> guard(blocks.lock);
        auto* at = static_cast<std::byte*>(pointer);
        // The arena is one contiguous range, so the address alone tells a pool block from a heap
        // one and, compared with largeBegin, which list it goes back to.
        if (blocks.memory && at >= blocks.smallBegin() && at < blocks.end()) {
            const bool small = at < blocks.largeBegin();
            FreeBlock*& list = small ? blocks.small : blocks.large;
            // Pushed at the head, so the block freed last is the next one handed out.
            list = new (at) FreeBlock{list};
            VRN_POISON_BLOCK(at, small ? SmallBlock : LargeBlock);
            --blocks.inUse;
            return;
        }
    }
    ::operator delete(pointer);
}

void registerActionClass(ActionClassInfo* info)
{
    info->name = FixedSymbolize(info->name);
    // Ids follow the order in which the registrations run.
    info->id = Singleton<ActionManager>::instance()->nextClassId();
}

VRN_REGISTER_ACTION(ActionBase)
VRN_REGISTER_ACTION(FiniteTimeAction)
VRN_REGISTER_ACTION(Oneshot)

ActionBase::ActionBase()
    : m_serial(++nextSerial)
{
}

void ActionBase::reset()
{
    // stop runs first so the action leaves its current run; the next update then calls start
    // again.
    stop();
    finished = false;
    needsStart = true;
}

void ActionBase::halt()
{
    // Unlike reset, this clears needsStart, so update does not restart the action.
    stop();
    finished = true;
    needsStart = false;
}

FiniteTimeAction::FiniteTimeAction(float duration)
    : m_duration(duration)
{
}

void FiniteTimeAction::step(float t)
{
    if (t >= 1.0f)
        finish();
}

void FiniteTimeAction::update(float dt)
{
    if (needsStart)
        start();
    m_elapsed += dt;
    // A delta of zero or less adds time but steps nothing. With duration 2, elapsed 1.5 and dt 1,
    // elapsed becomes 2.5 and t is 1.25, clamped to 1, so step finishes the action.
    if (dt > 0.0f) {
        // A duration of zero or less counts as complete at once.
        float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
        step(std::max(std::min(t, 1.0f), 0.0f));
    }
}

bool FiniteTimeAction::isDone() const
{
    // Time alone can also make it done, so with duration 0 it reports done even before any update.
    return finished || m_elapsed >= m_duration;
}

void FiniteTimeAction::start()
{
    m_elapsed = 0.0f;
    finished = false;
    needsStart = false;
}

void FiniteTimeAction::stop()
{
    // Setting elapsed to the duration makes isDone true without setting finished.
    m_elapsed = m_duration;
}

void Oneshot::step(float)
{
    if (!finished)
        trigger();
    finished = true;
}

void Oneshot::update(float)
{
    if (!finished)
        step(1.0f);
}

} // namespace VRN::Actions

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace VRN {

// Slot bookkeeping shared by every pool: `dense` holds the allocated slots in
// positions [0, count) and the free ones after them, the next to be handed out
// first; `reverse` maps a slot back to its position.
class ObjectPoolBase {
public:
    void init(unsigned long capacity)
    {
        m_capacity = capacity;
        m_dense.assign(capacity, 0);
        m_reverse.assign(capacity, 0);
        for (unsigned long i = 0; i < capacity; ++i)
            m_dense[i] = m_reverse[i] = static_cast<uint32_t>(i);
        m_count = 0;
        m_highWater = 0;
    }

    // The caller checks full() first.
    uint32_t allocateObject()
    {
        m_generation = (m_generation + 1) & 2047;
        if (m_generation == 0)
            m_generation = 1;
        const uint32_t slot = m_dense[m_count++];
        if (m_count > m_highWater)
            m_highWater = m_count;
        return slot;
    }

    // Swap-remove: the freed slot changes places with the last allocated one
    // and is the next to be handed out.
    void freeObject(uint32_t slot)
    {
        uint32_t position = m_reverse[slot];
        uint32_t last = --m_count;
        uint32_t lastSlot = m_dense[last];
        m_dense[position] = lastSlot;
        m_reverse[lastSlot] = position;
        m_dense[last] = slot;
        m_reverse[slot] = last;
    }

    bool full() const { return m_count >= m_capacity; }
    uint64_t capacity() const { return m_capacity; }
    uint32_t count() const { return m_count; }
    uint32_t generation() const { return m_generation; }
    uint32_t slotAt(uint32_t position) const { return m_dense[position]; }
    uint32_t positionOf(uint32_t slot) const { return m_reverse[slot]; }
    // Slots [0, usedSlots) are the ones ever handed out since init: a freed
    // slot goes back to the position the next allocation takes, so the
    // slots never handed out keep their places past every used one.
    uint32_t usedSlots() const { return m_highWater; }

protected:
    void release()
    {
        m_dense.clear();
        m_dense.shrink_to_fit();
        m_reverse.clear();
        m_reverse.shrink_to_fit();
        m_capacity = 0;
        m_count = 0;
        m_highWater = 0;
    }

private:
    uint64_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_highWater = 0;
    std::vector<uint32_t> m_dense;
    std::vector<uint32_t> m_reverse;
    uint32_t m_generation = 0;
};

// Typed storage: every object is constructed when the pool is sized and
// lives, free or in use, until the pool is resized or destroyed. Sized again
// to the same capacity (a level's pool at each load), the pool keeps its
// memory, and each object handed out before is made anew when it is first
// handed out again, while its memory is touched anyway. Objects never move,
// so pointers into the pool stay valid until then.
template <typename T>
class ObjectPool : public ObjectPoolBase {
public:
    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { cleanup(); }

    void setSize(unsigned long capacity)
    {
        if (capacity != 0 && capacity == this->capacity()) {
            // Slots reached since the last sizing, and those stale from the
            // sizing before that were never reached again.
            m_stale = std::max(m_stale, usedSlots());
            init(capacity);
            return;
        }
        cleanup();
        if (capacity == 0)
            return;
        m_objects = std::make_unique<T[]>(capacity);
        init(capacity);
    }

    // The caller checks full() first.
    uint32_t allocateObject()
    {
        // Slots are first reached in slot order after a sizing.
        const bool firstReach = count() == usedSlots();
        const uint32_t slot = ObjectPoolBase::allocateObject();
        if (firstReach && slot < m_stale) {
            std::destroy_at(&m_objects[slot]);
            std::construct_at(&m_objects[slot]);
        }
        return slot;
    }

    void cleanup()
    {
        if (capacity() == 0)
            return;
        m_objects.reset();
        m_stale = 0;
        release();
    }

    T& object(uint32_t slot) { return m_objects[slot]; }
    const T& object(uint32_t slot) const { return m_objects[slot]; }
    T& objectAt(uint32_t position) { return m_objects[slotAt(position)]; }

    void getActiveElementArray(std::vector<T*>& out)
    {
        out.reserve(out.size() + count());
        for (uint32_t i = 0; i < count(); ++i)
            out.push_back(&objectAt(i));
    }

private:
    std::unique_ptr<T[]> m_objects;
    uint32_t m_stale = 0; // slots below it are made anew when first reached
};

// Typed storage whose objects are constructed on first use: sizing takes the
// storage only, and the owner constructs slot objects in slot order
// (constructNext) before it first touches them. Slots are handed out in
// order until the high-water mark, so allocated slots are always below
// constructed(). Resizing or destroying the pool destroys the objects made.
// For pools sized far beyond what a level uses.
template <typename T>
class LazyObjectPool : public ObjectPoolBase {
public:
    LazyObjectPool() = default;
    LazyObjectPool(const LazyObjectPool&) = delete;
    LazyObjectPool& operator=(const LazyObjectPool&) = delete;
    ~LazyObjectPool() { cleanup(); }

    void setSize(unsigned long capacity)
    {
        if (capacity != 0 && capacity == this->capacity()) {
            // The same size again: the storage is kept, the objects made
            // go, and slots are made anew as they are reached.
            std::destroy_n(m_storage, m_constructed);
            m_constructed = 0;
            init(capacity);
            return;
        }
        cleanup();
        if (capacity == 0)
            return;
        m_storage = static_cast<T*>(::operator new(sizeof(T) * capacity, std::align_val_t(alignof(T))));
        init(capacity);
    }

    void cleanup()
    {
        if (capacity() == 0)
            return;
        std::destroy_n(m_storage, m_constructed);
        ::operator delete(m_storage, std::align_val_t(alignof(T)));
        m_storage = nullptr;
        m_constructed = 0;
        release();
    }

    // Objects made so far: slots [0, constructed()).
    uint32_t constructed() const { return m_constructed; }
    // Constructs the object of slot constructed(); the caller checks it is
    // below the capacity.
    T& constructNext() { return *::new (static_cast<void*>(m_storage + m_constructed++)) T(); }

    // Only for slots below constructed().
    T& object(uint32_t slot) { return m_storage[slot]; }
    const T& object(uint32_t slot) const { return m_storage[slot]; }
    T& objectAt(uint32_t position) { return m_storage[slotAt(position)]; }

private:
    T* m_storage = nullptr;
    uint32_t m_constructed = 0;
};

} // namespace VRN

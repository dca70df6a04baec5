#pragma once
// A hash table keyed by address (a symbol, an object) in one flat array:
// no allocation per entry, one probe run per lookup, and clearing keeps the
// array for the next level. A key may be entered several times; entries of
// one key are found in the order they went in, whatever was erased between
// (linear probing with backward-shift erase keeps that order). Values are
// small and copied (a pointer, an index).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace VRN {

template <class Value>
class AddressTable {
    static_assert(std::is_trivially_copyable_v<Value>, "entries are moved and cleared as bytes");

public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    // After every entry of the same key. A null key is not entered.
    void insert(const void* key, const Value& value)
    {
        if (!key)
            return;
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place(key, value);
        ++m_count;
    }

    // Room for `count` entries in all: inserting up to that many allocates
    // nothing.
    void reserve(std::size_t count)
    {
        while (count * 2 > m_slots.size())
            grow();
    }

    // The value of the key's first entry, or null. Valid until the table
    // next changes.
    Value* find(const void* key)
    {
        if (!key || m_count == 0)
            return nullptr;
        for (std::size_t i = home(key);; i = next(i)) {
            Slot& slot = m_slots[i];
            if (!slot.key)
                return nullptr;
            if (slot.key == key)
                return &slot.value;
        }
    }
    const Value* find(const void* key) const { return const_cast<AddressTable*>(this)->find(key); }

    // Starts loading the key's first probe slot into the cache.
    void prefetch(const void* key) const
    {
        if (key && !m_slots.empty())
            __builtin_prefetch(&m_slots[home(key)], 1);
    }

    // Calls f(value) for each entry of the key in order while f returns true.
    template <class F>
    void forEach(const void* key, F&& f) const
    {
        if (!key || m_count == 0)
            return;
        for (std::size_t i = home(key);; i = next(i)) {
            const Slot& slot = m_slots[i];
            if (!slot.key)
                return;
            if (slot.key == key && !f(slot.value))
                return;
        }
    }

    // Erases the key's first entry whose value equals `value`.
    bool erase(const void* key, const Value& value)
    {
        return eraseIf(key, [&](const Value& v) { return v == value; });
    }
    // Erases the key's first entry.
    bool erase(const void* key)
    {
        return eraseIf(key, [](const Value&) { return true; });
    }

    void clear()
    {
        if (m_count == 0)
            return;
        std::memset(static_cast<void*>(m_slots.data()), 0, m_slots.size() * sizeof(Slot));
        m_count = 0;
    }

private:
    struct Slot {
        const void* key;
        Value value;
    };

    std::size_t home(const void* key) const
    {
        // Fibonacci hashing: the high bits of the product spread aligned addresses.
        const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(bits >> m_shift);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (m_slots.size() - 1); }

    void place(const void* key, const Value& value)
    {
        std::size_t i = home(key);
        while (m_slots[i].key)
            i = next(i);
        m_slots[i] = Slot{key, value};
    }

    template <class Pred>
    bool eraseIf(const void* key, Pred&& matches)
    {
        if (!key || m_count == 0)
            return false;
        std::size_t hole = home(key);
        for (;; hole = next(hole)) {
            const Slot& slot = m_slots[hole];
            if (!slot.key)
                return false;
            if (slot.key == key && matches(slot.value))
                break;
        }
        // Backward shift: each later entry of the run that may sit in the
        // hole moves there, so no probe run is cut and order is kept.
        for (std::size_t i = next(hole);; i = next(i)) {
            Slot& slot = m_slots[i];
            if (!slot.key)
                break;
            const std::size_t want = home(slot.key);
            // Movable unless its home lies cyclically in (hole, i].
            const bool homeAfterHole = hole <= i ? (want > hole && want <= i) : (want > hole || want <= i);
            if (!homeAfterHole) {
                m_slots[hole] = slot;
                hole = i;
            }
        }
        m_slots[hole].key = nullptr;
        --m_count;
        return true;
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        const std::size_t capacity = old.empty() ? 64 : old.size() * 2;
        m_slots.assign(capacity, Slot{nullptr, Value{}});
        m_shift = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1)
            --m_shift;
        if (old.empty())
            return;
        // Start after an empty slot so a run wrapping past the end is moved
        // in its order.
        std::size_t start = 0;
        while (old[start].key)
            ++start;
        for (std::size_t n = 0; n < old.size(); ++n) {
            const Slot& slot = old[(start + n) & (old.size() - 1)];
            if (slot.key)
                place(slot.key, slot.value);
        }
    }

    std::vector<Slot> m_slots;
    unsigned m_shift = 64;
    std::size_t m_count = 0;
};

} // namespace VRN

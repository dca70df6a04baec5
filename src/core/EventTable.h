#pragma once
// The event manager's events by name address, in open addressing with
// linear probing over a table that doubles when half full: an event made
// while a level runs (a spawned object's first contact event) takes a slot
// of the table, not an allocation of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VRN {

template <typename Value>
class EventTable {
public:
    explicit EventTable(std::size_t slots) { m_entries.resize(roundUp(slots)); }

    Value* find(const char* key) const
    {
        if (!key)
            return nullptr;
        for (std::size_t i = home(key);; i = next(i)) {
            const Entry& entry = m_entries[i];
            if (!entry.key)
                return nullptr;
            if (entry.key == key)
                return entry.value;
        }
    }

    // The key is not in the table; neither it nor the value is null.
    void insert(const char* key, Value* value)
    {
        if ((m_count + 1) * 2 > m_entries.size())
            grow();
        place(key, value);
        ++m_count;
    }

    // The value under the key, taken out; null when there is none.
    Value* erase(const char* key)
    {
        if (!key)
            return nullptr;
        std::size_t hole = home(key);
        for (; m_entries[hole].key != key; hole = next(hole))
            if (!m_entries[hole].key)
                return nullptr;
        Value* value = m_entries[hole].value;
        --m_count;
        // Entries after the hole that would no longer be found move back.
        for (std::size_t j = next(hole);; j = next(j)) {
            Entry& entry = m_entries[j];
            if (!entry.key)
                break;
            const std::size_t want = home(entry.key);
            const bool stays = hole <= j ? (hole < want && want <= j) : (hole < want || want <= j);
            if (stays)
                continue;
            m_entries[hole] = entry;
            hole = j;
        }
        m_entries[hole] = Entry();
        return value;
    }

    template <typename F>
    void forEach(F&& f) const
    {
        if (m_count == 0)
            return;
        for (const Entry& entry : m_entries)
            if (entry.key)
                f(entry.value);
    }

    // Empties the table, keeping its size.
    void clear()
    {
        if (m_count == 0)
            return;
        std::fill(m_entries.begin(), m_entries.end(), Entry());
        m_count = 0;
    }

    std::size_t size() const { return m_count; }

private:
    struct Entry {
        const char* key = nullptr;
        Value* value = nullptr;
    };

    static std::size_t roundUp(std::size_t slots)
    {
        std::size_t size = 16;
        while (size < slots)
            size *= 2;
        return size;
    }
    std::size_t home(const char* key) const
    {
        // Fibonacci hashing of the address: names interned side by side
        // spread over the table.
        const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> 32) & (m_entries.size() - 1);
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (m_entries.size() - 1); }
    void place(const char* key, Value* value)
    {
        std::size_t i = home(key);
        while (m_entries[i].key)
            i = next(i);
        m_entries[i] = Entry{key, value};
    }
    void grow()
    {
        std::vector<Entry> old(m_entries.size() * 2);
        old.swap(m_entries);
        for (const Entry& entry : old)
            if (entry.key)
                place(entry.key, entry.value);
    }

    std::vector<Entry> m_entries;
    std::size_t m_count = 0;
};

} // namespace VRN

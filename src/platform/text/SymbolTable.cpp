#include "platform/text/SymbolTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace VRN::SymbolTable {

namespace {

// Hashed by content in one flat array per set: a lookup costs one hash of
// the text and a short probe run of (hash, text) pairs whatever the number
// of names (a level names every node by its path); texts are compared only
// when their hashes agree. A text looked up in both sets is hashed once.
uint64_t hashOf(const char* text, std::size_t length)
{
    return std::hash<std::string_view>()(std::string_view(text, length));
}

// The level set's texts are written one after another into large blocks
// that are reused from the start at every level unload, so a level's names
// cost no allocation each and freeing them costs nothing per name. A block
// holding a name promoted to the fixed set is kept for the program's life.
class TextArena {
public:
    const char* copy(const char* text, std::size_t length)
    {
        const std::size_t size = length + 1;
        if (size > blockSize / 4) {
            // Long texts get a block of their own rather than wasting the
            // rest of a shared one.
            m_large.push_back(std::make_unique<char[]>(size));
            std::memcpy(m_large.back().get(), text, size);
            return m_large.back().get();
        }
        reserve(size);
        char* stored = m_blocks[m_current].bytes.get() + m_used;
        std::memcpy(stored, text, size);
        m_used += size;
        return stored;
    }

    // At least `bytes` free in the block written now: texts of that many
    // bytes in all (each below a quarter of a block) are copied without
    // taking a block.
    void reserve(std::size_t bytes)
    {
        bytes = std::min(bytes, blockSize);
        if (m_current < m_blocks.size() && m_used + bytes <= blockSize)
            return;
        if (m_current < m_blocks.size())
            ++m_current;
        while (m_current < m_blocks.size() && m_blocks[m_current].pinned)
            ++m_current;
        if (m_current == m_blocks.size())
            m_blocks.push_back(Block{std::make_unique<char[]>(blockSize), false});
        m_used = 0;
    }

    // The text outlives every later reset.
    void pin(const char* stored)
    {
        for (Block& block : m_blocks) {
            if (stored >= block.bytes.get() && stored < block.bytes.get() + blockSize) {
                block.pinned = true;
                return;
            }
        }
        for (std::unique_ptr<char[]>& large : m_large) {
            if (large.get() == stored) {
                m_pinned.push_back(std::move(large));
                large = std::move(m_large.back());
                m_large.pop_back();
                return;
            }
        }
    }

    void reset()
    {
        m_large.clear();
        m_current = 0;
        m_used = 0;
        // A pinned block is never written again; the others start over.
        while (m_current < m_blocks.size() && m_blocks[m_current].pinned)
            ++m_current;
    }

private:
    static constexpr std::size_t blockSize = 64 * 1024;
    struct Block {
        std::unique_ptr<char[]> bytes;
        bool pinned;
    };
    std::vector<Block> m_blocks;
    std::size_t m_current = 0;
    std::size_t m_used = 0;
    std::vector<std::unique_ptr<char[]>> m_large;
    std::vector<std::unique_ptr<char[]>> m_pinned;
};

class TextSet {
public:
    struct Probe {
        const char* text;
        std::size_t length;
        uint64_t hash;
    };

    static Probe probe(const char* text)
    {
        const std::size_t length = std::strlen(text);
        return Probe{text, length, hashOf(text, length)};
    }

    const char* find(const Probe& probe) const
    {
        if (m_count == 0)
            return nullptr;
        const Entry* entry = &m_entries[locate(probe)];
        return entry->text;
    }

    // Starts fetching the slot where a search for the text begins.
    void prefetch(const Probe& probe) const
    {
        if (m_count != 0)
            __builtin_prefetch(&m_entries[home(probe.hash)]);
    }

    // Room for `count` more texts without growing.
    void reserve(std::size_t count)
    {
        while ((m_count + count) * 2 > m_entries.size())
            grow();
    }

    // The caller has checked that the text is not in the set.
    void insert(const char* stored, const Probe& probe, bool owned)
    {
        if ((m_count + 1) * 2 > m_entries.size())
            grow();
        place(Entry{stored, probe.hash, owned});
        ++m_count;
    }

    // Takes the text out; returns the stored copy (null when absent) and
    // whether the set owned it.
    const char* remove(const Probe& probe, bool* owned)
    {
        if (m_count == 0)
            return nullptr;
        std::size_t hole = locate(probe);
        const Entry removed = m_entries[hole];
        if (!removed.text)
            return nullptr;
        *owned = removed.owned;
        // Backward shift keeps every probe run unbroken.
        for (std::size_t i = next(hole);; i = next(i)) {
            const Entry& entry = m_entries[i];
            if (!entry.text)
                break;
            const std::size_t want = home(entry.hash);
            const bool homeAfterHole = hole <= i ? (want > hole && want <= i) : (want > hole || want <= i);
            if (!homeAfterHole) {
                m_entries[hole] = entry;
                hole = i;
            }
        }
        m_entries[hole] = Entry{};
        --m_count;
        return removed.text;
    }

    // Calls f(text, owned) for each stored text, then empties the set and
    // keeps its array.
    template <class F>
    void clear(F&& f)
    {
        if (m_count == 0)
            return;
        for (Entry& entry : m_entries) {
            if (entry.text)
                f(entry.text, entry.owned);
            entry = Entry{};
        }
        m_count = 0;
    }

private:
    struct Entry {
        const char* text = nullptr;
        uint64_t hash = 0;
        bool owned = false; // a copy of its own (new[]), else the level arena's
    };

    std::size_t home(uint64_t hash) const { return static_cast<std::size_t>(hash & (m_entries.size() - 1)); }
    std::size_t next(std::size_t i) const { return (i + 1) & (m_entries.size() - 1); }

    // The slot of the text, or the empty slot ending its probe run.
    std::size_t locate(const Probe& probe) const
    {
        for (std::size_t i = home(probe.hash);; i = next(i)) {
            const Entry& entry = m_entries[i];
            if (!entry.text)
                return i;
            if (entry.hash == probe.hash && std::memcmp(entry.text, probe.text, probe.length + 1) == 0)
                return i;
        }
    }

    void place(const Entry& entry)
    {
        std::size_t i = home(entry.hash);
        while (m_entries[i].text)
            i = next(i);
        m_entries[i] = entry;
    }

    void grow()
    {
        std::vector<Entry> old;
        old.swap(m_entries);
        m_entries.assign(old.empty() ? 256 : old.size() * 2, Entry{});
        for (const Entry& entry : old) {
            if (entry.text)
                place(entry);
        }
    }

    std::vector<Entry> m_entries;
    std::size_t m_count = 0;
};

// Never destroyed: registration code may intern names from static
// initialisers, and names may still be read by static destructors.
struct Sets {
    TextSet level;
    TextSet fixed;
    TextArena levelTexts;
};

Sets& sets()
{
    static Sets& all = *new Sets;
    return all;
}

const char* ownedCopy(const char* text, std::size_t length)
{
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

const char* find(const TextSet& set, const char* text)
{
    if (!text || !*text)
        return nullptr;
    return set.find(TextSet::probe(text));
}

const char* addLevel(Sets& all, const TextSet::Probe& probe)
{
    const char* symbol = all.levelTexts.copy(probe.text, probe.length);
    all.level.insert(symbol, probe, false);
    return symbol;
}

bool remove(TextSet& set, const char* text)
{
    if (!text || !*text)
        return false;
    bool owned = false;
    const char* stored = set.remove(TextSet::probe(text), &owned);
    if (!stored)
        return false;
    // A level text stays in the arena until the level's names go.
    if (owned)
        delete[] stored;
    return true;
}

} // namespace

const char* findLevel(const char* text) { return find(sets().level, text); }
const char* findFixed(const char* text) { return find(sets().fixed, text); }

const char* findAny(const char* text)
{
    if (!text || !*text)
        return nullptr;
    Sets& all = sets();
    const TextSet::Probe probe = TextSet::probe(text);
    // A new text misses in both sets, each a slot far from the last one
    // asked for: both are fetched at once.
    all.fixed.prefetch(probe);
    if (const char* symbol = all.level.find(probe))
        return symbol;
    return all.fixed.find(probe);
}

const char* intern(const char* text)
{
    if (!text || !*text)
        return nullptr;
    Sets& all = sets();
    const TextSet::Probe probe = TextSet::probe(text);
    // As in findAny: a level's node paths are new texts.
    all.fixed.prefetch(probe);
    if (const char* symbol = all.level.find(probe))
        return symbol;
    if (const char* symbol = all.fixed.find(probe))
        return symbol;
    return addLevel(all, probe);
}

const char* fixed(const char* text)
{
    if (!text || !*text)
        return nullptr;
    Sets& all = sets();
    const TextSet::Probe probe = TextSet::probe(text);
    if (const char* symbol = all.fixed.find(probe))
        return symbol;
    // Promote the level name itself so addresses handed out stay valid.
    bool owned = false;
    if (const char* symbol = all.level.remove(probe, &owned)) {
        if (!owned)
            all.levelTexts.pin(symbol);
        all.fixed.insert(symbol, probe, owned);
        return symbol;
    }
    const char* symbol = ownedCopy(text, probe.length);
    all.fixed.insert(symbol, probe, true);
    return symbol;
}

const char* addLevel(const char* text)
{
    return addLevel(sets(), TextSet::probe(text));
}

bool removeLevel(const char* text) { return remove(sets().level, text); }
bool removeFixed(const char* text) { return remove(sets().fixed, text); }

void reserveLevel(std::size_t texts, std::size_t bytes)
{
    Sets& all = sets();
    all.level.reserve(texts);
    all.levelTexts.reserve(bytes);
}

void clearLevel()
{
    Sets& all = sets();
    all.level.clear([](const char* stored, bool owned) {
        if (owned)
            delete[] stored;
    });
    all.levelTexts.reset();
}

void clearFixed()
{
    sets().fixed.clear([](const char* stored, bool owned) {
        // A promoted level text lives in a pinned arena block.
        if (owned)
            delete[] stored;
    });
}

} // namespace VRN::SymbolTable

#include "platform/text/SymbolTable.h"

#include <cstddef>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace VRN::SymbolTable {

namespace {

// Hashed by content: a lookup costs one hash of the text whatever the
// number of names (a level names every node by its path). A text looked up
// in both sets is hashed once (a Probe carries its hash to the second).
struct Probe {
    const char* text;
    std::size_t hash;
};

std::size_t hashOf(const char* text) { return std::hash<std::string_view>()(text); }

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(const char* text) const { return hashOf(text); }
    std::size_t operator()(const Probe& probe) const { return probe.hash; }
};

struct SameText {
    using is_transparent = void;
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
    bool operator()(const Probe& a, const char* b) const { return std::strcmp(a.text, b) == 0; }
    bool operator()(const char* a, const Probe& b) const { return std::strcmp(a, b.text) == 0; }
};

using SymbolSet = std::unordered_set<const char*, TextHash, SameText>;

// Never destroyed: registration code may intern names from static
// initialisers, and names may still be read by static destructors.
SymbolSet& levelSet()
{
    static SymbolSet& set = *new SymbolSet;
    return set;
}

SymbolSet& fixedSet()
{
    static SymbolSet& set = *new SymbolSet;
    return set;
}

const char* copyOf(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

const char* find(const SymbolSet& set, const char* text)
{
    if (!text || !*text)
        return nullptr;
    auto it = set.find(text);
    return it == set.end() ? nullptr : *it;
}

const char* find(const SymbolSet& set, const Probe& probe)
{
    auto it = set.find(probe);
    return it == set.end() ? nullptr : *it;
}

bool remove(SymbolSet& set, const char* text)
{
    if (!text || !*text)
        return false;
    auto it = set.find(text);
    if (it == set.end())
        return false;
    const char* stored = *it;
    set.erase(it);
    delete[] stored;
    return true;
}

void clear(SymbolSet& set)
{
    for (const char* stored : set)
        delete[] stored;
    set.clear();
}

} // namespace

const char* findLevel(const char* text) { return find(levelSet(), text); }
const char* findFixed(const char* text) { return find(fixedSet(), text); }

const char* findAny(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const Probe probe{text, hashOf(text)};
    if (const char* symbol = find(levelSet(), probe))
        return symbol;
    return find(fixedSet(), probe);
}

const char* intern(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const Probe probe{text, hashOf(text)};
    if (const char* symbol = find(levelSet(), probe))
        return symbol;
    if (const char* symbol = find(fixedSet(), probe))
        return symbol;
    return addLevel(text);
}

const char* fixed(const char* text)
{
    if (!text || !*text)
        return nullptr;
    if (const char* symbol = find(fixedSet(), text))
        return symbol;
    // Promote the level name itself so addresses handed out stay valid.
    if (auto node = levelSet().extract(text)) {
        const char* symbol = node.value();
        fixedSet().insert(std::move(node));
        return symbol;
    }
    const char* symbol = copyOf(text);
    fixedSet().insert(symbol);
    return symbol;
}

const char* addLevel(const char* text)
{
    const char* symbol = copyOf(text);
    levelSet().insert(symbol);
    return symbol;
}

bool removeLevel(const char* text) { return remove(levelSet(), text); }
bool removeFixed(const char* text) { return remove(fixedSet(), text); }
void clearLevel() { clear(levelSet()); }
void clearFixed() { clear(fixedSet()); }

} // namespace VRN::SymbolTable

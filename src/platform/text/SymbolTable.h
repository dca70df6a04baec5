#pragma once
// The store behind the engine's interned names (core/Symbols.h): two sets of
// owned texts compared by content, the level set, emptied at every level
// unload, and the fixed set, kept for the program's life. It sits at the
// bottom so that the platform's services can hand out fixed names too.
#include <cstddef>

namespace VRN::SymbolTable {

// The stored copy of the text in one set, or null (null or empty text too).
const char* findLevel(const char* text);
const char* findFixed(const char* text);
// The level name, else the fixed one (one hash of the text for both).
const char* findAny(const char* text);
// findAny, else a new level name.
const char* intern(const char* text);

// The fixed name of the text as passed: the stored one, the level one
// promoted with its address kept, or a new copy. Null for a null or empty
// text.
const char* fixed(const char* text);
// A new level name; the caller has checked that neither set holds the text.
const char* addLevel(const char* text);

// Frees the stored copy of the text in one set; false when there is none.
bool removeLevel(const char* text);
bool removeFixed(const char* text);
// Room for `texts` more level names of `bytes` in all, made now: a level
// that names new things while it runs (the events of spawned objects)
// allocates nothing for them.
void reserveLevel(std::size_t texts, std::size_t bytes);
void clearLevel();
void clearFixed();

} // namespace VRN::SymbolTable

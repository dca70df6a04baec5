// The translation-table reader.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "resources/Language.h"

// The input goes straight to the translation-table reader as a buffer with its length, so no file
// is written.
int VRN::FuzzEntries::fuzzLanguage(const uint8_t* data, size_t size)
{
    VRN::Language language;
    language.readStrings(reinterpret_cast<const char*>(data), size, "fuzz.strings");
    return 0;
}

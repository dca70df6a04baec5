#include "core/Symbols.h"
namespace VRN {
const char* Symbolize(const char* text) { return text; }
const char* FixedSymbolize(const char* text) { return text; }
void ClearSymbols() {}
void ClearFixedSymbols() {}
} // namespace VRN
void Symbols::createSymbolDatabase() {}

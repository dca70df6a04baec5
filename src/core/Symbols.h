#pragma once
// PLACEHOLDER: replaced by the full symbol tables (keep these names).
namespace VRN {
const char* Symbolize(const char* text);
const char* FixedSymbolize(const char* text);
void ClearSymbols();
void ClearFixedSymbols();
} // namespace VRN
namespace Symbols {
void createSymbolDatabase();
}

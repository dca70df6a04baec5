// The libFuzzer entry of one target; FUZZ_ENTRY names its parser's entry,
// FUZZ_WITH_GAME boots the registries with the game's types.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef FUZZ_WITH_GAME
    VRN::FuzzSupport::boot(&VRN::FuzzEntries::game());
#else
    VRN::FuzzSupport::boot();
#endif
    return VRN::FuzzEntries::FUZZ_ENTRY(data, size);
}

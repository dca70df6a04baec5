// The libFuzzer entry of one target; FUZZ_ENTRY names its parser's entry.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VRN::FuzzSupport::boot();
    return VRN::FuzzEntries::FUZZ_ENTRY(data, size);
}

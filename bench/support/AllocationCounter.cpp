#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <link.h>
#include <new>
#include <unistd.h>

namespace {
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> driverAllocations{0};

// The code of the OpenGL driver's and the window library's shared objects
// (see separateDriverAllocations);
// filled once, read by every thread after.
struct Range {
    uintptr_t begin, end;
};
constexpr int MaxRanges = 64;
Range driverCode[MaxRanges];
std::atomic<int> driverRanges{0};

bool isDriverLibrary(const char* path)
{
    // The OpenGL driver (Mesa, its LLVM), and the window library's X11 event
    // queue (SFML keeps pending events in a deque that takes and drops
    // chunks as events pass).
    static const char* const parts[] = {"LLVM", "_dri", "gallium", "mesa", "glapi", "libGL", "sfml-window"};
    for (const char* part : parts)
        if (std::strstr(path, part))
            return true;
    return false;
}

// True when the allocation was asked for by the driver's code (a shader
// compiled on first use of a state, say) or the window library's: not the
// engine's to avoid.
bool fromDriver()
{
    const int ranges = driverRanges.load(std::memory_order_acquire);
    if (ranges == 0)
        return false;
    void* frames[48];
    const int count = backtrace(frames, 48);
    for (int f = 2; f < count; ++f) {
        const auto address = reinterpret_cast<uintptr_t>(frames[f]);
        for (int r = 0; r < ranges; ++r)
            if (address >= driverCode[r].begin && address < driverCode[r].end)
                return true;
    }
    return false;
}
// Backtraces still to print (see traceAllocations).
std::atomic<int> tracesLeft{0};
thread_local bool tracing = false;

void trace()
{
    if (tracesLeft.load(std::memory_order_relaxed) <= 0 || tracing)
        return;
    if (tracesLeft.fetch_sub(1, std::memory_order_relaxed) <= 0)
        return;
    tracing = true;
    void* frames[32];
    const int count = backtrace(frames, 32);
    static const char line[] = "allocation:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames + 1, count - 1, 2); // writes without allocating
    tracing = false;
}

// Counts one allocation; traces it unless the driver asked for it.
void count()
{
    if (fromDriver()) {
        driverAllocations.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
    trace();
}

void* allocate(std::size_t size)
{
    count();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

uint64_t VRN::BenchSupport::allocationCount() { return allocations.load(std::memory_order_relaxed); }

uint64_t VRN::BenchSupport::driverAllocationCount() { return driverAllocations.load(std::memory_order_relaxed); }

void VRN::BenchSupport::separateDriverAllocations()
{
    if (driverRanges.load(std::memory_order_relaxed) != 0)
        return;
    // Loads the unwinder now rather than inside the hook.
    void* frame[1];
    backtrace(frame, 1);
    int ranges = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            int& n = *static_cast<int*>(out);
            if (!info->dlpi_name || !isDriverLibrary(info->dlpi_name))
                return 0;
            for (int h = 0; h < info->dlpi_phnum && n < MaxRanges; ++h) {
                const ElfW(Phdr)& header = info->dlpi_phdr[h];
                if (header.p_type != PT_LOAD || !(header.p_flags & PF_X))
                    continue;
                const uintptr_t begin = info->dlpi_addr + header.p_vaddr;
                driverCode[n++] = Range{begin, begin + header.p_memsz};
            }
            return 0;
        },
        &ranges);
    driverRanges.store(ranges, std::memory_order_release);
}

void VRN::BenchSupport::traceAllocations(int traces)
{
    if (traces > 0) {
        // The unwinder loads on its first use (and allocates then): not inside
        // the hook.
        void* frame[1];
        backtrace(frame, 1);
    }
    tracesLeft.store(traces, std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

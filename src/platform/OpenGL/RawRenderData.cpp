/*
 * Out-of-line hooks for RawRenderData: overflow warnings are kept to one per array address, and
 * both used element types are instantiated here.
 */
#include "platform/OpenGL/RawRenderData.h"

#include "platform/Logger.h"

namespace VRN {

namespace {

LogOnce overflowReported;

} // namespace

void RawRenderDataOverflow(const void* array, std::size_t requested, std::size_t capacity)
{
    if (overflowReported.first(array))
        VRN_LOG(Warning, "RawRenderData: %zu elements requested, capacity %zu; the excess is dropped", requested,
                capacity);
}

// Reallocating re-arms the warning.
void RawRenderDataAllocated(const void* array) { overflowReported.forget(array); }

template class RawRenderData<float>;
template class RawRenderData<uint16_t>;

} // namespace VRN

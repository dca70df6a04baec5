#include "platform/OpenGL/RawRenderData.h"

#include "platform/Logger.h"

namespace VRN {

void RawRenderDataOverflow(std::size_t requested, std::size_t capacity)
{
    logger.logFormat("RawRenderData: %zu elements requested, capacity %zu; the excess is dropped", requested,
                     capacity);
}

template class RawRenderData<float>;
template class RawRenderData<uint16_t>;

} // namespace VRN

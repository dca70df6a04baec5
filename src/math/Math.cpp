/*
 * Instantiates Math once here for each listed type, and implements the shuffle bags on a fixed
 * integer generator whose 15-bit output also becomes its next state.
 */
#include "math/Math.h"

#include <utility>

namespace VRN {

template class Math<float>;
template class Math<double>;
template class Math<uint8_t>;
template class Math<uint16_t>;
template class Math<int32_t>;
template class Math<uint32_t>;
template class Math<uint64_t>;

namespace {

uint32_t nextOutput(uint32_t state)
{
    return ((state * 1103515245u + 12345u) >> 16) & 0x7FFFu;
}

// Integer part of a float as generator state; values no integer holds read as 0.
uint32_t integerPart(float value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

} // namespace

void Random::shufflebag_shuffle(uint32_t* bag, uint32_t count, float seed)
{
    if (!bag || count == 0)
        return;
    // Example: seed 0.5 gives state 12845. Scaling by 1000 makes seeds that differ in the
    // thousandths start apart, and each position i swaps with the one the next output picks modulo
    // count.
    uint32_t state = integerPart(seed * 1000.0f + 12345.0f);
    for (uint32_t i = 0; i < count; ++i) {
        state = nextOutput(state);
        std::swap(bag[i], bag[state % count]);
    }
}

void Random::shufflebag_init(uint32_t* bag, uint32_t count, float seed)
{
    if (!bag)
        return;
    uint32_t state = integerPart(seed);
    for (uint32_t i = 0; i < count; ++i) {
        state = nextOutput(state);
        bag[i] = state;
    }
}

} // namespace VRN

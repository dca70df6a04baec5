#pragma once

#include <cstdint>

namespace VRN {

// 64-bit handle of a pooled object: slot (bits 0-11), generation stamp
// (bits 16-25, the low 10 bits of the pool's counter) and, for components,
// the type id (bits 32-41).
using PoolHandle = uint64_t;

namespace Handle {

constexpr uint32_t SLOT_BITS = 12;
constexpr uint32_t GENERATION_SHIFT = 16;
constexpr uint32_t TYPE_SHIFT = 32;
constexpr uint64_t SLOT_MASK = (1u << SLOT_BITS) - 1;
constexpr uint64_t GENERATION_MASK = 0x3FF;
constexpr uint64_t TYPE_MASK = 0x3FF;
constexpr uint32_t MAX_SLOTS = 1u << SLOT_BITS;

constexpr PoolHandle make(uint32_t slot, uint32_t generation, uint32_t typeId = 0)
{
    return (static_cast<uint64_t>(typeId) & TYPE_MASK) << TYPE_SHIFT
        | (static_cast<uint64_t>(generation) & GENERATION_MASK) << GENERATION_SHIFT
        | (static_cast<uint64_t>(slot) & SLOT_MASK);
}
constexpr uint32_t slot(PoolHandle h) { return static_cast<uint32_t>(h & SLOT_MASK); }
constexpr uint32_t generation(PoolHandle h) { return static_cast<uint32_t>((h >> GENERATION_SHIFT) & GENERATION_MASK); }
constexpr uint32_t typeId(PoolHandle h) { return static_cast<uint32_t>((h >> TYPE_SHIFT) & TYPE_MASK); }

} // namespace Handle
} // namespace VRN

#pragma once
// Which C++ value types a property's type tag holds: the text conversion of
// the tag writes exactly one value of that type, and a property copies its
// whole size, so a read into a narrower value would write past it.
#include "core/properties/PropertyType.h"

#include <glm/fwd.hpp>

#include <cstdint>
#include <iosfwd> // std::string, named only
#include <type_traits>
#include <vector>

namespace VRN {

// Whether values of type T may be filed under the tag: the text conversion of
// the tag writes exactly a T.
template <class T>
constexpr bool valueTypeFits(PropertyType type)
{
    using P = PropertyType;
    const uint32_t tag = tagOf(type);
    if (tag >= FirstEnumPropertyType) { // enumerations are stored as 32-bit values
        if constexpr ((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>)
            return sizeof(T) == 4;
        else
            return false;
    }
    if constexpr (std::is_same_v<T, bool>)
        return type == P::boolType;
    else if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, char>)
        return type == P::i8;
    else if constexpr (std::is_same_v<T, unsigned char>)
        return type == P::u8;
    else if constexpr (std::is_same_v<T, short>)
        return type == P::i16;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return type == P::u16;
    else if constexpr (std::is_same_v<T, int>)
        return type == P::i32;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return type == P::u32;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return type == P::i64;
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return type == P::u64;
    else if constexpr (std::is_same_v<T, float>)
        return type == P::f32;
    else if constexpr (std::is_same_v<T, double>)
        return type == P::f64;
    else if constexpr (std::is_same_v<T, glm::vec2>)
        return type == P::V2f;
    else if constexpr (std::is_same_v<T, glm::vec3>)
        return type == P::V3f || tag == 15;
    else if constexpr (std::is_same_v<T, glm::vec4>)
        return type == P::V4f || type == P::color4f;
    else if constexpr (std::is_same_v<T, glm::uvec2>)
        return type == P::V2u;
    else if constexpr (std::is_same_v<T, glm::uvec3>)
        return type == P::V3u;
    else if constexpr (std::is_same_v<T, glm::mat2x3>)
        return type == P::M23f;
    else if constexpr (std::is_same_v<T, glm::mat3x2>)
        return type == P::M32f;
    else if constexpr (std::is_same_v<T, glm::mat3>)
        return type == P::M33f;
    else if constexpr (std::is_same_v<T, glm::mat4>)
        return type == P::M44f;
    else if constexpr (std::is_same_v<T, std::string>)
        return type == P::string;
    else if constexpr (std::is_same_v<T, const char*>)
        return type == P::symbol || type == P::objectName || type == P::materialName || tag == 41 || tag == 42;
    else if constexpr (std::is_same_v<T, std::vector<const char*>>)
        return type == P::symbolArray;
    else if constexpr (std::is_same_v<T, std::vector<unsigned char>>)
        return type == P::u8Array;
    else if constexpr (std::is_same_v<T, std::vector<glm::vec2>>)
        return type == P::V2fArray;
    else if constexpr (std::is_same_v<T, std::vector<float>>)
        return type == P::f32Array;
    else
        return false;
}

} // namespace VRN

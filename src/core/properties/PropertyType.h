#pragma once

#include <cstdint>

namespace VRN {

// Type tag of a reflected value: selects its text conversion and its default
// format. Tags without a name exist in the table but carry no value type;
// reach them by number. Tags 44 to 60 belong to the reflected enumerations
// (see utils/Enum.h): the engine's are named here; Enum::add hands the
// others out to the enumerations a game registers, at its start-up, and
// returns the tag for the properties of that enumeration.
enum class PropertyType : uint32_t {
    none = 0,
    boolType = 1, // "bool" in data
    i8 = 6,
    u8 = 7,
    i16 = 8,
    u16 = 9,
    i32 = 10,
    u32 = 11,
    f32 = 12,
    f64 = 13,
    color4f = 16,
    string = 17,
    V3f = 20,
    V2f = 23,
    V4f = 24,
    M23f = 25,
    M32f = 26,
    M33f = 27,
    M44f = 28,
    V2u = 29,
    V3u = 30,
    i64 = 32,
    u64 = 33,
    symbol = 34,
    symbolArray = 35,
    callback = 36,
    u8Array = 37,
    V2fArray = 38,
    f32Array = 39,
    objectName = 40,
    materialName = 43,

    BodyType = 44,
    ShapeType = 45,
    Shape = 46,
    Layer = 48,
    WrapMode = 50,
    BlendFactor = 51,
    StretchMode = 52,
    AnimationType = 53,
    SoundType = 54,
    MusicTiming = 55,
    Alignment = 56,
    EventLevel = 57,
    StreamType = 59,
    ForceType = 60,
};

// Number of tags in the type table (0 to 60).
inline constexpr uint32_t PropertyTypeCount = 61;
inline constexpr uint32_t FirstEnumPropertyType = 44;

constexpr uint32_t tagOf(PropertyType type) { return static_cast<uint32_t>(type); }
// The tag of that number in the enumerations' range (tests reach the tags
// the engine does not name this way).
consteval PropertyType enumPropertyType(uint32_t tag)
{
    if (tag < FirstEnumPropertyType || tag >= PropertyTypeCount)
        throw "an enumeration's tag lies in the enumerations' range";
    return static_cast<PropertyType>(tag);
}
constexpr bool isEnumPropertyType(PropertyType type) { return tagOf(type) >= FirstEnumPropertyType; }

} // namespace VRN

#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace VRN {

// Numeric constants and small helpers. Constants exist for every instance;
// the integer instances (u8, u16, i32, u32, u64) are only meant for MAX_REAL.
template <typename T>
class Math {
public:
    static constexpr T EPSILON = std::numeric_limits<T>::epsilon();
    static constexpr T ZERO_TOLERANCE = std::is_same_v<T, float> ? T(1e-06) : T(1e-08);
    static constexpr T MAX_REAL = std::numeric_limits<T>::max();
    static constexpr T MIN_REAL = std::is_signed_v<T> ? T(-MAX_REAL) : T(0);

    // Constant-initialised, so they hold their values during static
    // initialisation of any unit.
    static constexpr T PI = T(3.14159265358979323846L);
    static constexpr T TWO_PI = T(2.0L * 3.14159265358979323846L);
    static constexpr T HALF_PI = T(0.5L * 3.14159265358979323846L);
    static constexpr T THREE_HALF_PI = T(1.5L * 3.14159265358979323846L);
    static constexpr T QUATER_PI = T(0.25L * 3.14159265358979323846L);
    static constexpr T INV_PI = T(1.0L / 3.14159265358979323846L);
    static constexpr T INV_TWO_PI = T(1.0L / (2.0L * 3.14159265358979323846L));
    static constexpr T SQRT_HALF = T(0.70710678118654752440L);
    static constexpr T SQRT_TWO = T(1.41421356237309504880L);
    static constexpr T DEG_TO_RAD = T(3.14159265358979323846L / 180.0L);
    static constexpr T RAD_TO_DEG = T(180.0L / 3.14159265358979323846L);

    // Remainder of x / y with the sign of x.
    static T Mod(T x, T y)
        requires std::is_floating_point_v<T>
    {
        return std::fmod(x, y);
    }

    // Uniform in [0, x] from the C library's generator, which the
    // configuration manager seeds.
    static T Random(T x)
        requires std::is_floating_point_v<T>
    {
        return x * static_cast<T>(std::rand()) / static_cast<T>(2147483647);
    }
};

// Shuffle bags over a fixed linear congruential generator (15-bit outputs),
// independent of the C library's generator.
class Random {
public:
    // Shuffles the entries in place; the same seed and bag give the same order.
    static void shufflebag_shuffle(uint32_t* bag, uint32_t count, float seed);
    // Fills the entries with successive outputs of the generator started at
    // the seed's integer part.
    static void shufflebag_init(uint32_t* bag, uint32_t count, float seed);
};

extern template class Math<float>;
extern template class Math<double>;
extern template class Math<uint8_t>;
extern template class Math<uint16_t>;
extern template class Math<int32_t>;
extern template class Math<uint32_t>;
extern template class Math<uint64_t>;

} // namespace VRN

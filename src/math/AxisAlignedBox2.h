#pragma once
// Axis-aligned box in two dimensions: minimum corner (x0, y0), maximum
// corner (x1, y1). Bounds are inclusive in every test.
namespace VRN {

template <typename T>
struct AxisAlignedBox2 {
    T x0 = 0;
    T y0 = 0;
    T x1 = 0;
    T y1 = 0;

    constexpr AxisAlignedBox2() = default;
    constexpr AxisAlignedBox2(T minX, T minY, T maxX, T maxY)
        : x0(minX)
        , y0(minY)
        , x1(maxX)
        , y1(maxY)
    {
    }

    constexpr T width() const { return x1 - x0; }
    constexpr T height() const { return y1 - y0; }
    // Has an extent on at least one axis.
    constexpr bool hasExtent() const { return width() > 0 || height() > 0; }

    constexpr void grow(T x, T y)
    {
        x0 = x < x0 ? x : x0;
        y0 = y < y0 ? y : y0;
        x1 = x > x1 ? x : x1;
        y1 = y > y1 ? y : y1;
    }
    constexpr void grow(const AxisAlignedBox2& other)
    {
        grow(other.x0, other.y0);
        grow(other.x1, other.y1);
    }

    constexpr bool contains(T x, T y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    // The other box lies inside this one.
    constexpr bool contains(const AxisAlignedBox2& other) const
    {
        return x0 <= other.x0 && y0 <= other.y0 && other.x1 <= x1 && other.y1 <= y1;
    }
    // Touching boxes intersect.
    constexpr bool intersects(const AxisAlignedBox2& other) const
    {
        return !(x0 > other.x1 || other.x0 > x1 || y0 > other.y1 || other.y0 > y1);
    }

    constexpr bool operator==(const AxisAlignedBox2& other) const = default;
};

} // namespace VRN

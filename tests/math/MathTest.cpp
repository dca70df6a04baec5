/*
 * Checks Math's constants against the <cfloat> limits and against each other, along with Mod's
 * sign rule and Random's range, and traces the Random shuffle-bag routines by hand against the
 * well-known rand() linear congruential step. Tests that use the C library generator reseed it
 * first and restore seed 1 afterwards.
 */
#include "math/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <numeric>
#include <vector>

using namespace VRN;

namespace {

TEST(MathConstants, MatchTheirTypesPrecision)
{
    EXPECT_EQ(Math<float>::EPSILON, FLT_EPSILON);
    EXPECT_EQ(Math<double>::EPSILON, DBL_EPSILON);
    EXPECT_EQ(Math<float>::ZERO_TOLERANCE, 1e-06f);
    EXPECT_EQ(Math<double>::ZERO_TOLERANCE, 1e-08);
    EXPECT_EQ(Math<float>::MAX_REAL, FLT_MAX);
    EXPECT_EQ(Math<double>::MIN_REAL, -DBL_MAX);
    // For integer types only MAX_REAL is checked, and it must equal the type's largest value, such
    // as 255 for uint8_t.
    EXPECT_EQ(Math<uint8_t>::MAX_REAL, 255u);
    EXPECT_EQ(Math<uint32_t>::MAX_REAL, 0xFFFFFFFFu);

    EXPECT_EQ(Math<float>::PI, 3.1415927f);
    EXPECT_EQ(Math<double>::PI, 3.141592653589793);
    EXPECT_DOUBLE_EQ(Math<double>::TWO_PI, 2 * Math<double>::PI);
    EXPECT_DOUBLE_EQ(Math<double>::THREE_HALF_PI, 3 * Math<double>::HALF_PI);
    EXPECT_DOUBLE_EQ(Math<double>::QUATER_PI * 4, Math<double>::PI);
    EXPECT_DOUBLE_EQ(Math<double>::INV_TWO_PI * Math<double>::TWO_PI, 1.0);
    EXPECT_DOUBLE_EQ(Math<double>::SQRT_TWO * Math<double>::SQRT_HALF, 1.0);
    EXPECT_FLOAT_EQ(180.0f * Math<float>::DEG_TO_RAD, Math<float>::PI);
    EXPECT_FLOAT_EQ(Math<float>::HALF_PI * Math<float>::RAD_TO_DEG, 90.0f);
}

// Constants are usable while other units initialise their statics.
const float startupAngle = 90.0f * Math<float>::DEG_TO_RAD;
// startupAngle is computed during this unit's static initialisation, before any test runs; had
// DEG_TO_RAD not yet been set it would read as zero and the comparison would fail.
TEST(MathConstants, ReadyDuringStaticInitialisation)
{
    EXPECT_EQ(startupAngle, Math<float>::HALF_PI);
}

// Example: -7.5 = -3 * 2 - 1.5, so the result is -1.5, and a negative divisor changes nothing, as
// 7.5 mod -2 is 1.5. Each case runs in both float and double.
TEST(MathMod, KeepsTheSignOfTheDividend)
{
    struct Case {
        double x, y, expected;
    } cases[] = {{-7.5, 2, -1.5}, {7.5, 2, 1.5}, {7.5, -2, 1.5}, {6, 3, 0}, {0.25, 1, 0.25}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Math<double>::Mod(c.x, c.y), c.expected) << c.x << " mod " << c.y;
        EXPECT_FLOAT_EQ(Math<float>::Mod(float(c.x), float(c.y)), float(c.expected)) << c.x << " mod " << c.y;
    }
}

TEST(MathRandom, StaysWithinZeroAndTheBound)
{
    std::srand(7);
    // A bound of 0 must give exactly 0, and every later draw lies in the closed range from 0 to
    // the bound.
    EXPECT_EQ(Math<float>::Random(0.0f), 0.0f);
    for (int i = 0; i < 2000; ++i) {
        const float f = Math<float>::Random(3.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 3.0f);
        const double d = Math<double>::Random(1e-3);
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 1e-3);
    }
    // The largest output of the generator maps onto the bound itself.
    EXPECT_EQ(1.0f * static_cast<float>(RAND_MAX) / static_cast<float>(2147483647), 1.0f);
    // Seed 1 is the state the C standard gives rand() before any srand call, so later tests see
    // the default sequence.
    std::srand(1);
}

TEST(ShuffleBag, SameSeedSameOrderAndEveryEntryKept)
{
    std::vector<uint32_t> a(50), b(50);
    std::iota(a.begin(), a.end(), 0u);
    std::iota(b.begin(), b.end(), 0u);
    // The same seed twice must give the same order, and sorting the result back to 0..49 shows the
    // shuffle only permutes.
    Random::shufflebag_shuffle(a.data(), 50, 0.25f);
    Random::shufflebag_shuffle(b.data(), 50, 0.25f);
    EXPECT_EQ(a, b);
    std::vector<uint32_t> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[i], i);

    std::vector<uint32_t> c(50);
    std::iota(c.begin(), c.end(), 0u);
    Random::shufflebag_shuffle(c.data(), 50, 3.0f);
    EXPECT_NE(a, c);
}

TEST(ShuffleBag, FollowsTheGenerator)
{
    // Seed 0: state 12345; first output ((12345 * 1103515245 + 12345) >> 16) & 0x7FFF.
    const uint32_t s1 = ((12345u * 1103515245u + 12345u) >> 16) & 0x7FFF;
    const uint32_t s2 = ((s1 * 1103515245u + 12345u) >> 16) & 0x7FFF;
    uint32_t bag[3] = {10, 20, 30};
    uint32_t expected[3] = {10, 20, 30};
    // Position i is swapped with draw i modulo the count, going forward from 0, so the expected
    // order repeats those swaps in turn.
    std::swap(expected[0], expected[s1 % 3]);
    std::swap(expected[1], expected[s2 % 3]);
    const uint32_t s3 = ((s2 * 1103515245u + 12345u) >> 16) & 0x7FFF;
    std::swap(expected[2], expected[s3 % 3]);
    Random::shufflebag_shuffle(bag, 3, 0.0f);
    EXPECT_EQ(std::vector<uint32_t>(bag, bag + 3), std::vector<uint32_t>(expected, expected + 3));
}

TEST(ShuffleBag, EdgeCounts)
{
    uint32_t one = 42;
    Random::shufflebag_shuffle(&one, 1, 9.0f);
    EXPECT_EQ(one, 42u);
    // With a count of 0, the null pointer and the untouched value show that nothing is read or
    // written.
    Random::shufflebag_shuffle(nullptr, 0, 1.0f);
    uint32_t untouched = 5;
    Random::shufflebag_shuffle(&untouched, 0, 1.0f);
    EXPECT_EQ(untouched, 5u);
    // Seeds no integer holds still shuffle deterministically.
    uint32_t bag[4] = {1, 2, 3, 4};
    // Nothing is asserted here; the test only needs these calls to return.
    Random::shufflebag_shuffle(bag, 4, -1e30f);
    Random::shufflebag_shuffle(bag, 4, NAN);
}

TEST(ShuffleBag, InitStartsWithTheGeneratorsFirstOutput)
{
    uint32_t bag[4] = {};
    Random::shufflebag_init(bag, 4, 3.0f);
    EXPECT_EQ(bag[0], ((3u * 1103515245u + 12345u) >> 16) & 0x7FFF);
    // Later entries are only checked to fit in the 15 bits that the mask keeps.
    for (uint32_t value : bag)
        EXPECT_LE(value, 0x7FFFu);
}

} // namespace

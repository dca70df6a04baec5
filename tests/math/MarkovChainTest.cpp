#include "math/MarkovChain.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using VRN::MarkovChain;

namespace {

// Every test that draws reseeds, so results do not depend on test order.
class MarkovChainDraws : public ::testing::Test {
protected:
    void SetUp() override { std::srand(12345); }
    void TearDown() override { std::srand(1); }
};

void expectInvariant(const MarkovChain& chain)
{
    const uint32_t n = chain.getNumElements();
    ASSERT_EQ(chain.getWeights().size(), size_t(n) * n);
    ASSERT_EQ(chain.getWeightSums().size(), n);
    for (uint32_t row = 0; row < n; ++row) {
        float sum = 0.0f;
        for (uint32_t column = 0; column < n; ++column)
            sum += chain.getWeights()[row * n + column];
        EXPECT_FLOAT_EQ(chain.getWeightSums()[row], sum) << "row " << row;
    }
    EXPECT_TRUE(n == 0 ? chain.getIndex() == 0 : chain.getIndex() < n);
    EXPECT_TRUE(n == 0 ? chain.getLastIndex() == 0 : chain.getLastIndex() < n);
}

TEST(MarkovChain, FlatListFillsTheSmallestSquareWithZeros)
{
    const MarkovChain chain(std::vector<float>{1, 2, 3, 4, 5});
    EXPECT_EQ(chain.getNumElements(), 3u);
    EXPECT_EQ(chain.getWeights(), (std::vector<float>{1, 2, 3, 4, 5, 0, 0, 0, 0}));
    EXPECT_EQ(chain.getWeightSums(), (std::vector<float>{6, 9, 0}));
    expectInvariant(chain);

    // Perfect squares keep their size; one more entry opens a new row.
    EXPECT_EQ(MarkovChain(std::vector<float>(16, 1.0f)).getNumElements(), 4u);
    EXPECT_EQ(MarkovChain(std::vector<float>(17, 1.0f)).getNumElements(), 5u);
    EXPECT_EQ(MarkovChain(std::vector<float>{7}).getNumElements(), 1u);
}

TEST(MarkovChain, SetNumElementsResizesTheFlatListWithoutRelayingRows)
{
    MarkovChain chain;
    chain.setNumElements(2);
    EXPECT_EQ(chain.getWeights(), (std::vector<float>(4, 1.0f)));
    EXPECT_EQ(chain.getWeightSums(), (std::vector<float>{2, 2}));

    // The same count again keeps hand-set weights.
    chain.setWeights({0, 1, 2, 3});
    chain.setIndex(1);
    chain.setNumElements(2);
    EXPECT_EQ(chain.getWeights(), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(chain.getIndex(), 1u);

    // Shrinking keeps the first entries of the old list.
    chain.setWeights({1, 2, 3, 4, 5, 6, 7, 8, 9});
    chain.setNumElements(2);
    EXPECT_EQ(chain.getWeights(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(chain.getWeightSums(), (std::vector<float>{3, 7}));
    expectInvariant(chain);

    // Growing appends ones at the end of the list.
    chain.setNumElements(3);
    EXPECT_EQ(chain.getWeights(), (std::vector<float>{1, 2, 3, 4, 1, 1, 1, 1, 1}));
    EXPECT_EQ(chain.getWeightSums(), (std::vector<float>{6, 6, 3}));
    expectInvariant(chain);
}

TEST(MarkovChain, IndicesSurviveResizesOnlyWhileInRange)
{
    // An index set before the weights survives when the weights make it valid.
    MarkovChain chain;
    chain.setIndex(2);
    chain.setWeights(std::vector<float>(9, 1.0f));
    EXPECT_EQ(chain.getIndex(), 2u);

    chain.setNumElements(2);
    EXPECT_EQ(chain.getIndex(), 0u);
    expectInvariant(chain);

    // A step from 2 to 1, then a shrink: the last index past the new end is
    // reset, the current one in range stays.
    chain.setWeights({1, 0, 0, 1, 0, 0, 0, 1, 0});
    chain.setIndex(2);
    ASSERT_EQ(chain.getNextIndex(), 1u);
    ASSERT_EQ(chain.getLastIndex(), 2u);
    chain.setNumElements(2);
    EXPECT_EQ(chain.getLastIndex(), 0u);
    EXPECT_EQ(chain.getIndex(), 1u);
    expectInvariant(chain);

    chain.setIndex(1);
    chain.setWeights({});
    EXPECT_EQ(chain.getNumElements(), 0u);
    EXPECT_TRUE(chain.getWeights().empty());
    expectInvariant(chain);
}

TEST(MarkovChain, PickIndexWalksTheRunningSum)
{
    struct Case {
        std::vector<float> weights;
        uint32_t row;
        float draw;
        uint32_t expected;
    };
    const Case cases[] = {
        {{0, 3, 1, 0, 0, 0, 0, 0, 0}, 0, 0.0f, 1}, // a zero weight is skipped even at draw 0
        {{0, 3, 1, 0, 0, 0, 0, 0, 0}, 0, 2.999f, 1},
        {{0, 3, 1, 0, 0, 0, 0, 0, 0}, 0, 3.0f, 2},
        {{0, 3, 1, 0, 0, 0, 0, 0, 0}, 0, 4.0f, 2}, // the full row sum passes every column
        {{0, 3, 1, 0, 0, 0, 0, 0, 0}, 1, 0.0f, 2}, // a zero row yields n - 1
        {{0, 3, 1, 0, 0, 0, 0, 0, 0}, 2, 0.0f, 2},
        // The full row sum must not land on a trailing zero weight.
        {{1, 0, 0, 0}, 0, 1.0f, 0},
        {{0, 2, 0, 1, 5, 0, 0, 0, 0}, 0, 2.0f, 1},
    };
    for (const Case& c : cases) {
        const MarkovChain chain(c.weights);
        EXPECT_EQ(chain.pickIndex(c.row, c.draw), c.expected) << "row " << c.row << " draw " << c.draw;
    }
}

TEST_F(MarkovChainDraws, FrequenciesFollowTheRowWeights)
{
    MarkovChain chain(std::vector<float>{0, 3, 1, 0, 0, 0, 0, 0, 0});
    const int draws = 40000;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < draws; ++i) {
        const uint32_t next = chain.getNextIndex(0);
        ASSERT_LT(next, 3u);
        ++counts[next];
    }
    EXPECT_EQ(counts[0], 0);
    EXPECT_NEAR(double(counts[1]) / draws, 0.75, 0.015);
    EXPECT_NEAR(double(counts[2]) / draws, 0.25, 0.015);

    // The const draw leaves the chain alone; a zero row always gives n - 1.
    EXPECT_EQ(chain.getIndex(), 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(chain.getNextIndex(1), 2u);
}

TEST_F(MarkovChainDraws, StepsRememberTheLastIndex)
{
    // A cycle 0 -> 1 -> 2 -> 0 with certain moves.
    MarkovChain chain(std::vector<float>{0, 1, 0, 0, 0, 1, 1, 0, 0});
    const uint32_t expected[] = {1, 2, 0, 1};
    uint32_t previous = 0;
    for (uint32_t next : expected) {
        EXPECT_EQ(chain.getNextIndex(), next);
        EXPECT_EQ(chain.getIndex(), next);
        EXPECT_EQ(chain.getLastIndex(), previous);
        previous = next;
    }
}

TEST_F(MarkovChainDraws, EmptyChainAndOutOfRangeRows)
{
    MarkovChain empty;
    LogCapture log;
    EXPECT_EQ(empty.getNextIndex(), MarkovChain::InvalidIndex);
    EXPECT_EQ(empty.getNextIndex(0), MarkovChain::InvalidIndex);
    empty.setRandomIndex();
    EXPECT_EQ(empty.getIndex(), 0u);
    EXPECT_EQ(empty.getLastIndex(), 0u);

    // An unchecked index beyond the chain draws from row 0 and says so.
    MarkovChain chain(std::vector<float>{0, 1, 0, 0});
    chain.setIndex(7);
    EXPECT_EQ(chain.getNextIndex(), 1u);
    EXPECT_TRUE(log.contains("MarkovChain: row 7 is outside the chain's 2 elements; drawing from row 0"));

    for (int i = 0; i < 50; ++i) {
        chain.setRandomIndex();
        ASSERT_LT(chain.getIndex(), 2u);
    }
}

TEST(MarkovChain, BadWeightsReadAsZeroAndHugeChainsAreRefused)
{
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const MarkovChain chain(std::vector<float>{-1, 2, nan, inf});
    EXPECT_EQ(chain.getWeights(), (std::vector<float>{0, 2, 0, 0}));
    EXPECT_EQ(chain.getWeightSums(), (std::vector<float>{2, 0}));
    EXPECT_TRUE(log.contains("MarkovChain: weight 0 is -1; using 0"));
    EXPECT_TRUE(log.contains("MarkovChain: weight 3 is inf; using 0"));

    MarkovChain small(2);
    small.setNumElements(MarkovChain::MaxElements + 1);
    EXPECT_EQ(small.getNumElements(), 2u);
    small.setWeights(std::vector<float>(size_t(MarkovChain::MaxElements) * MarkovChain::MaxElements + 1, 1.0f));
    EXPECT_EQ(small.getNumElements(), 2u);
    EXPECT_TRUE(log.contains("MarkovChain: 1025 elements requested, at most 1024 supported; chain unchanged"));
    EXPECT_TRUE(log.contains("MarkovChain: 1048577 weights make more than 1024 elements; chain unchanged"));
}

} // namespace

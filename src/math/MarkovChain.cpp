/*
 * Keeps the flat n x n weight list, the per-row sums and the current and last indices consistent.
 * Every call that changes the weights ends in updateWeightSums, which also pulls the indices back
 * into range. Each draw scales a generator value by the current row's sum and walks that row's
 * running sum to choose a column.
 */
#include "math/MarkovChain.h"

#include "math/Math.h"
#include "platform/Logger.h"

#include <cmath>
#include <cstdlib>

namespace VRN {

namespace {

// The smallest n with n * n >= count. The root is taken in single precision
// and then corrected, so large counts cannot round to the wrong side.
uint32_t ceilSquareRoot(size_t count)
{
    // Example: 10 weights give sqrt 3.16, ceiling 4; 3 * 3 = 9 is below 10, so the first loop
    // stops, and 4 * 4 = 16 covers 10, so the second never runs and n is 4. A count of 0 gives 0.
    uint64_t n = static_cast<uint64_t>(std::ceil(std::sqrt(static_cast<float>(count))));
    while (n > 0 && (n - 1) * (n - 1) >= count)
        --n;
    while (n * n < count)
        ++n;
    return static_cast<uint32_t>(n);
}

} // namespace

MarkovChain::MarkovChain(uint32_t numElements)
{
    setNumElements(numElements);
}

MarkovChain::MarkovChain(const std::vector<float>& weights)
{
    setWeights(weights);
}

void MarkovChain::setNumElements(uint32_t numElements)
{
    // Returning here also keeps the current weights, so the same n never resets a matrix set
    // through setWeights.
    if (numElements == m_numElements)
        return;
    if (numElements > MaxElements) {
        VRN_LOG(Warning, "MarkovChain: %u elements requested, at most %u supported; chain unchanged", numElements,
            MaxElements);
        return;
    }
    m_numElements = numElements;
    m_weights.resize(static_cast<size_t>(numElements) * numElements, 1.0f);
    updateWeightSums();
}

void MarkovChain::setWeights(const std::vector<float>& weights)
{
    if (weights.empty()) {
        clear();
        return;
    }
    const uint32_t n = ceilSquareRoot(weights.size());
    if (n > MaxElements) {
        VRN_LOG(Warning, "MarkovChain: %zu weights make more than %u elements; chain unchanged", weights.size(),
            MaxElements);
        return;
    }
    m_numElements = n;
    // The zero fill means a list of 10 weights in a 4 x 4 matrix leaves the last six entries
    // without chance: row 2 from column 2 on, and all of row 3.
    m_weights.assign(static_cast<size_t>(n) * n, 0.0f);
    for (size_t i = 0; i < weights.size(); ++i) {
        const float weight = weights[i];
        // A negative or non-finite weight would make the row sum meaningless.
        if (!std::isfinite(weight) || weight < 0.0f) {
            VRN_LOG(Warning, "MarkovChain: weight %zu is %g; using 0", i, static_cast<double>(weight));
            continue;
        }
        m_weights[i] = weight;
    }
    updateWeightSums();
}

void MarkovChain::updateWeightSums()
{
    // Indices are clamped before the sums, so a chain shrunk below its current index draws from
    // row 0 instead of reading past the matrix.
    if (m_lastIndex >= m_numElements)
        m_lastIndex = 0;
    if (m_index >= m_numElements)
        m_index = 0;
    m_weightSums.resize(m_numElements);
    for (uint32_t row = 0; row < m_numElements; ++row) {
        float sum = 0.0f;
        const float* weights = m_weights.data() + static_cast<size_t>(row) * m_numElements;
        for (uint32_t column = 0; column < m_numElements; ++column)
            sum += weights[column];
        m_weightSums[row] = sum;
    }
}

void MarkovChain::clear()
{
    m_weights.clear();
    m_weightSums.clear();
    m_numElements = 0;
    m_lastIndex = 0;
    m_index = 0;
}

void MarkovChain::setRandomIndex()
{
    if (m_numElements > 0)
        m_index = static_cast<uint32_t>(std::rand()) % m_numElements;
}

uint32_t MarkovChain::getNextIndex()
{
    if (m_numElements == 0)
        return InvalidIndex;
    m_lastIndex = m_index;
    m_index = getNextIndex(m_index);
    return m_index;
}

uint32_t MarkovChain::getNextIndex(uint32_t row) const
{
    if (m_numElements == 0)
        return InvalidIndex;
    if (row >= m_numElements) {
        VRN_LOG(Warning, "MarkovChain: row %u is outside the chain's %u elements; drawing from row 0", row,
            m_numElements);
        row = 0;
    }
    return pickIndex(row, Math<float>::Random(m_weightSums[row]));
}

uint32_t MarkovChain::pickIndex(uint32_t row, float draw) const
{
    if (m_numElements == 0)
        return InvalidIndex;
    if (row >= m_numElements)
        row = 0;
    const float* weights = m_weights.data() + static_cast<size_t>(row) * m_numElements;
    float sum = 0.0f;
    // With row [0, 2, 0] and a draw of 2.0, no running sum exceeds the draw, so column 1 (the last
    // positive one) is returned rather than column 2.
    uint32_t lastPositive = m_numElements - 1;
    bool anyPositive = false;
    for (uint32_t column = 0; column < m_numElements; ++column) {
        sum += weights[column];
        // The strict comparison skips zero-weight columns: with row [0, 2, 0], a draw of 0 does
        // not exceed the sum 0 at column 0 and lands on column 1.
        if (sum > draw)
            return column;
        if (weights[column] > 0.0f) {
            lastPositive = column;
            anyPositive = true;
        }
    }
    // Only a draw at the very top of the range gets here; it must not land on
    // an element the row gives no chance.
    return anyPositive ? lastPositive : m_numElements - 1;
}

} // namespace VRN

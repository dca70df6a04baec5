#pragma once
// Weighted random walk over n elements: row r of an n x n matrix of
// non-negative weights gives the relative chance of moving from element r to
// each element. Draws use the C library generator (seeded elsewhere).
#include <cstdint>
#include <vector>

namespace VRN {

class MarkovChain {
public:
    // Answer of a step on a chain without elements (n - 1 with n = 0).
    static constexpr uint32_t InvalidIndex = 0xFFFFFFFFu;
    // Larger element counts are refused: the matrix grows with n squared.
    static constexpr uint32_t MaxElements = 1024;

    MarkovChain() = default;
    explicit MarkovChain(uint32_t numElements);
    explicit MarkovChain(const std::vector<float>& weights);

    // Resizes the flat list to n * n entries (new entries 1.0, a shorter list
    // losing its tail; entries are not re-laid into rows). Same n: no change.
    void setNumElements(uint32_t numElements);
    // n becomes the smallest integer whose square holds the list; entries past
    // the list are 0. An empty list clears the chain. Negative or non-finite
    // weights are logged and read as 0.
    void setWeights(const std::vector<float>& weights);
    // Recomputes the row sums; an index not below n becomes 0.
    void updateWeightSums();
    void clear();

    const std::vector<float>& getWeights() const { return m_weights; }
    const std::vector<float>& getWeightSums() const { return m_weightSums; }
    uint32_t getNumElements() const { return m_numElements; }
    uint32_t getIndex() const { return m_index; }
    uint32_t getLastIndex() const { return m_lastIndex; }

    // Unchecked, so an index may be given before the weights that make it
    // valid; updateWeightSums resets it when it stays out of range.
    void setIndex(uint32_t index) { m_index = index; }
    // A uniform index below n; nothing when n is 0.
    void setRandomIndex();

    // One step: the current index becomes the last one and a successor drawn
    // from its row the current one, which is returned. InvalidIndex (indices
    // unchanged) when the chain has no elements.
    uint32_t getNextIndex();
    // A successor of row drawn from the generator; changes nothing. A row
    // outside the chain is logged and row 0 used instead.
    uint32_t getNextIndex(uint32_t row) const;
    // The walk behind getNextIndex for a given draw in [0, row sum]: the first
    // column whose running sum exceeds the draw. When none does (a draw equal
    // to the row sum), the last column with a positive weight, or n - 1 for a
    // row of zeros.
    uint32_t pickIndex(uint32_t row, float draw) const;

private:
    std::vector<float> m_weights;
    std::vector<float> m_weightSums;
    uint32_t m_numElements = 0;
    uint32_t m_lastIndex = 0;
    uint32_t m_index = 0;
};

} // namespace VRN

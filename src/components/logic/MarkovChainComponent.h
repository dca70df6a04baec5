#pragma once
// A weighted random state chain for level data: a square table of transition
// weights ("weights", row-major, padded with zeros to the next square), the
// read-only "currentIndex" and the callback "nextIndex", which takes one
// random step. The music chunks reach the chain itself.
#include "componentsystem/ComponentRegistration.h"
#include "math/MarkovChain.h"

#include <cstdint>
#include <vector>

namespace VRN {

class MarkovChainComponent : public Component {
    VRN_COMPONENT(MarkovChainComponent)
public:
    struct Def : Component::Def {
        std::vector<float> weights{1.0f};
    };

    const std::vector<float>& weights() const { return m_chain.getWeights(); }
    void setWeights(const std::vector<float>& weights) { m_chain.setWeights(weights); }
    uint32_t currentIndex() const { return m_chain.getIndex(); }
    // One step; a chain without elements keeps its index.
    void nextIndex() { m_chain.getNextIndex(); }

    MarkovChain& chain() { return m_chain; }

private:
    MarkovChain m_chain;
};

} // namespace VRN

// The Markov-chain component as level data drives it: weights from text,
// the read-only current index and the "nextIndex" callback.
#include "components/logic/MarkovChainComponent.h"

#include "core/properties/PropertyBase.h"
#include "support/ComponentXml.h"
#include "support/NodeFixture.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace VRN;

namespace {

// Each test adds its chains to a fresh node through XML, as level data would.
class MarkovChainComponentTest : public NodeFixture {
protected:
    void SetUp() override
    {
        NodeFixture::SetUp();
        // A fixed seed for std::rand makes any draws taken from it repeat from run to run, which
        // keeps the frequency test stable.
        std::srand(4321);
    }

    MarkovChainComponent* add(const std::string& attributes)
    {
        // Builds the component from a single element with the given attributes.
        return TestSupport::addFromXml<MarkovChainComponent>(
            make("chain"), ("<MarkovChainComponent " + attributes + "/>").c_str());
    }

    static uint32_t readIndex(MarkovChainComponent* chain)
    {
        // 99 is a sentinel, so a getValue that wrote nothing fails the check for 0.
        uint32_t index = 99;
        chain->getProperty("currentIndex")->getValue(chain, &index);
        return index;
    }
    // Steps through the callable property rather than a direct method, the same path the event
    // callback takes.
    static void step(MarkovChainComponent* chain) { chain->getProperty("nextIndex")->call(chain); }
};

TEST_F(MarkovChainComponentTest, StepsFollowTheRowsOfTheTable)
{
    // Four weights form a 2 x 2 table. Row 0 allows only index 1 and row 1 allows only index 0, so
    // each step flips the index.
    MarkovChainComponent* chain = add("weights=\"0, 1, 1, 0\"");
    EXPECT_EQ(readIndex(chain), 0u) << "before any step";
    for (int i = 0; i < 50; ++i) {
        const uint32_t before = chain->currentIndex();
        step(chain);
        EXPECT_EQ(chain->currentIndex(), 1u - before) << "the chain alternates";
    }

    // Row 0 is 1 0, so from 0 the chain stays at 0. Row 1 is all zeros.
    MarkovChainComponent* stay = add("weights=\"1, 0, 0, 0\"");
    for (int i = 0; i < 20; ++i)
        step(stay);
    EXPECT_EQ(stay->currentIndex(), 0u);
    stay->chain().setIndex(1);
    step(stay);
    EXPECT_EQ(stay->currentIndex(), 1u) << "a row of zeros gives the last element";
}

TEST_F(MarkovChainComponentTest, EqualWeightsAreDrawnAboutEquallyOften)
{
    // Nine equal weights form a 3 x 3 table, so each of the three indices is expected about 3000 /
    // 3 = 1000 times, within 150.
    MarkovChainComponent* chain = add("weights=\"1, 1, 1, 1, 1, 1, 1, 1, 1\"");
    unsigned counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        step(chain);
        ++counts[chain->currentIndex()];
    }
    for (unsigned count : counts)
        EXPECT_NEAR(count, 1000, 150);
}

TEST_F(MarkovChainComponentTest, WeightsArePaddedToASquareAndReadBackWhole)
{
    // Three weights are padded with a 0 to four, the next square, making a 2 x 2 table.
    MarkovChainComponent* chain = add("weights=\"1, 2, 3\"");
    EXPECT_EQ(chain->weights(), (std::vector<float>{1, 2, 3, 0}));
    std::string text;
    // The text read back must rebuild an equal table when loaded into a new chain.
    ASSERT_TRUE(chain->getProperty("weights")->getString(chain, text));
    MarkovChainComponent* copy = add("weights=\"" + text + "\"");
    EXPECT_EQ(copy->weights(), chain->weights());

    // With no weights the table is the single element 1, so a step can only stay at 0.
    MarkovChainComponent* plain = add("");
    EXPECT_EQ(plain->weights(), (std::vector<float>{1})) << "one element by default";
    step(plain);
    EXPECT_EQ(plain->currentIndex(), 0u);

    EXPECT_TRUE(chain->getProperty("currentIndex")->isReadOnly());
    chain->chain().setIndex(1);
    // Four weights keep two rows, so index 1 is still valid. The single weight "5" leaves one row,
    // and the index drops to 0.
    chain->getProperty("weights")->setString(chain, "1, 1, 1, 1");
    EXPECT_EQ(chain->currentIndex(), 1u) << "an index that still fits stays";
    chain->getProperty("weights")->setString(chain, "5");
    EXPECT_EQ(chain->currentIndex(), 0u);
}

TEST_F(MarkovChainComponentTest, AnEmptyTableTakesNoStep)
{
    MarkovChainComponent* chain = add("");
    // Setting the table directly to empty leaves nothing to draw from. The step must leave the
    // index at 0 and the table empty.
    chain->setWeights({});
    step(chain);
    EXPECT_EQ(chain->currentIndex(), 0u);
    EXPECT_TRUE(chain->weights().empty());
}

} // namespace

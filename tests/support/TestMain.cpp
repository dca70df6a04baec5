#include "Varnel.h"
#include "VarnelGame.h"
#include "componentsystem/ComponentManager.h"
#include "core/Singleton.h"
#include "support/TestTypes.h"

#include <gtest/gtest.h>

namespace {

// Registers the game's types (in the suites that link the game) and the
// suite's probe types after the engine's.
class TestGame : public VRN::VarnelGame {
public:
    void registerTypes(VRN::TypeList& list) override { TestSupport::TestTypes::queue(list); }
    void init() override {}
};

} // namespace

// Every suite starts from the registries the engine's start-up builds before
// any window opens: fixed symbols, the type table, every registration of the
// type lists and the resolved component types.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestGame game;
    VRN::Varnel::initRegistries(&game);
    VRN::Singleton<VRN::ComponentManager>::instance()->init();
    return RUN_ALL_TESTS();
}

#include "Varnel.h"
#include "componentsystem/ComponentManager.h"
#include "core/Singleton.h"

#include <gtest/gtest.h>

// Every suite starts from the registries the engine's start-up builds before
// any window opens: fixed symbols, the type table, every queued registration
// and the resolved component types.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    VRN::Varnel::initRegistries();
    VRN::Singleton<VRN::ComponentManager>::instance()->init();
    return RUN_ALL_TESTS();
}

#include "Varnel.h"
#include "componentsystem/ComponentManager.h"
#include "core/Initializer.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/PropertyManager.h"

#include <gtest/gtest.h>

// Every suite starts from the registries the engine's start-up builds before
// any window opens: fixed symbols, the type table, every queued registration
// and the resolved component types.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Symbols::createSymbolDatabase();
    VRN::PropertyManager::initTypes();
    VRN::Varnel::registerProperties();
    VRN::Initializer::Initialize();
    VRN::Singleton<VRN::ComponentManager>::instance()->init();
    return RUN_ALL_TESTS();
}

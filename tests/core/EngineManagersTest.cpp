/*
 * Checks the engine's manager table: the start-up order of managers that have an init, a separate
 * shut-down order, which manager steps run in each frame slot, and how a game adds a manager of
 * its own. The helpers turn the table and the shut-down list into lists of names. The fixture
 * resets the table before and after each test, so an added manager never reaches another test.
 */
#include "EngineManagers.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VRN;

namespace {

// Only entries with an init are listed, which is why names in the shut-down list such as
// SceneManager and Symbols do not appear here.
std::vector<std::string> startUpNames()
{
    std::vector<std::string> names;
    for (const EngineManager& manager : engineManagers())
        if (manager.init)
            names.emplace_back(manager.name);
    return names;
}

// The shut-down order is its own list of pointers to table entries, not the table walked
// backwards.
std::vector<std::string> shutDownNames()
{
    std::vector<std::string> names;
    for (const EngineManager* manager : engineShutdownOrder())
        names.emplace_back(manager->name);
    return names;
}

// A slot lists only the managers that have a step, in table order.
std::vector<std::string> slotNames(FrameSlot slot)
{
    std::vector<std::string> names;
    for (const EngineManager& manager : engineManagers())
        if (manager.slot == slot && manager.step)
            names.emplace_back(manager.name);
    return names;
}

// The test managers' callbacks are lambdas that capture nothing, so they record their calls in
// this function-local static list.
std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

class ManagerTable : public ::testing::Test {
protected:
    void SetUp() override { resetManagerTable(); }
    void TearDown() override { resetManagerTable(); }
};

// Start-up and shut-down have each their own fixed order; shut-down is not
// start-up backwards (the component and render managers go right after the
// scene, the sound manager nearly last). Every manager with a shutdown is
// shut down exactly once.
TEST_F(ManagerTable, StartUpAndShutDownRunInTheirOwnOrders)
{
    EXPECT_EQ(startUpNames(),
              (std::vector<std::string>{"Logger", "PropertyReferenceManager", "Profiler", "ComponentManager",
                                        "RenderContext", "RenderManager", "ConfigurationManager", "Box2dManager",
                                        "InputManager", "TaskManager", "ActionManager", "SoundManager",
                                        "MusicManager", "TextureManager", "AnimationManager", "FontManager",
                                        "GameStateManager"}));
    EXPECT_EQ(shutDownNames(),
              (std::vector<std::string>{"GameStateManager", "SceneManager", "ComponentManager", "RenderManager",
                                        "FontManager", "TextureManager", "ShaderManager", "MaterialManager",
                                        "AnimationManager", "ForceGridResourceManager", "RenderContext",
                                        "InputManager", "Box2dManager", "TaskManager", "ActionManager",
                                        "PropertyManager", "PropertyReferenceManager", "ConfigurationManager",
                                        "SoundManager", "Profiler", "Initializer", "Logger", "Symbols"}));
    // Comparing the count of managers that have a shutdown with the length of the order catches a
    // manager with a shutdown that is missing from it.
    std::size_t withShutdown = 0;
    for (const EngineManager& manager : engineManagers())
        withShutdown += manager.shutdown ? 1 : 0;
    EXPECT_EQ(shutDownNames().size(), withShutdown) << "a manager with a shutdown missing from the shut-down order";
}

// The managers' steps in the frame, slot by slot, in table order.
TEST_F(ManagerTable, FrameStepsRunInTheirSlotsInTableOrder)
{
    EXPECT_EQ(slotNames(FrameSlot::Input), (std::vector<std::string>{"InputManager"}));
    EXPECT_EQ(slotNames(FrameSlot::AfterStages),
              (std::vector<std::string>{"TaskManager", "ActionManager", "GameStateManager"}));
    EXPECT_EQ(slotNames(FrameSlot::Filing), (std::vector<std::string>{"Box2dManager"}));
    EXPECT_EQ(slotNames(FrameSlot::Draw), (std::vector<std::string>{"RenderManager"}));
    EXPECT_EQ(slotNames(FrameSlot::AfterDraw), (std::vector<std::string>{"SoundManager", "MusicManager"}));
}

// A game's manager starts after the engine's, steps after the engine's of
// its slot and shuts down once the level and the scene are gone, before the
// engine's managers; its name must be its own.
TEST_F(ManagerTable, AGamesManagerJoinsTheTable)
{
    // The fields are given in order: name, init, shutdown, a null fourth field, slot and step.
    EngineManager session{"SessionManager", [](Varnel&) { calls().push_back("init"); },
                          [] { calls().push_back("shutdown"); }, nullptr, FrameSlot::Input,
                          [] { calls().push_back("step"); }};
    // The game's manager goes last in start-up, after InputManager in its slot, and is shut down
    // right after SceneManager, before ComponentManager.
    ASSERT_TRUE(addManager(session));
    EXPECT_EQ(startUpNames().back(), "SessionManager");
    EXPECT_EQ(slotNames(FrameSlot::Input), (std::vector<std::string>{"InputManager", "SessionManager"}));
    std::vector<std::string> down = shutDownNames();
    ASSERT_GE(down.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(down.begin(), down.begin() + 4)),
              (std::vector<std::string>{"GameStateManager", "SceneManager", "SessionManager", "ComponentManager"}));

    calls().clear();
    const EngineManager* found = findEngineManager("SessionManager");
    ASSERT_NE(found, nullptr);
    // Calling the stored shutdown shows that the table keeps the callback it was given.
    found->shutdown();
    EXPECT_EQ(calls(), (std::vector<std::string>{"shutdown"}));

    LogCapture log;
    // A name already in the table is refused, whether it belongs to the game's own manager or to
    // an engine manager, and the refusal is logged.
    EXPECT_FALSE(addManager(session));
    EXPECT_FALSE(addManager({"InputManager", nullptr, nullptr, nullptr}));
    EXPECT_TRUE(log.contains("the name is taken"));

    // After a reset the game's manager can no longer be found.
    resetManagerTable();
    EXPECT_EQ(findEngineManager("SessionManager"), nullptr);
}

} // namespace

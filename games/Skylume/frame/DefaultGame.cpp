#include "frame/DefaultGame.h"

#include "SkylumeTypes.h"

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/gameManagement/GameStateManager.h"
#include "core/gameManagement/LevelState.h"
#include "input/InputManager.h"
#include "platform/system/System.h"

#include <vector>

namespace VarnelGames {

namespace {

// The environments a level reads before its own files, in this order
// ("environments/<name>.*.xml" of the project; missing files are skipped).
const std::vector<const char*> menuEnvironments{"menu"};
const std::vector<const char*> testEnvironments{"test"};
const std::vector<const char*> showcaseEnvironments{"showcase"};

// A level of the group, registered under "<group>.<name>".
void registerLevel(const char* group, const char* name, const std::vector<const char*>& environments)
{
    auto* level = new VRN::LevelState(environments);
    level->group = VRN::FixedSymbolize(group);
    VRN::Singleton<VRN::GameStateManager>::instance()->registerLevel(name, level);
}

} // namespace

void DefaultGame::registerTypes(VRN::TypeList& list)
{
    skylumeTypes(list);
}

// None yet: the session manager comes with the game frame.
void DefaultGame::addManagers() {}

void DefaultGame::init()
{
    VRN::System::setProjectName("Skylume");

    // Registration order is the levels' index order (level=N on the command line).
    registerLevel("Menu", "gameIntro", menuEnvironments);
    // The physics playground (level=1).
    registerLevel("Test", "playground", testEnvironments);
    // The animation showcase (level=2).
    registerLevel("Showcase", "animation", showcaseEnvironments);
    // The render components showcase (level=3).
    registerLevel("Showcase", "renderers", showcaseEnvironments);
    // The event logic showcase (level=4).
    registerLevel("Showcase", "logic", showcaseEnvironments);
    // The movers showcase (level=5).
    registerLevel("Showcase", "movement", showcaseEnvironments);
    // The colour-and-light showcase (level=6).
    registerLevel("Showcase", "colorAndLight", showcaseEnvironments);
    // The head-up display showcase (level=7).
    registerLevel("Showcase", "hud", showcaseEnvironments);
    // The radial knob menu showcase (level=8).
    registerLevel("Showcase", "menu", showcaseEnvironments);
    // The path and curve renderers showcase (level=9).
    registerLevel("Showcase", "paths", showcaseEnvironments);
    // The particle systems test level (level=10).
    registerLevel("Test", "test_particles", testEnvironments);

    VRN::Singleton<VRN::GameStateManager>::instance()->setStartLevel("Menu", "gameIntro");

    // Player slots 0 and 1 take the first two gamepad input numbers: widgets
    // read the pad of their player's slot, and a pad sends its buttons only
    // once its input number is taken.
    VRN::Singleton<VRN::InputManager>::instance()->registerGamepads(2);
}

} // namespace VarnelGames

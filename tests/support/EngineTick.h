#pragma once
// The engine's own tick and frame stages for fixtures that build their scene
// by hand: the very code the frame runs (Varnel), so a type in the wrong
// stage, or out of order in the type list, fails them as it fails the game.
// Game time stays the fixture's: tasks and actions run where the fixture
// moves its clock.
#include "Varnel.h"

namespace TestSupport {

// `ticks` ticks: stages 1, 2 and 4, the physics step of 1/300 s, stage 8.
inline void engineTick(int ticks = 1)
{
    for (int i = 0; i < ticks; ++i)
        VRN::Varnel::runTickStages();
}

// The frame's stages after its ticks: 16 to 512 with the camera pre-draw and
// the node manager's update, inside the render lock.
inline void engineFrameStages() { VRN::Varnel::runFrameStages(); }

} // namespace TestSupport

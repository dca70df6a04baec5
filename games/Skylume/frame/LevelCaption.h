#pragma once
// The sample levels' caption: the node "levelCaption" (a label on the
// interface layer, from the "hud" environment) shows the entered level's
// full name and index, since one level file serves every mode that shares
// its short name.

namespace VRN {
class LevelState;
}

namespace VarnelGames {

// Writes "<mode>.<name> (<index>)" into the caption's label, when the
// level has one.
void showLevelCaption(const VRN::LevelState& level);

} // namespace VarnelGames

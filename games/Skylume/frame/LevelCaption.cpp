/*
 * Writes the entered level's name and index into the label of the node "levelCaption". A missing
 * node, a node without a label, or a level without a name leaves the caption untouched. A level
 * named "x" at index 3 shows "x (3)".
 */
#include "frame/LevelCaption.h"

#include "components/rendering/BitmapFontLabel.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/gameManagement/LevelState.h"

#include <string>

namespace VarnelGames {

void showLevelCaption(const VRN::LevelState& level)
{
    VRN::Node* caption = VRN::Singleton<VRN::NodeManager>::instance()->getNamedNode("levelCaption");
    VRN::BitmapFontLabel* label = caption ? caption->getComponent<VRN::BitmapFontLabel>() : nullptr;
    if (!label || !level.name)
        return;
    label->setText(std::string(level.name) + " (" + std::to_string(level.levelIndex) + ")");
}

} // namespace VarnelGames

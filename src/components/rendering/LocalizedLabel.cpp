#include "components/rendering/LocalizedLabel.h"

#include "componentsystem/ComponentRows.h"
#include "resources/LocalizedString.h"

namespace VRN {

VRN_REGISTER_COMPONENT(LocalizedLabel, BitmapFontLabel, UPDATE_RENDER)

void LocalizedLabel::describe(ComponentRows<LocalizedLabel>&) {}

void LocalizedLabel::setText(std::string text)
{
    // Through the checked formatter with no arguments: a conversion in the
    // text ("%s", "%n") is shown as it stands, never read.
    BitmapFontLabel::setText(LocalizedString(text));
}

} // namespace VRN

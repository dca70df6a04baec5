#pragma once
// A label that shows every text it is given in the current language: the
// text is the key of the language table, shown as it is when the table has
// no entry for it. Data texts are never taken as formats.
#include "components/rendering/BitmapFontLabel.h"

namespace VRN {

class LocalizedLabel : public BitmapFontLabel {
    VRN_COMPONENT(LocalizedLabel)
public:
    struct Def : BitmapFontLabel::Def {};

    void deInit() override {}
    void setText(std::string text) override;
};

} // namespace VRN

#pragma once
// Gives its node an extent and nothing else, so that a node without a
// renderer has a bounding box for layout, mouse hits and camera tests.
#include "components/spatial/Spatial2d.h"

namespace VRN {

class Sizer : public Spatial2d {
    VRN_COMPONENT(Sizer)
public:
    struct Def : Spatial2d::Def {};

    // No stage bookkeeping: the extent holds whatever the node's state.
    void init(void* data, InitStage stage) override;
    void deInit() override;
};

} // namespace VRN

#pragma once
// Tells whether its body is in water: "isInsideWater" while the body
// overlaps a sensor of the collision category "water", "canFlap" from the
// moment it enters until its water flap. The lift comes later.
#include "componentsystem/ComponentRegistration.h"

#include <cstdint>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class Buoyancy : public VRN::Component {
    VRN_COMPONENT(Buoyancy)
public:
    struct Def : VRN::Component::Def {
        bool isInsideWater = false;
        bool canFlap = false;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    bool isInWaterfall() const { return false; }

    bool isInsideWater = false;
    bool canFlap = false;

private:
    void onWaterflap(void*) { canFlap = false; }
    bool overlapsWater() const;

    VRN::Box2dBody* m_body = nullptr;
    uint16_t m_waterBits = 0;
    bool m_connected = false;
};

} // namespace VarnelGames

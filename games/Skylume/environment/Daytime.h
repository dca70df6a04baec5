#pragma once
// The hour of day of a level, on the node "daytime". Each hour set is
// recorded in the session under the level's campaign area (the
// configuration's "pedestalLevel"), and a level of that area starts from
// the stored hour. The lighting it will drive comes later.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class Daytime : public VRN::Component {
    VRN_COMPONENT(Daytime)
public:
    struct Def : VRN::Component::Def {
        float daytime = 12.0f;
    };

    void init(void* data, VRN::InitStage stage) override;

    float daytime() const { return m_daytime; }
    // Stores the hour and, once the level is loaded, records it for the area.
    void setDaytime(float hour);
    const char* areaName() const { return m_areaName; }

private:
    float m_daytime = 12.0f;
    bool m_initialised = false;
    const char* m_areaName = nullptr;
};

} // namespace VarnelGames

#pragma once
// A region of water or of a waterfall. The trigger on the same node reports
// the bodies that enter and leave it; each report goes on to the node of that
// body as "onWaterEntered"/"onWaterLeft" (or "onWaterfallEntered"/
// "onWaterfallLeft"), with this component as payload. The surface and depth
// are measured once, when the level has loaded.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

namespace VarnelGames {

class Water : public VRN::Component {
    VRN_COMPONENT(Water)
public:
    struct Def : VRN::Component::Def {
        bool isWaterfall = false;
        glm::vec2 waterfallForce{0.0f, -100.0f};
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    bool isWaterfall = false;
    glm::vec2 waterfallForce{0.0f, -100.0f};
    // World y of the top of the node's box, and the box's height.
    float surface = 0.0f;
    float depth = 0.0f;

private:
    void onEnter(void* info);
    void onLeave(void* info);
    void report(void* info, const char* waterName, const char* waterfallName);

    bool m_connected = false;
};

} // namespace VarnelGames

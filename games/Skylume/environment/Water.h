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
    // The level settings; their defaults are written here only.
    struct Settings {
        bool isWaterfall = false;
        glm::vec2 waterfallForce{0.0f, -100.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    const Settings& settings() const { return m_settings; }
    // World y of the top of the node's box, and the box's height, measured
    // once the level has loaded.
    float surface() const { return m_surface; }
    float depth() const { return m_depth; }
    // Replace the measured surface or depth, for a volume placed by hand.
    void setSurface(float y) { m_surface = y; }
    void setDepth(float height) { m_depth = height; }

private:
    void onEnter(void* info);
    void onLeave(void* info);
    void report(void* info, const char* waterName, const char* waterfallName);

    Settings m_settings;
    float m_surface = 0.0f;
    float m_depth = 0.0f;
    bool m_connected = false;
};

} // namespace VarnelGames

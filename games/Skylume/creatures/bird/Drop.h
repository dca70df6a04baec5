#pragma once
// Folds a flying creature's wings while it flies straight at a target that
// lies steeply below it, so that it dives onto its prey. Only on a direct
// course (never along path points) and only beyond 5 units.
#include "componentsystem/ComponentRegistration.h"

namespace VarnelGames {

class FlyToPosition;
class Pilot;

class Drop : public VRN::Component {
    VRN_COMPONENT(Drop)
public:
    struct Settings {
        float maxDropAngle = 20.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // Nearer than this the wings stay open, whatever the angle.
    static constexpr float MinDropDistance = 5.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    FlyToPosition* m_flyToPosition = nullptr;
    Pilot* m_pilot = nullptr;
};

} // namespace VarnelGames

#pragma once
// A light body that strengthens the wind along its track: once per frame it
// turns toward the level's static wind like a vane, and every grid cell its
// fixture has left builds up a dynamic force along that wind to
// "targetForce", which the grid holds for "sustainDuration" and fades over
// "decayDuration".
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class Box2dBody;
class Box2dFixture;
class ForceGrid;
} // namespace VRN

namespace VarnelGames {

class WindBooster : public VRN::Component {
    VRN_COMPONENT(WindBooster)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        float targetForce = 10.0f;
        float startUpDuration = 0.5f;
        float sustainDuration = 1.0f;
        float decayDuration = 1.0f;
        float rotationSpeed = 100.0f;
        float rotationInertia = 0.5f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // The body angle the vane turns to for a static wind and its length, in
    // radians, counter-clockwise from +y; 0 for no wind.
    static float targetAngle(const glm::vec2& wind, float length);
    // Without the grid, its body or its fixture the booster does nothing.
    bool inert() const { return m_inert; }
    std::size_t pendingCount() const { return m_pending.size(); }
    const Settings& settings() const { return m_settings; }

private:
    void turn(VRN::ForceGrid& field, VRN::Box2dBody& body);
    void mark(VRN::ForceGrid& field, const VRN::Box2dFixture& fixture, float now);
    void buildUp(VRN::ForceGrid& field, float now);

    Settings m_settings;
    VRN::PoolHandle m_grid = 0;
    VRN::PoolHandle m_body = 0;
    VRN::PoolHandle m_fixture = 0;
    // The cells still building up, by flat grid index, each once: the mark
    // per cell keeps the list free of duplicates without a search, and both
    // are sized to the grid at load.
    std::vector<uint32_t> m_pending;
    std::vector<uint8_t> m_isPending;
    bool m_inert = true;
    bool m_warnedArea = false;
};

} // namespace VarnelGames

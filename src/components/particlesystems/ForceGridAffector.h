#pragma once
// Base of the affectors that read the wind field: binds the scene's first
// force grid once the level has loaded and holds which force of a cell is
// read ("forceType"). They only read the grid. Without a grid they do
// nothing (logged once).
#include "components/box2d/ForceGrid.h"
#include "components/particlesystems/ParticleAffector.h"

namespace VRN {

class ForceGridAffector : public ParticleAffector {
    VRN_COMPONENT(ForceGridAffector)
public:
    struct Settings {
        int32_t forceType = combinedForce;
    };
    struct Def : ParticleAffector::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void deInit() override;

    // The bound grid while it lives, else null.
    ForceGrid* grid() const;

    int32_t forceType() const { return m_settings.forceType; }

protected:
    // The force of the point that forceType selects, as a weighted sum of
    // the three choices rather than a branch.
    glm::vec2 selectedForce(const ForceGrid::GridPoint& point) const;

private:
    Settings m_settings;
    PoolHandle m_grid = 0;
};

} // namespace VRN

#pragma once
// A hazard: a body with Health that touches the hazard's body is hit once
// per touch. A plain hazard takes a point ("damage"); a stunning one knocks
// the body away from it ("stunByEnvironment") and leaves the point to the
// stun. Hits are delivered after the physics step, so that what they set off
// (a death that drops a carried object) may change the world.
#include "componentsystem/ComponentRegistration.h"

#include <vector>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class DecreaseHealth : public VRN::Component {
    VRN_COMPONENT(DecreaseHealth)
public:
    struct Settings {
        bool stunning = false;
        bool softCollision = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void onPostSolveCollision(void* info);
    void onEndContact(void* info);

    // The bodies touching the hazard that have had their hit.
    std::size_t touchingCount() const { return m_touching.size(); }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::vector<VRN::Box2dBody*> m_touching;
    std::vector<const char*> m_endEvents;
};

} // namespace VarnelGames

#pragma once
// An obstacle that holds the grabbable objects overlapping it static until a
// ram (a body whose node carries a Ram) hits it hard enough: then its own
// body is switched off, its node's renderers are hidden, and the locked
// objects burst out along the ram's
// horizontal direction. The first ram hit ends the listening, so a weak
// one leaves the objects locked for good. The node's body must send
// post-solve events ("usePostSolveEvent").
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <vector>

namespace VRN {
class Box2dBody;
class Node;
} // namespace VRN

namespace VarnelGames {

class Crushable : public VRN::Component {
    VRN_COMPONENT(Crushable)
public:
    struct Settings {
        float minImpact = 10.0f;
        float impactMultiplyer = 5.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Runs once, in the tick after a breaking hit.
    void update(VRN::UpdateStage stage);

    void onCollision(void* contactInfo);

    // By handle: a locked object may be destroyed before the break.
    const std::vector<VRN::PoolHandle>& lockedNodes() const { return m_lockedNodes; }
    float impact() const { return m_impact; }
    const Settings& settings() const { return m_settings; }

private:
    void lockOverlapping();

    Settings m_settings;
    VRN::Box2dBody* m_body = nullptr;
    std::vector<VRN::PoolHandle> m_lockedNodes;
    float m_impact = 0.0f;
};

} // namespace VarnelGames

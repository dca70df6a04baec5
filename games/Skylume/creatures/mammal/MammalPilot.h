#pragma once
// What a ground creature wants to do: walk, crouch and jump, lie, sit, ram,
// face a side. The species behaviour writes it; the movement and the state
// machine read it. It decides nothing and raises no event.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VarnelGames {

class MammalPilot : public VRN::Component {
    VRN_COMPONENT(MammalPilot)
public:
    struct Def : VRN::Component::Def {
        int32_t walkDirection = 0;
        int32_t forcedOrientation = 0;
        bool isJumping = false;
    };

    void init(void* data, VRN::InitStage stage) override;
    void fromDef(const VRN::Component::Def* def, bool callInit) override;
    void update(VRN::UpdateStage) {}

    bool isJumping() const { return m_isJumping; }
    bool isDucking() const { return m_isDucking; }
    bool isLying() const { return m_isLying; }
    bool isSitting() const { return m_isSitting; }
    bool isRamming() const { return m_isRamming; }
    bool isWalking() const { return m_walkDirection != 0; }
    int32_t walkDirection() const { return m_walkDirection; }
    glm::vec2 jumpDirection() const { return m_jumpDirection; }
    int32_t forceOrientation() const { return m_forcedOrientation; }

    void setIsJumping(bool jumping) { m_isJumping = jumping; }
    void setWalkDirection(int32_t direction) { m_walkDirection = direction; }
    void setForceOrientation(int32_t side) { m_forcedOrientation = side; }

    // Written directly by the behaviours of the node.
    bool m_isJumping = false;
    bool m_isDucking = false;
    bool m_isLying = false;
    bool m_isSitting = false;
    bool m_isRamming = false;
    int32_t m_walkDirection = 0;
    // A unit vector; the movement spends it on the jump and clears it.
    glm::vec2 m_jumpDirection{0.0f, 0.0f};
    int32_t m_forcedOrientation = 0;
};

} // namespace VarnelGames

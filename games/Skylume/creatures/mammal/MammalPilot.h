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
    struct Settings {
        int32_t walkDirection = 0;
        int32_t forcedOrientation = 0;
        bool isJumping = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void fromDef(const VRN::Component::Def* def, bool callInit) override;
    void update(VRN::UpdateStage) {}

    bool isJumping() const { return m_settings.isJumping; }
    bool isDucking() const { return m_isDucking; }
    bool isLying() const { return m_isLying; }
    bool isSitting() const { return m_isSitting; }
    bool isRamming() const { return m_isRamming; }
    bool isWalking() const { return m_settings.walkDirection != 0; }
    int32_t walkDirection() const { return m_settings.walkDirection; }
    glm::vec2 jumpDirection() const { return m_jumpDirection; }
    int32_t forceOrientation() const { return m_settings.forcedOrientation; }
    const Settings& settings() const { return m_settings; }

    // Written by the behaviours of the node.
    void setIsJumping(bool jumping) { m_settings.isJumping = jumping; }
    void setWalkDirection(int32_t direction) { m_settings.walkDirection = direction; }
    void setForceOrientation(int32_t side) { m_settings.forcedOrientation = side; }
    void setIsDucking(bool ducking) { m_isDucking = ducking; }
    void setIsLying(bool lying) { m_isLying = lying; }
    void setIsSitting(bool sitting) { m_isSitting = sitting; }
    void setIsRamming(bool ramming) { m_isRamming = ramming; }
    // A unit vector; the movement spends it on the jump and clears it.
    void setJumpDirection(glm::vec2 direction) { m_jumpDirection = direction; }

private:
    Settings m_settings;
    bool m_isDucking = false;
    bool m_isLying = false;
    bool m_isSitting = false;
    bool m_isRamming = false;
    glm::vec2 m_jumpDirection{0.0f, 0.0f};
};

} // namespace VarnelGames

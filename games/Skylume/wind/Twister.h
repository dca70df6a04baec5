#pragma once
// A whirlwind over its node's trigger: the first body that enters is frozen,
// damped, made almost weightless and dragged round the centre on a spiral;
// after a drawn hold it is flung out sideways with a spin and told to
// "recover" a second later. One body at a time; a stunned bird is let be.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
class Node;
} // namespace VRN

namespace VarnelGames {

class Twister : public VRN::Component {
    VRN_COMPONENT(Twister)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        glm::vec2 twistDurationRange{1.0f, 1.0f};
        glm::vec2 distanceRange{0.5f, 7.0f};
        glm::vec2 twistAngleRange{20.0f, 70.0f};
        glm::vec2 twistForceRange{100.0f, 300.0f};
        float damping = 2.0f;
        float spitOutForce = 20.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // The spin a flung body leaves with, in radians per second.
    static constexpr float SpitOutSpin = 10.0f;
    static constexpr float HeldGravityScale = 0.2f;
    static constexpr float RecoverDelay = 1.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Off while holding flings the body out at once.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    void onEnter(void* fixture);
    void spitOut();

    // The pull on a body at the offset d = centre - body, per unit mass.
    glm::vec2 twistForce(const glm::vec2& d) const;
    // The impulse per unit mass that flings a body at d = centre - body.
    glm::vec2 spitOutImpulse(const glm::vec2& d) const;

    bool holding() const { return m_holding; }
    // The held node while it lives, else null.
    VRN::Node* heldNode() const;
    const Settings& settings() const { return m_settings; }

private:
    VRN::Box2dBody* heldBody() const;
    void release();

    Settings m_settings;
    VRN::PoolHandle m_held = 0;
    VRN::PoolHandle m_spitOutTask = 0;
    const char* m_joined = nullptr;
    bool m_holding = false;
    bool m_hasParticles = false;
};

} // namespace VarnelGames

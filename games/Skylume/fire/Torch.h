#pragma once
// A flame. While it burns it lights every Burnable that stays in its trigger
// "fireTrigger" (stay events on), tints its node's sprite and runs the
// particle effects of its children "startUpEffect", "smokeEffect",
// "glowEffect" and "fireEffect"; each change raises "onFireStart" or
// "onFireStop" on its node with the node. In a match it also follows the
// Burnable of its own node.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec4.hpp>

namespace VRN {
class Box2dFixture;
class Node;
class ParticleSystem;
class SpriteRenderer;
class Trigger;
} // namespace VRN

namespace VarnelGames {

class Torch : public VRN::Component {
    VRN_COMPONENT(Torch)
public:
    struct Settings {
        // Widest-aligned first: the record's base leaves no gap before it.
        glm::vec4 burnedBlendColor{0.0f, 0.0f, 0.0f, 1.0f};
        float startSmokeFX = 0.7f;
        float startFireFX = 1.0f;
        float startGlowFX = 0.9f;
        float startStartUpFX = 0.5f;
        bool isBurning = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // The fire trigger follows the torch.
    void setActive(bool active) override;

    bool isBurning() const { return m_settings.isBurning; }
    void setIsBurning(bool burning);

    // A node in the fire: lit when the flame burns. Cressets override it.
    virtual void objectInFire(void* node);
    // The same, true exactly when the node's Burnable was asked to burn.
    bool inflameObject(VRN::Node* node);
    // A fixture leaving the fire: its Burnable goes out when it asks to.
    void objectLeavesFire(void* fixture);
    void autoInflame(void* = nullptr);
    void autoExtinguish(void* = nullptr);

    // Sprite colour and effects in line with the flag.
    void showBurningState();
    virtual void update(VRN::UpdateStage stage);

    VRN::Trigger* fireTrigger() const { return m_fireTrigger; }
    const Settings& settings() const { return m_settings; }

protected:
    // Whether the flame follows its node's Burnable: in a match only, for a
    // plain torch.
    virtual bool followsBurnable() const;

private:
    void ignite() { setIsBurning(true); }
    void extinguish() { setIsBurning(false); }
    void stayEvent(void* node) { objectInFire(node); }
    void connect(bool on);
    void raise(bool start);

    static constexpr int kEffects = 4;
    Settings m_settings;
    bool m_connected = false;
    bool m_followsBurnable = false;
    VRN::Trigger* m_fireTrigger = nullptr;
    VRN::SpriteRenderer* m_sprite = nullptr;
    glm::vec4 m_unlitColor{1.0f};
    // Found once the node tree is built: nothing is looked up per frame.
    VRN::ParticleSystem* m_effects[kEffects] = {};
    VRN::EventHandle m_fireStart;
    VRN::EventHandle m_fireStop;
};

} // namespace VarnelGames

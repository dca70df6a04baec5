#pragma once
// The beacon of the matches: a grabbable torch on the node "beacon" hanging
// on a chain of links made from the template "beaconLink"; grabbers hold its
// last link, "hook". It hangs on its stone ("torchSpawnStone") from the
// level's start until a bird snatches it. The chain grows by
// `extensionCount` links while its torch burns, its glows ("glow1",
// "glow2") vanish then and take the carrier's colour otherwise, and the
// holder loses it when the hook is pulled too far or a hard hit knocks it
// loose. It raises the events its data names (the template names "onAttach"
// and "onDetach") with the holder's node.
#include "grab/Grabable.h"

#include <glm/vec4.hpp>

#include <cstdint>

class b2Contact;

namespace VRN {
class Box2dRevoluteJoint;
class SpriteRenderer;
} // namespace VRN

namespace VarnelGames {

class Beacon : public Grabable {
    VRN_COMPONENT(Beacon)
public:
    // Installs itself for the bird (bird/BirdNeighbours.h).
    static void staticInitialise();
    struct Settings {
        uint32_t linkCount = 5;
        float ripOffDistanceFactor = 1.0f;
        uint32_t extensionCount = 5;
        float releasedFallingForce = 0.5f;
        float maxBurnDecoImpulse = 40.0f;
        float chainDensityFactor = 0.01f;
    };
    struct Def : Grabable::Def, Settings {};

    static constexpr float kGlow1Size = 20.0f;
    static constexpr float kGlow2Size = 12.0f;

    // Stage 2 builds the chain, stage 3 finds the glows and shortens the
    // chain, stage 4 hangs it on its stone when the level has one.
    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void onGrab(VRN::Node* holder) override;
    void onDetach() override;
    // The own fixtures as any grabbable's, and the links by chainDensityFactor.
    void adaptDensity(bool restore) override;
    // The damping as any grabbable's, and the rip-off by distance, while held.
    void update(VRN::UpdateStage stage) override;

    // The level's beacon (the node "beacon"), or null.
    static Beacon* get();
    // On its stone or another static hook, not on a bird. Needs a holder.
    bool attachedToStone() const;
    // The holder's path, or null while free.
    const char* attachedTo() const;

    void setExtensionActive(bool on);
    void attachChainToBeacon(VRN::Node* link, VRN::Box2dRevoluteJoint* joint);
    void determineColor();
    void adaptGlowToFire(bool burning);
    void colorize(const glm::vec4& colour);
    void resetColor();

    void fireStart(void* = nullptr);
    void fireStop(void* = nullptr);
    void onCollision(void* contact);
    void onChainCollision(void* contact);
    // Knocks the beacon out of its holder's grip on a hard enough hit.
    void checkDetachCollision(b2Contact* contact, VRN::Node* node);

    VRN::Node* hook() const { return m_hook; }
    float chainLength() const { return m_chainLength; }
    VRN::SpriteRenderer* glow(int i) const { return i == 0 ? m_glow1 : m_glow2; }
    float chainDensityFactor() const { return m_settings.chainDensityFactor; }
    void setChainDensityFactor(float factor);
    const Settings& settings() const { return m_settings; }

private:
    void buildChain();
    void connect(bool on);
    void setHolderGroup(bool beaconGroup);
    void playSound(const char* name) const;

    Settings m_settings;
    VRN::Node* m_hook = nullptr;
    uint16_t m_baseCategory = 0;
    float m_chainLength = 0.0f;
    bool m_connected = false;
    const char* m_collisionEvent = nullptr;
    VRN::SpriteRenderer* m_glow1 = nullptr;
    VRN::SpriteRenderer* m_glow2 = nullptr;
};

} // namespace VarnelGames

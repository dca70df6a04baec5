#pragma once
// Brings a dead bird back. A death (off the screen, by fire, on request, or
// through health outside the campaign) counts a respawn in the session
// unless it follows the last return within 2 s, waits the level's delay
// (0.2 s after a burn, a suicide or a quick re-death), announces the bird
// ("onIndicatingRespawn", a chime), and `indicatingDuration` later puts it
// back: in a match beside the moving view, at the first direction of a fan
// that no "environment" fixture blocks; in the campaign at its start.
// Sudden death hurries a pending respawn and makes later deaths final.
#include "bird/PlayableCharacter.h"
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <box2d/b2_world_callbacks.h>
#include <glm/vec2.hpp>

#include <cstdint>

namespace VRN {
class Box2dBody;
class ParticleSystem;
class SoundEvent;
class SpriteRenderer;
} // namespace VRN

namespace VarnelGames {

// Registers with the PlayableCharacter of its node when the tree is built.
class Respawn : public VRN::Component, public b2RayCastCallback, public CharacterRespawn {
    VRN_COMPONENT(Respawn)
public:
    enum class State : uint8_t { Alive, Waiting, Indicating, Positioning };

    struct Settings {
        float indicatingDuration = 0.5f;
        float respawnGlowDuration = 0.5f;
        float respawnGlowMaxSize = 50.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // Refused while the match is a game of Ruridur: the petrifier revives there.
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    void cancelRespawn() override;
    bool respawnPending() const;
    bool isWaiting() const { return m_state == State::Waiting; }
    bool isInGame() const { return m_state == State::Alive; }
    State phase() const { return m_state; }
    bool recentlyRespawned() const { return m_recentlyRespawned; }

    // The spot the fan search picks for a view centre `centre` whose motion
    // (or, at rest, the offset from the bird to it) is `direction`; the
    // direction itself is normalised into `heading`.
    glm::vec2 searchSpot(glm::vec2 centre, glm::vec2 direction);

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

    static constexpr int kSearchTries = 56;
    static constexpr float kSearchDistance = 20.0f;

    const Settings& settings() const { return m_settings; }

private:
    void onFireDeath(void*);
    void onOffscreenDeath(void*);
    void onEnergyDeath(void*);
    void onSuicideDeath(void*);
    void onSuddenDeath(void*);
    void revive(void*);
    void scheduleRespawn(bool shortDelay);
    void startIndicating();
    void startPositioning();
    void multiplayerPosition();
    void singleplayerPosition();
    void respawn(glm::vec2 velocity);
    void targetValues(glm::vec2* target, glm::vec2* velocity) const;
    void hideGlow();
    void showIndicator(bool on);

    Settings m_settings;
    State m_state = State::Alive;
    PlayableCharacter* m_character = nullptr;
    VRN::Box2dBody* m_body = nullptr;
    VRN::ParticleSystem* m_effect = nullptr;
    VRN::SpriteRenderer* m_glow = nullptr;
    VRN::SoundEvent* m_sound = nullptr;
    VRN::PoolHandle m_respawnTask = 0;
    VRN::PoolHandle m_positionTask = 0;
    VRN::PoolHandle m_glowTask = 0;
    uint16_t m_environment = 0;
    float m_lastRespawnTime = 0.0f;
    bool m_suddenDeath = false;
    bool m_recentlyRespawned = false;
    bool m_rayFree = false;
};

} // namespace VarnelGames

#pragma once
// What makes a bird a player's bird: who it is (character and player ids,
// name, race, colour), how it dies (off the screen too long in a match,
// burnt, petrified, or on request), its burn look, hiding and showing
// around a respawn, its dynamic effects and its place when a level starts.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

namespace VarnelGames {

namespace Death {
enum Type : int32_t { Offscreen = 0, Burn = 1, Ruridur = 2, Suicide = 3 };
}

// What a character asks of the parts of a player's life above the bird
// (life/Respawn, life/IndicatePosition), which register with the character
// on their node when they start and leave it when they go.
class CharacterRespawn {
public:
    // A pending return called off: the player has lost.
    virtual void cancelRespawn() = 0;

protected:
    ~CharacterRespawn() = default;
};

class CharacterIndicator {
public:
    // The text beside the off-screen marker (the countdown, "X" for a dead
    // bird, " " for none).
    virtual void setCountdownText(const std::string& text) = 0;

protected:
    ~CharacterIndicator() = default;
};

class PlayableCharacter : public VRN::Component {
    VRN_COMPONENT(PlayableCharacter)
public:
    static constexpr uint32_t kNoPlayer = 0xFFFFFFFFu;

    struct Settings {
        // Widest-aligned first: the record's base leaves no gap before it.
        std::string characterName;
        std::string characterRace;
        float outsideSurvivalTime = 3.0f;
        glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
        uint32_t characterID = 0;
        uint32_t playerID = kNoPlayer;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    // The countdown shown while the bird is off the screen in a match.
    void update(VRN::UpdateStage stage);

    // Announces the cause (0 to 3), then "onDeath"; does not test the dead flag.
    void kill(int32_t type);
    void burn(bool burning);
    void show(bool visible);
    // The effects below "dynamicEffects" (or its child of that name).
    void showEffects(const char* name, bool on);
    // The named start node, else the current spawn point; with neither, a
    // seated bird is said once and goes back to where the level placed it
    // (its place when it first asked), so that one sent back from outside
    // the world is not lost there.
    void acquireStartPosition();
    void onLoose();
    // Once its round is won the bird lives through the fireworks: a pending
    // off-screen death is called off, and neither the view, fire nor a
    // petrifier kills it again until the level is left.
    void spare();
    bool spared() const { return m_spared; }

    bool isDead() const { return m_dead; }
    bool isBurning() const { return m_burning; }
    // The cause given to the last kill (-1 before any).
    int32_t lastDeathCause() const { return m_lastCause; }
    // Pending off-screen death: its handle, or the invalid handle.
    bool offscreenPending() const;

    const Settings& settings() const { return m_settings; }
    float outsideSurvivalTime() const { return m_settings.outsideSurvivalTime; }
    const glm::vec4& color() const { return m_settings.color; }
    const std::string& characterName() const { return m_settings.characterName; }
    const std::string& characterRace() const { return m_settings.characterRace; }
    uint32_t characterID() const { return m_settings.characterID; }
    uint32_t playerID() const { return m_settings.playerID; }
    // The seat the level gives the bird's player.
    void setPlayerID(uint32_t player) { m_settings.playerID = player; }

    // Registered at their start; the one given leaves with null.
    void setRespawn(CharacterRespawn* respawn) { m_respawn = respawn; }
    CharacterRespawn* respawn() const { return m_respawn; }
    void setIndicator(CharacterIndicator* indicator) { m_indicator = indicator; }
    CharacterIndicator* indicator() const { return m_indicator; }

    // How far above its spawn point a bird appears.
    static constexpr float spawnPointHeight = 25.0f;
    // The campaign's current spawn point (life/SpawnPoint keeps it up to
    // date), where a bird without a start position of its own appears:
    // null when there is none.
    static void setSpawnPoint(const VRN::Component* point) { s_spawnPoint = point; }
    static const VRN::Component* spawnPoint() { return s_spawnPoint; }

private:
    void cameInsideCamera(void*);
    void fellOutOfCamera(void*);
    void fireKill(void*);
    void ruridurKill(void*);
    void onExitDead(void*);
    void onIndicatingRespawn(void* node);
    void offscreenKill();
    void endBurn();
    void cancelOffscreen();
    void raise(const char* name);
    // Brightness t on the bird's sprites (all but the respawn pair, or only
    // those named "plumage", which take the player's colour under it).
    void tintSprites(float t, bool plumageOnly);

    Settings m_settings;
    bool m_dead = false;
    int32_t m_lastCause = -1;
    bool m_burning = false;
    bool m_spared = false;
    float m_burnDisplayTime = 2.0f;
    VRN::PoolHandle m_offscreenTask = 0;
    VRN::PoolHandle m_burnTask = 0;
    CharacterRespawn* m_respawn = nullptr;
    CharacterIndicator* m_indicator = nullptr;
    bool m_indicatorChecked = false;
    // The countdown value last written (-1: none, 100: "X").
    int m_shown = -1;
    // Where the level placed the bird: its place at its first start.
    glm::vec2 m_placed{0.0f, 0.0f};
    bool m_hasPlaced = false;

    static inline const VRN::Component* s_spawnPoint = nullptr;
};

} // namespace VarnelGames

#pragma once
// The base of every playable level, campaign and multiplayer alike; it keeps
// the mode "level". Entering it clears the session's per-level records,
// loads the level, seats the participants' birds at their starts and fades
// the loading screen out; each frame the cameras zoom out with the tracked
// bird's speed, and a living bird found beyond the level's extent is handed
// to the mode's rule for it. A win sets off fireworks round the winner, logs
// the session summary and lets the pads replay (button 0) or go on (button 3).
#include "session/RespawnTimes.h"

#include "audio/Sound.h"
#include "core/gameManagement/LevelState.h"
#include "memory/PoolHandle.h"
#include "platform/gamepad/Joy.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class Camera2D;
class Node;
} // namespace VRN

namespace VarnelGames {

class PlayableCharacter;

class SkylumeLevel : public VRN::LevelState, public RespawnTimes {
public:
    explicit SkylumeLevel(const std::vector<const char*>& environments);
    ~SkylumeLevel() override;

    void onEnter() override;
    void onExit() override;
    void update() override;

    // 0 to 1 over the camera's zoom speed range, by the speed of the body of
    // the node it tracks; 0 without one.
    virtual float getSpeedZoom(VRN::Camera2D* camera);
    // 0 to 1: how much of the camera's widest view the living birds span.
    virtual float getAreaZoom(VRN::Camera2D* camera, const std::vector<PlayableCharacter*>& birds);
    // The camera's track node heads for the weighted centre of the living birds.
    virtual void centerCameraAround(VRN::Camera2D* camera, const std::vector<PlayableCharacter*>& birds,
                                    const std::vector<float>& weights);
    virtual void showEndPanel() {}
    virtual void onWin(VRN::Node* winner);
    virtual void showPanels(bool show);

    // respawnDuration (of RespawnTimes): defaultRespawnDuration unless a
    // mode rules otherwise.
    virtual float respawnDurationMax(uint32_t) const { return 0.5f; }
    virtual float respawnPercent(uint32_t) const { return 1.0f; }

    void hideLoadingScreen(float duration);
    void showLoadingScreen(float duration);
    // A slow-motion moment in real time; with lowpass the sound is muffled
    // and clears over the duration.
    void activateBullettime(float timeScale, float duration, bool lowpass);
    void createWinFirework();
    void onEnableSpeedZoom(void*) { speedZoomEnabled = true; }
    void onDisableSpeedZoom(void*) { speedZoomEnabled = false; }
    void onGamepadButtonReleased(unsigned gamepad, VRN::Joy::Button button);

    // The game's own levels come first in the registry; the post-win step
    // cycles through them (1 to gameLevelCount - 1, never the front end at 0).
    static constexpr uint32_t gameLevelCount = 43;
    static constexpr uint32_t fireworkRing = 5;
    // How far past its landscape a bird may fly (left, right, below) before
    // it counts as out of the world: a second of flight at top speed, to
    // turn back in, and within an arena's widest view.
    static constexpr float worldMargin = 60.0f;

    VRN::PoolHandle fireworkTask = 0;
    bool hasFireworkTask = false;
    // The last five fireworks, by handle: a ring slot may outlive its node.
    VRN::PoolHandle fireworkNodes[fireworkRing] = {};
    uint32_t nextFireworkSlot = 0;
    VRN::Node* loadingScreen = nullptr;
    bool won = false;
    VRN::Node* winnerNode = nullptr;
    bool speedZoomEnabled = true;
    VRN::Camera2D* camera = nullptr;

    // The level's extent, found when it starts: the box of its landscape
    // (the solid fixtures of the category "environment" on its enabled
    // static bodies: the ground outline, rocks, trees) and of its exits,
    // grown by worldMargin left, right and below; nothing bounds the sky.
    // Empty before the start and in a level without landscape.
    bool hasWorldBounds() const { return m_hasWorldBounds; }
    glm::vec2 worldMin() const { return m_worldMin; }
    glm::vec2 worldMax() const { return m_worldMax; }

protected:
    // Once per entry, in the level's first update: the level's components
    // have started by then (after onEnter), before any tick has run.
    virtual void levelStarted();
    // A living bird beyond the level's extent, called once per frame while
    // it stays out and alive. Nothing here: in Tag, Domination and King the
    // mode's off-screen death brings it back, since the view (kept in its
    // world frame, zoomed out at most to its range) never follows it far.
    virtual void leftTheWorld(PlayableCharacter* bird) { (void)bird; }

    // The level's birds, collected on entry.
    std::vector<PlayableCharacter*> m_birds;

private:
    void killFireworkTask();
    void seatBirds();
    void setUpCameras();
    void findWorldBounds();
    void keepBirdsInWorld();
    // An exit has fired: the bird flies on out of the level while it loads.
    void onLoadLevel(void*) { m_leaving = true; }

    VRN::SoundChannel m_fireworkVoices[fireworkRing];
    bool m_started = false;
    bool m_leaving = false;
    bool m_hasWorldBounds = false;
    glm::vec2 m_worldMin{0.0f};
    glm::vec2 m_worldMax{0.0f};
};

} // namespace VarnelGames

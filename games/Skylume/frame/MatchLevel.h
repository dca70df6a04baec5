#pragma once
// The match level, the one class of every multiplayer level, holding the
// rules of its mode (ModeRules.h) and driving them: marks the session as a
// match of its mode, sends sudden death once the mode's round time is up,
// seats the birds as the mode does, gives each bird in play a
// display block in its colour and colours every off-screen indicator, zooms
// the camera out to keep the birds in view, asks the rules for a winner each
// frame, fades the end panel in after a win and offers the 3-2-1 countdown.
// A mode's first round of the run shows its rules on the hint panel once the
// loading screen has faded, the game halted until button 14. Entered with no
// participants (started by its index), it seats one bird per attached pad,
// at least the mode's fewest players, at most five.
#include "core/EventHandle.h"
#include "core/actions/ActionManager.h"
#include "frame/ModeRules.h"
#include "frame/SkylumeLevel.h"
#include "platform/gamepad/Joy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VRN {
class Component;
class Node;
class SpriteRenderer;
} // namespace VRN

namespace VarnelGames {

class PlayableCharacter;

class MatchLevel : public SkylumeLevel {
public:
    static constexpr uint32_t blockCount = 5;

    // The level's group is the rules' name.
    MatchLevel(const std::vector<const char*>& environments, std::unique_ptr<ModeRules> rules);
    ~MatchLevel() override;

    void onEnter() override;
    void onExit() override;
    void update() override;
    void showEndPanel() override;
    void onWin(VRN::Node* winner) override;
    float respawnDuration(uint32_t characterId) const override;
    float respawnDurationMax(uint32_t characterId) const override;
    float respawnPercent(uint32_t characterId) const override;
    float getAreaZoom(VRN::Camera2D* camera, const std::vector<PlayableCharacter*>& birds) override;

    ModeRules& rules() const { return *m_rules; }
    // The rules as their own class, null when they are another mode's.
    template <class Rules> Rules* rulesAs() const { return dynamic_cast<Rules*>(m_rules.get()); }

    // The mode's winner, null while there is none.
    VRN::Node* checkWinState();
    // Calls off a pending win as the mode does.
    void cancelWinning(void*);
    // What every mode's calling off does: the countdown and its sign go.
    void stopCountdownAndSign();
    // Each new countdown raises the three digits at full opacity; a stopped
    // or called-off one puts them back below the screen.
    void startWinCountdown();
    void stopWinCountdown();

    void onSuddenDeath(void*);
    void onLevelEntered(void*);
    void onGamepadButtonPressed(unsigned gamepad, VRN::Joy::Button button);
    void attachCamera(void* holder);
    void detachCamera(void*);

    bool winCountdownRunning() const { return static_cast<bool>(winCountdown); }
    // The modes whose hint has shown in this run are not hinted again.
    static void forgetShownHints();
    // Harnesses that drive matches without a player skip the hint panel.
    static void skipHints(bool skip);

    bool hintShown = false;
    std::vector<PlayableCharacter*> roundBirds;
    VRN::Node* hudContainer = nullptr;
    VRN::Node* playerHUDs[blockCount] = {};
    VRN::Node* hudUpper[blockCount] = {};
    VRN::Node* hudUpperBack[blockCount] = {};
    VRN::Node* hudLower[blockCount] = {};
    VRN::Node* hudLowerBack[blockCount] = {};
    // The "backgroundSprite" of each block's "upper" and "lower", found once.
    VRN::SpriteRenderer* hudUpperSprite[blockCount] = {};
    VRN::SpriteRenderer* hudLowerSprite[blockCount] = {};
    float barLength = 100.0f;
    std::string modeTitle = "Multiplayer";
    std::string modeHelpText = "Generic Multiplayer Mode";
    bool suddenDeath = false;
    VRN::ActionHandle winCountdown;

    // The level's camera while it exists, else found again.
    VRN::Camera2D* liveCamera();
    // The block parts of the bird, or false (logged once a round) when its
    // block is missing.
    bool hasBlock(uint32_t characterId);

protected:
    void leftTheWorld(PlayableCharacter* bird) override;

private:
    void seatPadsWhenNobodyChose();
    void setUpBlocks();
    void showHint();
    void putDigitsBelow();

    std::unique_ptr<ModeRules> m_rules;
    VRN::EventHandle m_suddenDeathEvent;
    bool m_blockWarned = false;
    // The digits' render components while their opacity is restored.
    std::vector<VRN::Component*> m_digitParts;
};

} // namespace VarnelGames

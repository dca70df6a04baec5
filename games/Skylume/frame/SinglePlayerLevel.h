#pragma once
// A level of the campaign, played by one bird (character 0, controller slot
// 0). It keeps the hearts and shard icons of the head-up display, carries a
// shard and the arrival place through exits (through the session), sends a
// dead bird back to its pedestal level, and when the pedestal is full merges
// the ring and goes on to the next campaign level.
#include "frame/SkylumeLevel.h"

#include "memory/PoolHandle.h"

#include <string>
#include <vector>

namespace VRN {
class BitmapFontLabel;
class Component;
class Node;
class PropertyReference;
} // namespace VRN

namespace VarnelGames {

class Shard;

class SinglePlayerLevel : public SkylumeLevel {
public:
    explicit SinglePlayerLevel(const std::vector<const char*>& environments);

    void onEnter() override;
    void onExit() override;
    void update() override;
    void onWin(VRN::Node* winner) override;

    virtual void onLoose(void*);
    virtual void onMergeFinished(void*);
    virtual void onAreaFinished(void*);
    virtual void showShardHUD();
    virtual void showHeartHUD();
    virtual void onDeath(void*);
    virtual void onDamaged(void*);
    virtual void onHealed(void*);
    virtual void onPedestalActive(void*);
    virtual void onPedestalInactive(void*);

    void jumpToNextSpawnPoint(void*);
    void jumpToPreviousSpawnPoint(void*);
    void onPedestalFull(void*);

    // Hearts a bird recovers with.
    static constexpr uint32_t fullHealth = 3;

    bool lost = false;
    VRN::Node* hudNode = nullptr;
    VRN::BitmapFontLabel* debugLabel = nullptr;
    std::vector<Shard*> levelShards;
    VRN::Node* daytimeNode = nullptr;
    VRN::Node* progressCircleNode = nullptr;
    VRN::Node* playerCage = nullptr;
    VRN::Node* pedestalNode = nullptr;
    VRN::Node* sunChargeNode = nullptr;
    VRN::Node* postprocessing = nullptr;

protected:
    void levelStarted() override;
    // The bird dies as on a level's request and comes back at its start (or
    // the current spawn point).
    void leftTheWorld(PlayableCharacter* bird) override;
    // Character 0's bird node, or null.
    VRN::Node* birdNode() const;
    // The level's first pedestal, its "ControlCamera" switched on or off.
    void pedestalCamera(bool takeControl);

private:
    void placeArrival(bool hasDropZone);
    void bringCarriedShard();
    void setBirdHealth(uint32_t health);
    void loadPedestalLevel();
    void loadNextLevel();
    VRN::PoolHandle makeTask(void (SinglePlayerLevel::*method)());
    void setExitsActive(bool active);

    std::string m_pedestalLevel;
    std::vector<VRN::PoolHandle> m_tasks;
    // The exits, found again at each turn of the pedestal.
    std::vector<VRN::Component*> m_exits;
    // The "Exposure" gamma of "postprocessing" that the merge flashes,
    // resolved when the level begins; null without one.
    VRN::PropertyReference* m_flashGamma = nullptr;
    VRN::PoolHandle m_pedestalTask = 0;
    VRN::PoolHandle m_nextLevelTask = 0;
    bool m_merging = false;
    bool m_hasDropZone = false;
};

} // namespace VarnelGames

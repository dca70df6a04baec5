#pragma once
// Brings a dead bird back: counts the respawn in the session (not for a
// quick re-death), waits the level's respawn delay (short after a burn, a
// suicide or a quick re-death), announces the bird 0.5 s before it
// reappears, then shows it at its start with "onRevive", "recover" and
// "respawnFinished". Sudden death shortens a pending respawn and stops later ones.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VarnelGames {

class PlayableCharacter;

class Respawn : public VRN::Component {
    VRN_COMPONENT(Respawn)
public:
    struct Def : VRN::Component::Def {
        float indicatingDuration = 0.5f;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    void cancelRespawn();
    bool respawnPending() const;

    float indicatingDuration = 0.5f;

private:
    void onDeath(void* character);
    void onSuddenDeath(void*);
    void indicate();
    void respawn();
    void schedule(float delay);
    void showIndicator(bool show);

    PlayableCharacter* m_character = nullptr;
    VRN::PoolHandle m_indicateTask = 0;
    VRN::PoolHandle m_respawnTask = 0;
    float m_lastReturn = -1.0e30f;
    bool m_suddenDeath = false;
};

} // namespace VarnelGames

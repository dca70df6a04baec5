#pragma once
// The petrify mode on a bird. The petrifier catches a free bird it touches
// ("ruridurKill" on that bird, which then dies into ice: "onRuridur", a
// static body and a crystal growing round it); a free bird touching a frozen
// one, or a shard hitting it, thaws it ("onRevive"). Shards and gool burn the
// petrifier ("killedByShard"), which then catches nobody for "stunDuration".
// Every change of state is held for "stateFreezeDuration".
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Box2dBody;
}

namespace VarnelGames {

class Ruridur : public VRN::Component {
    VRN_COMPONENT(Ruridur)
public:
    struct Settings {
        bool isPetrifier = false;
        float stateFreezeDuration = 1.0f;
        float grabTimeoutDuration = 3.0f;
        float stunDuration = 5.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Freezes an ordinary bird (handler of its two death events).
    void ruridur(void* = nullptr);
    // Thaws a frozen bird, or ends the petrifier's burn, once the hold is over.
    void revive();
    // The petrifier burns (revived after "stunDuration" when scheduleRevive,
    // else for good); a frozen ordinary bird asks for its revive after the
    // step instead.
    void burn(bool scheduleRevive);
    // The own trigger "ruridurTrigger" met the fixture's node.
    void onCatch(void* fixture);
    void hitByShard(void*) { burn(true); }
    void onGoolEnter(void*);
    void onGoolStay(void*);

    bool petrified() const { return m_petrified; }
    bool isRuridurable() const;
    // False when a part the bird needs was missing at load: it does nothing.
    bool usable() const { return m_usable; }
    glm::vec2 goolForce() const { return m_goolForce; }
    const Settings& settings() const { return m_settings; }

private:
    void freezeCallback() { ruridur(nullptr); }
    void restoreGrab();
    bool checkParts();
    void setDashRadiusPath(const char* path);

    Settings m_settings;
    VRN::Box2dBody* m_body = nullptr;
    VRN::PoolHandle m_reviveTask = 0;
    VRN::PoolHandle m_grabTask = 0;
    bool m_petrified = false;
    float m_stateFreezeEndTime = 0.0f;
    bool m_reviveRequested = false;
    bool m_usable = false;
    glm::vec2 m_goolForce{0.0f, 0.0f};
};

} // namespace VarnelGames

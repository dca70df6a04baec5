#pragma once
// The petrify mode's touch: the petrifier turns a free bird it touches to
// stone ("ruridurKill" and "onRuridur" on that bird, which then stands
// frozen); a free bird touching a frozen one frees it ("onRevive"); a shard
// hitting the petrifier "kills" it ("killedByShard") and burns it for a while.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

namespace VarnelGames {

class Ruridur : public VRN::Component {
    VRN_COMPONENT(Ruridur)
public:
    struct Def : VRN::Component::Def {
        bool isPetrifier = false;
        float stateFreezeDuration = 1.0f;
    };

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void setActive(bool active) override;

    // Burning for "stateFreezeDuration" (the petrifier hit by a shard).
    void burn(bool burning);
    bool petrified() const { return m_petrified; }
    bool burning() const { return m_burning; }
    // Frozen into stone, or freed.
    void setPetrified(bool petrified);

    bool isPetrifier = false;
    float stateFreezeDuration = 1.0f;

private:
    void onPostSolveCollision(void* contact);
    void endBurn();

    bool m_petrified = false;
    bool m_burning = false;
    VRN::PoolHandle m_burnTask = 0;
    const char* m_joined = nullptr;
};

} // namespace VarnelGames

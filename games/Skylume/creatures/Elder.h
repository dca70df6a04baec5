#pragma once
// An old creature that mostly rests: four states (idle, look, sleep, wakeUp)
// built in code, without transitions; level logic names the state. It starts
// asleep. Each state announces its entry only. With a trigger on its node it
// also watches it: a visitor wakes it and it looks round a while later; it
// falls asleep a while after the last visitor has left.
#include "components/spatial/AnimationStateMachine.h"
#include "memory/PoolHandle.h"

namespace VarnelGames {

class Elder : public VRN::AnimationStateMachine {
    VRN_COMPONENT(Elder)
public:
    struct Settings {
        float lookDelay = 2.0f;
        float sleepDelay = 3.0f;
    };
    struct Def : VRN::AnimationStateMachine::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void fromDef(const VRN::Component::Def* def, bool callInit) override;
    void update(VRN::UpdateStage stage) override;

    void onVisitorEntered(void*);
    void onVisitorLeft(void*);
    void look() { changeState(m_look); }
    void sleep() { changeState(m_sleep); }
    const Settings& settings() const { return m_settings; }

private:
    void build();

    Settings m_settings;
    const char* m_look = nullptr;
    const char* m_sleep = nullptr;
    VRN::PoolHandle m_lookTask = 0;
    VRN::PoolHandle m_sleepTask = 0;
    bool m_watching = false;
    // The trigger reports each node once on entering and once on leaving.
    int m_visitors = 0;
};

} // namespace VarnelGames

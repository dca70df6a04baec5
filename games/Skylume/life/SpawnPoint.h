#pragma once
// The level's places where birds come back: the first one loaded is current,
// and so becomes one whose trigger a player's bird enters.
#include "componentsystem/ComponentRegistration.h"

#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class SpawnPoint : public VRN::Component {
    VRN_COMPONENT(SpawnPoint)
public:
    struct Def : VRN::Component::Def {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // The node of the current spawn point; null when none is.
    static VRN::Node* actual();
    // The next (previous) registered one becomes current, wrapping.
    static void jumpToNext();
    static void jumpToPrevious();

private:
    void onEnter(void* node);
    static void jump(int step);

    static std::vector<SpawnPoint*> s_points;
    static SpawnPoint* s_current;
    const char* m_joined = nullptr;
};

} // namespace VarnelGames

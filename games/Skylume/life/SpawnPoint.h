#pragma once
// The campaign's checkpoints: a spawn point becomes current when the fire of
// its node's Burnable is lit, once per level. The first one loaded while
// none is current is the level's start point and has its fire lit at once.
// A checkpoint counts as reached once its fire is lit while the level runs
// (or a jump picks it); until then the bird comes back where it started.
// Each spawn point leaves the list when it goes, so the list holds only
// live ones and is empty once the level has unloaded. The current one is
// the playable characters' too, where a bird without a start position
// appears.
#include "bird/PlayableCharacter.h"
#include "componentsystem/ComponentRegistration.h"

#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class SpawnPoint : public VRN::Component {
    VRN_COMPONENT(SpawnPoint)
public:
    struct Settings {
        bool isStartPoint = false;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    bool isActivated() const { return m_activated; }
    // Leaves the list and its fire for good (a match's cresset has no use
    // for it); the component itself may go later.
    void withdraw();

    // The node of the current spawn point; null when none is.
    static VRN::Node* actual();
    // Makes the given one current; nothing when it is not in the list.
    static void setActual(SpawnPoint* point);
    // The next (previous) one becomes current, wrapping, the first (last)
    // when none is; null and no change on an empty list.
    static VRN::Node* jumpToNext();
    static VRN::Node* jumpToPrevious();
    static std::size_t count() { return s_points.size(); }
    // The node of the current spawn point once one has been reached in play
    // (lit while the level runs, or picked by a jump); null while the
    // current one is only the level's start point.
    static VRN::Node* reached();

    // How far above its spawn point a bird appears.
    static constexpr float birdHeight = PlayableCharacter::spawnPointHeight;

    const Settings& settings() const { return m_settings; }

private:
    void onActivate(void*);
    static VRN::Node* jump(int step);
    // The current one, for the list and for the playable characters.
    static void makeCurrent(SpawnPoint* point);
    // Takes only this point off the level's list; the last one gone, nothing
    // of the level is reached.
    void unlist();

    static std::vector<SpawnPoint*> s_points;
    static SpawnPoint* s_current;
    static bool s_running;
    static bool s_reached;
    Settings m_settings;
    const char* m_joined = nullptr;
    bool m_activated = false;
    bool m_withdrawn = false;
};

} // namespace VarnelGames

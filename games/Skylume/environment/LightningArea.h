#pragma once
// A thunderstorm over the world box of its node (which a Path outlines):
// "amount" bolts made from a node template once the level has loaded, then,
// at random intervals without end, the next bolt in turn is armed over the
// box unless it is still busy with its previous strike.
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {
class NodeTemplate;
class Path;
} // namespace VRN

namespace VarnelGames {

class LightningArea : public VRN::Component {
    VRN_COMPONENT(LightningArea)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        uint32_t amount = 10;
        const char* templateName = nullptr;
        float minAngle = -20.0f;
        float maxAngle = 20.0f;
        glm::vec2 idleDuration{1.0f, 3.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    // Each bolt takes two nodes of the level's pool: more than this many
    // would crowd out the level itself. The row of "amount" declares it.
    static constexpr uint32_t MaxAmount = 200;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage) {}

    uint32_t amount() const { return m_settings.amount; }
    void setAmount(uint32_t n);
    void spawn();

    // The bolt nodes, in creation order (those destroyed since are invalid).
    const std::vector<VRN::PoolHandle>& bolts() const { return m_bolts; }
    std::size_t nextBolt() const { return m_nextBolt; }
    const VRN::ActionHandle& cycleSequence() const { return m_cycle; }
    const Settings& settings() const { return m_settings; }

private:
    void startCycle();
    void destroyBolts();

    Settings m_settings;
    VRN::NodeTemplate* m_boltTemplate = nullptr;
    VRN::ActionHandle m_cycle;
    VRN::PoolHandle m_spawnTask = 0;
    std::vector<VRN::PoolHandle> m_bolts;
    std::size_t m_nextBolt = 0;
    VRN::Path* m_path = nullptr;
    bool m_warnedArea = false;
};

} // namespace VarnelGames

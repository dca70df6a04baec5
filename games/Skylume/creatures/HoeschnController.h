#pragma once
// Keep-away over a shard between the player and the flock of a housing.
// While a bird of the flock holds the shard the flock flies an evenly
// spaced circle round the housing, and the holder passes the shard to a
// teammate away from the player when the player comes close; while the
// shard is loose, or a peace after the player took it, the nearest bird
// hunts it. Runs only while the shard is inside the housing's trigger.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <utility>
#include <vector>

namespace VRN {
class Node;
}

namespace VarnelGames {

class Housing;

class HoeschnController : public VRN::Component {
    VRN_COMPONENT(HoeschnController)
public:
    struct Settings {
        float defenseRadius = 15.0f;
        float offenseRadius = 10.0f;
        float passRadius = 5.0f;
        float passImpulse = 30.0f;
        float upwardImpulseFactor = 30.0f;
        float peaceDuration = 1.0f;
        float noPassDuration = 1.0f;
        glm::vec2 weight{10.0f, 10.0f};
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Targets round the centre for every flock bird but the centre itself.
    void flyFormation(VRN::Node* centre, float radius);
    void setShardHunter(VRN::Node* bird);
    void startHunting() { m_isHunting = true; }

    // The own trigger's "onEnter"/"onLeave" (payload: a fixture), and the
    // shard's "onAttach"/"onDetach" (payload: the holder node).
    void shardEntered(void* fixture);
    void shardLeft(void* fixture);
    void shardAttached(void* holder);
    void shardDetached(void* formerHolder);

    VRN::Node* player() const { return node(m_player); }
    VRN::Node* shard() const { return node(m_shard); }
    VRN::Node* holder() const { return node(m_holder); }
    VRN::Node* hunter() const { return node(m_hunter); }
    VRN::Node* passReceiver() const { return node(m_passReceiver); }
    bool isHunting() const { return m_isHunting; }
    float lastPassTime() const { return m_lastPassTime; }
    uint32_t flockSize() const { return static_cast<uint32_t>(m_flock.size()); }
    VRN::Node* flockBird(uint32_t i) const;
    VRN::PoolHandle startHuntingTask() const { return m_startHuntingTask; }
    const Settings& settings() const { return m_settings; }

private:
    // A node kept across frames: a destroyed one reads as none.
    struct Held {
        VRN::PoolHandle handle = 0;
        bool set = false;
    };
    static VRN::Node* node(const Held& held);
    static void hold(Held& held, VRN::Node* node);
    void joinFlock();
    bool pass(VRN::Node* holderNode, VRN::Node* playerNode);
    void connectShard(VRN::Node* shardNode);
    void disconnectShard();

    Settings m_settings;
    float m_lastPassTime = 0.0f;
    Held m_player;
    Held m_shard;
    Held m_holder;
    Held m_hunter;
    Held m_passReceiver;
    std::vector<VRN::PoolHandle> m_flock;
    // The formation's keys and birds, sized once with the flock.
    std::vector<std::pair<float, VRN::Node*>> m_formation;
    Housing* m_housing = nullptr;
    bool m_isHunting = false;
    VRN::PoolHandle m_startHuntingTask = 0;
    bool m_hasTask = false;
    const char* m_shardEvents = nullptr;
    bool m_warnedPlayer = false;
    bool m_warnedTeammate = false;
};

} // namespace VarnelGames

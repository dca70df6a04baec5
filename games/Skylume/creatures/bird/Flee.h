#pragma once
// Two more brain states for a flying dweller: "flee", flying away from a
// foe (with a swerve now and then), and "tease", flying at it. It flees
// from routine or accomplished when the foe comes closer than the start
// distance while its housing has visitors, teases once the foe is the safe
// distance away, and flees again when the foe closes in while it holds its
// target. When the straight flee point cannot be reached it sweeps turned
// flee points until one can.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Node;
class Pathfinder;
} // namespace VRN

namespace VarnelGames {

class CreatureBrain;
class FlyToPosition;

class Flee : public VRN::Component {
    VRN_COMPONENT(Flee)
public:
    struct Settings {
        const char* foeName = nullptr;
        float startFleeingDistance = 50.0f;
        float safeDistance = 150.0f;
        float fleeTargetDistance = 40.0f;
        glm::vec2 zigZagPauseRange{5.0f, 20.0f};
        bool useZigZag = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // "enterTease", "enterFlee", "exitFlee" of the node.
    void tease(void*);
    void flee(void*);
    void exitFlee(void*);
    // The swerve task: +90 or -90 degrees, then again after a new pause.
    void zigZag();

    bool isFleeing() const { return m_isFleeing; }
    float zigZagAngle() const { return m_zigZagAngle; }
    void setZigZagAngle(float degrees) { m_zigZagAngle = degrees; }
    uint32_t searchStep() const { return m_searchStep; }
    glm::vec2 fleeOffset() const { return m_fleeOffset; }
    VRN::Node* foe() const;
    VRN::PoolHandle zigZagTask() const { return m_zigZagTask; }

    const Settings& settings() const { return m_settings; }

private:
    void buildStates();
    void scheduleZigZag();
    VRN::Pathfinder* pathfinder() const;

    Settings m_settings;
    float m_zigZagAngle = 0.0f;
    VRN::PoolHandle m_zigZagTask = 0;
    bool m_hasTask = false;
    bool m_isFleeing = false;
    // Handles: the foe may be destroyed while it is fled from.
    VRN::PoolHandle m_foe = 0;
    bool m_hasFoe = false;
    FlyToPosition* m_flyToPosition = nullptr;
    glm::vec2 m_fleeOffset{0.0f, 0.0f};
    VRN::PoolHandle m_pathfinder = 0;
    bool m_hasPathfinder = false;
    CreatureBrain* m_brain = nullptr;
    glm::vec2 m_lastFoePosition{0.0f, 0.0f};
    uint32_t m_searchStep = 0;
    const char* m_fleeSymbol = nullptr;
    const char* m_teaseSymbol = nullptr;
};

} // namespace VarnelGames

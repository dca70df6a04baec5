#pragma once
// Creates a flock of wind followers from the spawners on its node and
// governs them as a group: their spawn box, wind band and jump time at load,
// switching them with itself, waiting for its node to come into view of
// "camera1", and moving their jump time from one value to another after it
// starts.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {
class Camera2D;
} // namespace VRN

namespace VarnelGames {

class ForceGridWindMovement;

class WindFollowerManager : public VRN::Component {
    VRN_COMPONENT(WindFollowerManager)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        bool onlySpawnInside = false;
        glm::vec2 requiredForce{-1.0f, -1.0f};
        bool needsCamera = false;
        glm::vec2 jumpTimeRange{-1.0f, -1.0f};
        float jumpTimeInterpolationDuration = 0.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void setActive(bool active) override;
    void update(VRN::UpdateStage stage);

    // The live follower nodes and their movements, in creation order.
    std::size_t followerCount() const { return m_followers.size(); }
    VRN::Node* follower(std::size_t i) const;
    ForceGridWindMovement* movement(std::size_t i) const;
    bool started() const { return m_started; }
    float activationTime() const { return m_activationTime; }
    const Settings& settings() const { return m_settings; }

private:
    struct Follower {
        VRN::PoolHandle node = 0;
        VRN::PoolHandle movement = 0;
    };

    bool nodeInView() const;

    Settings m_settings;
    std::vector<Follower> m_followers;
    VRN::Camera2D* m_camera = nullptr;
    bool m_started = false;
    float m_activationTime = 0.0f;
};

} // namespace VarnelGames

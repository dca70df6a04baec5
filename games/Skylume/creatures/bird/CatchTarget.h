#pragma once
// Chases a named node: every tick it aims between where the target is and
// where a pursuer of fixed speed would meet it, and hands the aim to the
// node's FlyToPosition. How far ahead it aims is the creature's own
// intelligence, drawn once from a range; a standing target is approached
// with a wavering mood angle. Active exactly while the target name resolves.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {
class Node;
}

namespace VarnelGames {

class FlyToPosition;

class CatchTarget : public VRN::Component {
    VRN_COMPONENT(CatchTarget)
public:
    struct Settings {
        const char* target = nullptr;
        float moodIntervalTime = 0.5f;
        glm::vec2 intelligenceRange{0.0f, 1.0f};
        float angleRange = 15.0f;
        float targetReachedDistance = 1.0f;
        float lookAheadFactor = 3.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    // Speed of the pursuer the prediction assumes: the length of (30, 30).
    static constexpr float PursuerSpeedComponent = 30.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Null (or a name no node bears) ends the chase and switches this off.
    void setTarget(const char* name);
    const char* target() const { return m_settings.target; }
    // Draws the intelligence anew from the range.
    void setIntelligenceFactor(glm::vec2 range);
    glm::vec2 intelligenceRange() const { return m_settings.intelligenceRange; }
    bool targetReached() const { return m_targetReached; }
    void setTargetReachedDistance(float distance) { m_settings.targetReachedDistance = distance; }
    VRN::Node* targetNode() const;
    // The named target is the creature's own node (refused as a target).
    bool targetNodeIsOwn() const;
    float intelligence() const { return m_intelligence; }
    float moodAngle() const { return m_moodAngle; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    FlyToPosition* m_flyToPosition = nullptr;
    // A handle: the target may be destroyed while it is chased.
    VRN::PoolHandle m_targetNode = 0;
    bool m_hasTargetNode = false;
    float m_intelligence = 0.0f;
    bool m_targetReached = false;
    float m_moodAngle = 0.0f;
    float m_moodTimer = 0.0f;
};

} // namespace VarnelGames

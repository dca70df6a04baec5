#pragma once
// One lightning bolt. Idle until armed by initPosition: then it waits a
// random while, shows its faint preview streak ("loadLightning"), blinks it
// twice, strikes ("fireLightning"): the bolt sprite fades in and, when
// destructive, everything inside its trigger is stunned on every tick; and
// ends ("finishedLightning") free to be armed again. The bolt's node must be
// an unnamed root node, as the lightning area makes it.
#include "componentsystem/ComponentRegistration.h"
#include "core/Node.h"
#include "core/actions/ActionManager.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {
class Box2dBody;
class Box2dFixture;
class SpriteRenderer;
class Trigger;
} // namespace VRN

namespace VarnelGames {

class Lightning : public VRN::Component {
    VRN_COMPONENT(Lightning)
public:
    // The level settings; their defaults are written here only.
    struct Settings {
        float idleDuration = 3.0f;
        float loadDuration = 3.0f;
        float fireDuration = 0.2f;
        bool destructive = true;
    };
    struct Def : VRN::Component::Def, Settings {};

    // How far up the ray, from where it hits, the bolt's node sits.
    static constexpr float BackUpTheRay = 125.0f;
    // The steepest slant a bolt may take, in degrees from straight down.
    static constexpr float MaxAngle = 89.0f;

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;
    void update(VRN::UpdateStage stage);

    // Arms the bolt over the world box `area` (y up) at a random angle
    // between the two, in degrees from straight down, positive toward +x.
    // False, with nothing armed, for a box without height or a bolt that
    // is still busy.
    bool initPosition(const VRN::Node::Box& area, float minAngle, float maxAngle);
    void fireLightning(void* data);
    void setIdle(void* data);

    bool placed() const { return m_placed; }
    // Where the last armed strike hits and its angle in degrees.
    glm::vec2 hitPoint() const { return m_hitPoint; }
    float angle() const { return m_angle; }
    const VRN::ActionHandle& strikeSequence() const { return m_strike; }
    const Settings& settings() const { return m_settings; }

private:
    glm::vec2 castRay(const glm::vec2& start, const glm::vec2& end) const;

    Settings m_settings;
    VRN::SpriteRenderer* m_preview = nullptr;
    VRN::SpriteRenderer* m_sparkles = nullptr;
    bool m_placed = false;
    VRN::Box2dBody* m_body = nullptr;
    VRN::Box2dFixture* m_fixture = nullptr;
    VRN::Trigger* m_trigger = nullptr;
    VRN::Node* m_graphics = nullptr;
    VRN::ActionHandle m_strike;
    glm::vec2 m_hitPoint{0.0f};
    float m_angle = 0.0f;
    bool m_warnedAngle = false;
    bool m_warnedArea = false;
    // Kept between ticks: a steady fire phase allocates nothing.
    std::vector<VRN::Node*> m_inside;
    static constexpr std::size_t InsideAhead = 64;
};

} // namespace VarnelGames

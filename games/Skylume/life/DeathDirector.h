#pragma once
// Stages every loss of health of a player bird: its ring of hearts
// ("dyingOverlay_" + the bird's name) flashes red, game time slows and the
// default camera closes in on the bird; after a fixed length of real time
// the hit ends with "recover". The last point plays the longer death
// instead: the bird drops what it carries and falls, and it ends with "die".
#include "componentsystem/ComponentRegistration.h"
#include "core/actions/ActionManager.h"

#include <glm/vec2.hpp>

namespace VRN {
class Node;
class ProgressCircle;
class SpriteRenderer;
} // namespace VRN

namespace VarnelGames {

class Health;

class DeathDirector : public VRN::Component {
    VRN_COMPONENT(DeathDirector)
public:
    struct Settings {
        float flashDuration = 0.1f;
        glm::vec2 timeScaleFadeDuration{0.05f, 0.4f};
        float dyingTimeScale = 0.3f;
        float totalHitDuration = 1.0f;
        float totalDyingDuration = 4.0f;
    };
    struct Def : VRN::Component::Def, Settings {};

    void init(void* data, VRN::InitStage stage) override;
    void deInit() override;

    // Each does nothing while its own sequence runs.
    void triggerDamageSequence();
    void triggerDeathSequence();

    void onDamaged(void*);
    void onHealed(void*);
    void onEndDamageSequence(void*);
    void onEndDeathSequence(void*);

    bool hitRunning() const { return static_cast<bool>(m_damageSequence); }
    bool deathRunning() const { return static_cast<bool>(m_deathSequence); }
    VRN::Node* overlayNode() const { return m_overlayNode; }
    const Settings& settings() const { return m_settings; }

private:
    void findOverlay();
    void showNotches();
    // The flash, the slow-down, the zoom and the jump of the camera onto the
    // bird: the opening of both sequences.
    VRN::Actions::ActionBase* hitPart(VRN::Actions::ActionBase* extra);
    void endSequence(const char* event);

    Settings m_settings;
    Health* m_health = nullptr;
    VRN::ActionHandle m_damageSequence;
    VRN::ActionHandle m_deathSequence;
    VRN::Node* m_overlayNode = nullptr;
    VRN::ProgressCircle* m_overlayCircle = nullptr;
    VRN::SpriteRenderer* m_overlaySprite = nullptr;
};

} // namespace VarnelGames

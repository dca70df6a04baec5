#pragma once
// Makes a physical object sound when it hits something: the solved contact's
// normal impulse per unit of the own body's mass becomes a volume between 0
// and 1 for a sound event of the node (or a multiplexer), and after playing
// the component stays deaf for "minInterval" game seconds so that one impact
// does not sound as a burst. Its node's body needs "usePostSolveEvent".
#include "componentsystem/ComponentRegistration.h"
#include "core/EventManager.h"

#include <glm/vec2.hpp>

namespace VRN {

class SoundEvent;
struct ContactInfo;

class CollisionSound : public Component {
    VRN_COMPONENT(CollisionSound)
public:
    struct Settings {
        // None: the node's first sound event.
        const char* soundEventName = nullptr;
        // Impulse per unit mass heard at volume 0 and at volume 1.
        glm::vec2 impactRange{10.0f, 100.0f};
        float minVolume = 0.1f;
        float minInterval = 0.3f;
    };
    struct Def : Component::Def, Settings {};

    void init(void* data, InitStage stage) override;
    // Leaves the contact event and cancels the re-arm, so that neither
    // reaches a component that is gone.
    void deInit() override;
    // Connects to the node's solved-contact event while active.
    void setActive(bool active) override;
    void update(UpdateStage) {}

    void onPostSolveCollision(void* data);
    // Goes deaf for "minInterval", then plays the sound event at that scale.
    void playSound(float volume);
    // The volume the impact would play at; see impactRange.
    static float volumeOf(float impulsePerMass, glm::vec2 impactRange);

    const char* soundEventName() const { return m_settings.soundEventName; }
    void setSoundEventName(const char* name);
    SoundEvent* soundEvent() const;

    const Settings& settings() const { return m_settings; }

private:
    void setConnected(bool connected);
    void rearm() { setActive(true); }

    Settings m_settings;
    // Handles, not pointers: either component may leave the node first.
    PoolHandle m_soundEvent = 0;
    PoolHandle m_body = 0;
    PoolHandle m_rearmTask = 0;
    // The body's post-solve event by handle: it may be unregistered while
    // the level runs.
    EventHandle m_signal;
    bool m_connected = false;
};

} // namespace VRN

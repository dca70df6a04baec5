#pragma once
// The emitter: a fixed store of particle records whose first `count` entries
// are the live particles, the settings every new particle is drawn from, and
// the emission state. It ages, removes and emits in tick stage 8 and decides
// once per frame (stage 16) whether a camera sees it. Affectors move and
// colour the records afterwards; the particle renderers draw them.
#include "components/spatial/Spatial2d.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Path;

// One particle, plain data. `prev` and `next` link the keep-order list.
struct Particle {
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 velocity{0.0f, 0.0f};
    float angle = 0.0f; // degrees
    float angularVelocity = 0.0f;
    glm::vec2 scale{0.0f, 0.0f};
    float mass = 0.0f;
    float retention = 0.0f;
    float lifetime = 0.0f;
    float age = 0.0f;
    glm::vec4 color{0.0f};
    float frame = 0.0f;
    uint32_t prev = 0;
    uint32_t next = 0;
};

class ParticleSystem : public Spatial2d {
    VRN_COMPONENT(ParticleSystem)
public:
    static constexpr uint32_t None = 0xFFFFFFFFu;
    // At most about this many particles are alive at once in one system.
    static constexpr float MaxLive = 300.0f;

    enum Shape : int32_t { Line = 0, Point = 1, Circle = 2, CircleSquare = 3, Square = 4, CircleRim = 5, PathShape = 6 };

    struct Settings {
        bool enabled = true;
        float emissionRate = 30.0f;
        int32_t shape = Point;
        float angle = 0.0f;
        float angleRange = 0.0f;
        float speed = 1.0f;
        float speedRange = 0.0f;
        glm::vec2 scale{1.0f, 1.0f};
        float scaleRange = 1.0f;
        float mass = 1.0f;
        float massRange = 0.0f;
        float lifetime = 1.0f;
        float lifetimeRange = 0.0f;
        float duration = 0.0f;
        glm::vec4 color{1.0f, 1.0f, 1.0f, 0.7f};
        bool centrifugal = false;
        float angularVelocity = 0.0f;
        float angularVelocityRange = 0.0f;
        glm::vec2 force{0.0f, 0.0f};
        bool needsCamera = true;
        bool useNodeWorldPosition = true;
        const char* startEventName = nullptr;
        bool activeIsEnable = false;
        bool keepOrder = false;
        bool burst = false;
    };
    struct Def : Spatial2d::Def, Settings {};

    void init(void* data, InitStage stage) override;
    void deInit() override;
    // With "activeIsEnable" only emission is switched (activating resets);
    // otherwise the component itself, and an inactive system freezes.
    void setActive(bool active) override;

    // Stage 16: the view test; every other stage: the tick.
    void update(UpdateStage stage);

    // Kills every particle and restarts the clocks; re-arms the burst.
    void reset();
    // The start event's handler: reset, then switch emission on.
    void start(void* payload);

    const Settings& settings() const { return m_settings; }

    bool enabled() const { return m_settings.enabled; }
    void setEnabled(bool enabled) { m_settings.enabled = enabled; }
    float emissionRate() const { return m_settings.emissionRate; }
    // Caps the rate so that about 300 particles live at most and sizes the
    // quota from it.
    void setEmissionRate(float rate);
    const char* startEventName() const { return m_settings.startEventName; }
    // Connects start to the global event of that name and switches
    // emission off until it is sent.
    void setStartEventName(const char* name);
    // True while switched on and active, and the duration (or, without
    // one, the quota) allows more particles.
    bool isEmitting() const;

    uint32_t quota() const { return m_quota; }
    uint32_t particleCount() const { return m_particleCount; }
    uint32_t storeSize() const { return static_cast<uint32_t>(m_particles.size()); }
    Particle* particles() { return m_particles.data(); }
    const Particle* particles() const { return m_particles.data(); }
    uint32_t first() const { return m_first; }
    uint32_t last() const { return m_last; }
    bool inView() const { return m_inView; }
    float elapsed() const { return m_elapsed; }
    float accumulator() const { return m_accumulator; }
    const Path* path() const { return m_path; }

    // The local spawn position of the current shape (draws its numbers).
    glm::vec2 getInitialPosition();
    // How many particles to emit now; consumes the burst or the accumulator.
    uint32_t numberOfNewParticlesFromEmitter();

    // The base lifetime of the particles emitted next; the quota follows
    // only through setEmissionRate.
    void setLifetime(float lifetime) { m_settings.lifetime = lifetime; }
    // The colour and the direction (degrees) of the particles emitted next.
    void setColor(const glm::vec4& color) { m_settings.color = color; }
    void setAngle(float degrees) { m_settings.angle = degrees; }

private:
    void applyQuota(float rate);
    // The camera test of stage 16: the owner's box, or its position when
    // the box has no extent, in a view grown to 1.3 times its size.
    bool isSeen() const;
    void tick();
    void spawn();

    Settings m_settings;
    uint32_t m_quota = 0;
    uint32_t m_particleCount = 0;
    float m_elapsed = 0.0f;
    float m_accumulator = 0.0f;
    std::vector<Particle> m_particles;
    bool m_inView = false;
    bool m_burstPending = false;
    const char* m_connectedEvent = nullptr;
    uint32_t m_first = None;
    uint32_t m_last = None;
    Path* m_path = nullptr;
};

// After each load: full-size particle stores for the systems the running
// level makes (splashes spawned from templates), which then allocate none.
void reserveSpareParticleStores();

} // namespace VRN

/*
 * Emits, ages and removes the particles of one emitter at a fixed tick. The quota, from the
 * emission rate and the longest lifetime, sizes a flat store whose first count records are live. A
 * dead particle is replaced by the last live one, and with keepOrder a prev/next list of store
 * indices keeps emission order for the renderer. Stage 16 refreshes whether a camera sees the
 * emitter; stage 8 runs the tick, which emits only while enabled and seen. Full-size stores
 * circulate through a shared spare list, so systems created while a level runs can take one
 * instead of allocating.
 */
#include "components/particlesystems/ParticleSystem.h"

#include "components/geometry/Path.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/CameraView.h"
#include "core/EventManager.h"
#include "core/GameClock.h"
#include "core/Layer.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VRN {

// Stage 16 refreshes visibility; every other stage the system runs in, here stage 8, ticks.
VRN_REGISTER_COMPONENT(ParticleSystem, Spatial2d, UPDATE_8 | UPDATE_16)

void ParticleSystem::describe(ComponentRows<ParticleSystem>& rows)
{
    using P = ParticleSystem;
    // Live count and quota are visible but cannot be set.
    rows.objectTable()
        .readOnly<&P::particleCount>(PropertyType::u32, "count", "")
        .readOnly<&P::quota>(PropertyType::u32, "quota", "");
    rows.settings<&P::m_settings>().bind<&Settings::enabled>(PropertyType::boolType, "enabled");
    // Through the setter, so every new rate recomputes the quota and caps the rate.
    rows.bind<&Def::emissionRate, &P::emissionRate, &P::setEmissionRate>(PropertyType::f32, "emissionRate",
                                                                         "min=0 max=10000 step=10 atLeast=0");
    rows.settings<&P::m_settings>()
        .bind<&Settings::shape>(PropertyType::Shape, "shape")
        .bind<&Settings::angle>(PropertyType::f32, "angle", "min=0 max=360 step=1")
        .bind<&Settings::angleRange>(PropertyType::f32, "angleRange", "min=0 max=360 step=1 atLeast=0")
        .bind<&Settings::speed>(PropertyType::f32, "speed", "step=0.1")
        .bind<&Settings::speedRange>(PropertyType::f32, "speedRange", "step=0.1")
        .bind<&Settings::scale>(PropertyType::V2f, "scale", "min=0")
        .bind<&Settings::scaleRange>(PropertyType::f32, "scaleRange", "min=0 step=0.1 atLeast=0")
        .bind<&Settings::mass>(PropertyType::f32, "mass", "step=0.01")
        .bind<&Settings::massRange>(PropertyType::f32, "massRange", "step=0.01")
        .bind<&Settings::lifetime>(PropertyType::f32, "lifetime", "step=0.1 atLeast=0")
        .bind<&Settings::lifetimeRange>(PropertyType::f32, "lifetimeRange", "min=0 step=0.1")
        .bind<&Settings::duration>(PropertyType::f32, "duration")
        .bind<&Settings::color>(PropertyType::color4f, "color")
        .bind<&Settings::centrifugal>(PropertyType::boolType, "centrifugal")
        .bind<&Settings::angularVelocity>(PropertyType::f32, "angularVelocity")
        .bind<&Settings::angularVelocityRange>(PropertyType::f32, "angularVelocityRange")
        .bind<&Settings::force>(PropertyType::V2f, "force")
        .bind<&Settings::needsCamera>(PropertyType::boolType, "needsCamera")
        .bind<&Settings::useNodeWorldPosition>(PropertyType::boolType, "useNodeWorldPosition");
    // Through the setter, so naming an event connects the system and holds emission until the
    // event fires.
    rows.bind<&Def::startEventName, &P::startEventName, &P::setStartEventName>(PropertyType::symbol,
                                                                                "startEventName");
    rows.settings<&P::m_settings>()
        .bind<&Settings::activeIsEnable>(PropertyType::boolType, "activeIsEnable")
        .bind<&Settings::keepOrder>(PropertyType::boolType, "keepOrder")
        .bind<&Settings::burst>(PropertyType::boolType, "burst");
    // Exposed so the live particles can be dropped and a burst re-armed from outside.
    rows.objectTable().callback<&P::reset>("reset");
}


namespace {

// Every tick advances by this fixed step, whatever the frame took.
constexpr float ParticleTickSeconds = static_cast<float>(GameClock::TICK_DURATION);

// One call of the C library generator, 0 to 1 with both ends possible.
double drawUniform() { return static_cast<double>(std::rand()) / 2147483647.0; }

// x ± r: the ends in single precision, the blend in double.
float drawSpread(float x, float r)
{
    // x = 10 and r = 2 give a value from 8 to 12; a negative r swaps the ends and covers the same
    // span.
    const float lo = x - r;
    const float hi = x + r;
    const float span = hi - lo;
    return static_cast<float>(static_cast<double>(lo) + static_cast<double>(span) * drawUniform());
}

// Full-size stores for the systems a running level makes (a splash spawned
// from a template) instead of allocating theirs: reserved after each load
// and given back by the systems that go.
constexpr std::size_t SpareParticleStores = 16;
// The largest quota: about MaxLive, one more, and one for the rounding of
// the capped rate times the lifetime.
constexpr std::size_t FullParticleStore = static_cast<std::size_t>(ParticleSystem::MaxLive) + 2;

std::vector<std::vector<Particle>>& spareParticleStores()
{
    // One list for every system, made on first use.
    static std::vector<std::vector<Particle>> stores;
    return stores;
}

// Sizes the store, keeping its records; a store without the room moves into
// a spare that has it, when there is one.
void growParticleStore(std::vector<Particle>& store, std::size_t size)
{
    std::vector<std::vector<Particle>>& spares = spareParticleStores();
    // Only a store too small looks at the spares, scanning from the back for one with enough
    // capacity.
    if (store.capacity() < size)
        for (std::size_t i = spares.size(); i-- > 0;) {
            if (spares[i].capacity() < size)
                continue;
            // The spare receives a copy of the records and swaps buffers with the store. The old,
            // smaller buffer then sits at that spare's place, is swapped to the back, and is
            // dropped.
            spares[i].assign(store.begin(), store.end());
            store.swap(spares[i]);
            spares[i].swap(spares.back());
            spares.pop_back();
            break;
        }
    // Records already there are kept; new ones are default particles. Without a fitting spare this
    // allocates.
    store.resize(size, Particle{});
}

} // namespace

// Tops the shared list up to SpareParticleStores empty stores, each with room for the largest
// quota; stores already there are kept.
void reserveSpareParticleStores()
{
    std::vector<std::vector<Particle>>& spares = spareParticleStores();
    // Room for those given back, too: giving one back allocates nothing.
    spares.reserve(SpareParticleStores);
    // Adds only the missing stores, so repeated calls after several loads do not grow the list.
    while (spares.size() < SpareParticleStores) {
        spares.emplace_back();
        spares.back().reserve(FullParticleStore);
    }
}

// Allocation zeroes the rate and lifetimes and the list ends. Applying the def checks the settings
// and resets, which also arms a burst. Building the tree finds a Path on the node and sizes the
// store from the def's rate.
void ParticleSystem::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        m_settings.emissionRate = 0.0f;
        m_settings.lifetime = 0.0f;
        m_settings.lifetimeRange = 0.0f;
        m_inView = false;
        m_first = m_last = None;
        m_quota = 0;
        m_particleCount = 0;
        m_elapsed = m_accumulator = 0.0f;
        m_burstPending = false;
        m_settings.enabled = true;
        m_settings.startEventName = nullptr;
        m_connectedEvent = nullptr;
        m_path = nullptr;
        m_settings.activeIsEnable = false;
        break;
    case INIT_DEF_APPLIED:
        LevelValues::checkSettings(*this);
        reset();
        break;
    case INIT_TREE_BUILT:
        // Used only by the path shape; without one that shape emits at the origin.
        m_path = owner ? owner->getComponentThatImplements<Path>() : nullptr;
        applyQuota(m_settings.emissionRate);
        break;
    default:
        break;
    }
}

void ParticleSystem::deInit()
{
    // Drops the live particles before the slot can be reused.
    reset();
    // A pooled slot is reused by the next system: the event must not reach
    // it through this one's connection.
    if (m_connectedEvent && Singleton<EventManager>::exists())
        if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(m_connectedEvent))
            signal->disconnect(this);
    m_connectedEvent = nullptr;
    // A full-size store goes back to the spares while they have room.
    std::vector<std::vector<Particle>>& spares = spareParticleStores();
    // Returned only when the list has reserved room, so the push allocates nothing. A smaller
    // store is freed with the component.
    if (m_particles.capacity() >= FullParticleStore && spares.size() < spares.capacity()) {
        m_particles.clear();
        spares.push_back(std::move(m_particles));
        // A moved-from vector is in an unspecified state, so it is given a fresh empty one.
        m_particles = std::vector<Particle>();
    }
    Spatial2d::deInit();
}

void ParticleSystem::setActive(bool active)
{
    // With activeIsEnable, activation resets and enables emission, and deactivation only stops
    // emission: the node stays active and the live particles keep ageing.
    if (m_settings.activeIsEnable) {
        if (active)
            reset();
        m_settings.enabled = active;
        return;
    }
    Spatial2d::setActive(active);
}

void ParticleSystem::reset()
{
    // Only the count and list ends are cleared; the records stay in the store and are overwritten
    // by later spawns.
    m_particleCount = 0;
    m_elapsed = 0.0f;
    m_accumulator = 0.0f;
    m_first = m_last = None;
    m_burstPending = m_settings.burst;
}

// Runs when the start event fires: it drops the live particles and enables emission. The event's
// argument is ignored.
void ParticleSystem::start(void*)
{
    reset();
    m_settings.enabled = true;
}

void ParticleSystem::setEmissionRate(float rate) { applyQuota(rate); }

// Rate 50 with lifetime 2 and lifetimeRange 0.5 gives a longest life of 2.5, 125 particles alive
// at most, and a quota of 126. A rate whose product exceeds MaxLive is lowered to MaxLive divided
// by the longest life.
void ParticleSystem::applyQuota(float rate)
{
    const float longest = m_settings.lifetime + m_settings.lifetimeRange;
    // A non-finite rate or lifetime is logged and the rate becomes 0. The product guard below
    // keeps 0 times infinity from turning into NaN.
    if (!std::isfinite(rate) || !std::isfinite(longest)) {
        VRN_COMPONENT_LOG(Warning, "emission rate %g with lifetime %g is not finite; the rate is 0",
                          static_cast<double>(rate), static_cast<double>(longest));
        rate = 0.0f;
    }
    if (rate * longest > MaxLive)
        rate = MaxLive / longest;
    m_settings.emissionRate = rate;
    // A negative product has no particles to hold: the quota is then 1.
    const float product = std::isfinite(longest) ? rate * longest : 0.0f;
    // Negative products clamp to 0, so the quota is at least 1.
    const auto q = static_cast<uint32_t>(std::max(0.0f, std::ceil(product))) + 1u;
    // Only a rising quota with a positive rate and lifetime grows the store and drops the live
    // particles. A falling quota keeps them, and emission waits until enough have died.
    if (q > m_quota && rate > 0.0f && longest > 0.0f) {
        if (m_particles.size() < q)
            growParticleStore(m_particles, q);
        reset();
    }
    m_quota = q;
    // A quota that did not grow the store (no positive rate or lifetime)
    // still gets its records before any is written; the live ones stay.
    if (m_particles.size() < m_quota)
        growParticleStore(m_particles, m_quota);
}

// A null name stores null and leaves the connection and emission alone.
void ParticleSystem::setStartEventName(const char* name)
{
    m_settings.startEventName = name;
    if (!name)
        return;
    if (EventSignal* signal = Singleton<EventManager>::instance()->getEvent(name)) {
        signal->connectMethod<ParticleSystem, &ParticleSystem::start>(this);
        // Stored so deInit can disconnect from this event.
        m_connectedEvent = Symbolize(name);
    }
    // Any non-null name disables emission, even one that finds no event; then only start or
    // another enable turns it on.
    m_settings.enabled = false;
}

bool ParticleSystem::isEmitting() const
{
    // A duration limits emission by elapsed time; without one, emission goes on while live
    // particles are below the quota.
    if (!m_settings.enabled || !active())
        return false;
    if (m_settings.duration > 0.0f)
        return m_elapsed < m_settings.duration;
    return m_particleCount < m_quota;
}

void ParticleSystem::update(UpdateStage stage)
{
    if (stage == UPDATE_16) {
        // Without needsCamera the system always counts as seen.
        m_inView = !m_settings.needsCamera || (owner && isSeen());
        return;
    }
    tick();
}

bool ParticleSystem::isSeen() const
{
    constexpr float scale = 1.3f;
    // Each camera view is grown by 30% in all: a view 100 wide accepts points up to 15 beyond each
    // side.
    if (owner->boundingBox().hasExtent())
        return owner->isInAnyCamera(scale, true);
    // A node without extent (an emitter of size 0 alone on it) keeps the box
    // (0, 0, 0, 0) wherever it stands: its position, with its layer's
    // parallax, stands in for the box.
    const glm::vec2 at = owner->worldPosition();
    // With parallax f the point moves toward the camera: f = 0.5, position (100, 0) and camera at
    // (0, 0) test the point (50, 0).
    const float f = Layer::parallaxFactor(owner->layer());
    for (const CameraView* camera : activeCameraViews()) {
        const glm::vec2 p = f == 0.0f ? at : at * (1.0f - f) + camera->position() * f;
        const AxisAlignedBox2<float>& view = camera->boundingBox();
        const float growX = (scale - 1.0f) * view.width() * 0.5f;
        const float growY = (scale - 1.0f) * view.height() * 0.5f;
        if (p.x >= view.x0 - growX && p.x <= view.x1 + growX && p.y >= view.y0 - growY && p.y <= view.y1 + growY)
            return true;
    }
    return false;
}

void ParticleSystem::tick()
{
    // Ageing and emission use the fixed tick, so they do not depend on the frame rate.
    const float dt = ParticleTickSeconds;
    Particle* store = m_particles.data();
    for (uint32_t i = 0; i < m_particleCount; ++i) {
        Particle& p = store[i];
        p.age += dt;
        if (p.age < p.lifetime)
            continue;
        // Unlinks the dead particle from its neighbours and from the list ends before its slot is
        // reused.
        if (m_settings.keepOrder) {
            if (p.prev != None)
                store[p.prev].next = p.next;
            if (p.next != None)
                store[p.next].prev = p.prev;
            if (m_first == i)
                m_first = p.next;
            if (m_last == i)
                m_last = p.prev;
        }
        --m_particleCount;
        // The last live particle dying needs no move.
        if (i == m_particleCount)
            continue;
        // The last live particle moves into the freed slot. The list ends and its neighbours'
        // links that named its old index are pointed at i.
        p = store[m_particleCount];
        if (m_settings.keepOrder) {
            if (m_first == m_particleCount)
                m_first = i;
            if (m_last == m_particleCount)
                m_last = i;
            if (p.prev != None)
                store[p.prev].next = i;
            if (p.next != None)
                store[p.next].prev = i;
        }
    }

    // Unseen or disabled systems still age and remove particles; only emission, elapsed time and
    // the accumulator stop.
    if (!m_settings.enabled || !m_inView)
        return;
    m_accumulator += dt;
    m_elapsed += dt;
    // After the duration, particles still age but no new ones are emitted.
    if (m_settings.duration > 0.0f && m_elapsed >= m_settings.duration)
        return;
    if (m_settings.emissionRate <= 0.0f)
        return;
    for (uint32_t n = numberOfNewParticlesFromEmitter(); n > 0; --n)
        spawn();
}

uint32_t ParticleSystem::numberOfNewParticlesFromEmitter()
{
    // A quota lowered below the live count pauses emission until enough
    // particles have died; the store is never written past its end.
    const uint32_t room = std::min(m_quota, storeSize());
    // A quota of 126 with 100 alive leaves room for 26.
    const uint32_t free = m_particleCount < room ? room - m_particleCount : 0u;
    // A burst fires once after each reset with half the free room: 63 of an empty 126. The
    // accumulator is left untouched.
    if (m_burstPending) {
        m_burstPending = false;
        return free / 2;
    }
    uint32_t n = 0;
    // Each particle costs 1/rate from the accumulator, which may end below zero by less than one
    // cost. At rate 50, an accumulator of 0.01 emits one particle and drops to −0.01.
    while (m_accumulator >= 0.0f && n < free) {
        m_accumulator -= 1.0f / m_settings.emissionRate;
        ++n;
    }
    return n;
}

glm::vec2 ParticleSystem::getInitialPosition()
{
    // Positions are relative to the emitter, on its size.
    const float w = m_size.x;
    const float h = m_size.y;
    constexpr float TwoPi = 6.2831855f;
    switch (m_settings.shape) {
    case Line:
        // Spread along the width on the x axis, with y at 0.
        return {static_cast<float>(-w / 2.0f + w * drawUniform()), 0.0f};
    case Point:
        return {0.0f, 0.0f};
    case Circle: {
        // Separate radius draws per axis place the point inside an ellipse of half the size.
        const auto a = static_cast<float>(TwoPi * drawUniform());
        const auto rx = static_cast<float>(w / 2.0f * drawUniform());
        const auto ry = static_cast<float>(h / 2.0f * drawUniform());
        return {rx * std::cos(a), ry * std::sin(a)};
    }
    case CircleSquare: {
        const auto a = static_cast<float>(TwoPi * drawUniform());
        const double u = drawUniform();
        // Squaring the radius draw pulls points toward the centre.
        const auto k = static_cast<float>(u * u);
        return {k * w / 2.0f * std::cos(a), k * h / 2.0f * std::sin(a)};
    }
    case Square: {
        const auto x = static_cast<float>(w * drawUniform() - w / 2.0f);
        const auto y = static_cast<float>(h * drawUniform() - h / 2.0f);
        return {x, y};
    }
    case CircleRim: {
        // The rim uses half the width for both axes, so the height plays no part.
        const auto theta = static_cast<float>(360.0 * drawUniform()) * 0.017453292f;
        return {w / 2.0f * std::cos(theta), w / 2.0f * std::sin(theta)};
    }
    case PathShape: {
        if (!m_path || m_path->pointCount() == 0)
            return {0.0f, 0.0f};
        const std::vector<glm::vec2>& points = m_path->points();
        const auto n = static_cast<uint32_t>(points.size());
        // Picks a segment start: five points give 0 to 3, and 4 only on a draw of exactly 1.
        const auto k = static_cast<uint32_t>(static_cast<double>(n - 1) * drawUniform());
        // A segment end past the last point (one point, or a draw of 1)
        // is the last point.
        const glm::vec2 a = points[std::min(k, n - 1)];
        const glm::vec2 b = points[std::min(k + 1, n - 1)];
        const auto t = static_cast<float>(drawUniform());
        // A uniform point along the chosen segment.
        return a + (b - a) * t;
    }
    default:
        return {0.0f, 0.0f};
    }
}

void ParticleSystem::spawn()
{
    const uint32_t index = m_particleCount;
    // A spawn with no record left is dropped, and the count does not change.
    if (index >= m_particles.size())
        return;
    ++m_particleCount;
    Particle& p = m_particles[index];
    // Appends the newborn particle at the tail of the emission-order list.
    if (m_settings.keepOrder) {
        if (m_last != None)
            m_particles[m_last].next = index;
        p.prev = m_last;
        p.next = None;
        m_last = index;
        if (m_first == None)
            m_first = index;
    }
    const glm::vec2 at = getInitialPosition();
    p.position = at;
    // The node's world position is added once at birth, so later node moves do not carry these
    // particles.
    if (m_settings.useNodeWorldPosition && owner)
        p.position += owner->worldPosition();
    // Centrifugal particles leave along the unit direction out from the centre. One born exactly
    // at the centre falls back to the angle draw.
    if (m_settings.centrifugal && (at.x != 0.0f || at.y != 0.0f)) {
        const glm::vec2 d = at / std::sqrt(at.x * at.x + at.y * at.y);
        p.velocity = d;
        // The angle comes out as the direction's angle with its sign flipped: direction (0, 1)
        // gives −90, and (0, −1) gives 90.
        const float a = std::acos(std::clamp(d.x, -1.0f, 1.0f)) * 57.295776f;
        const float r = a * 0.017453292f;
        const float rx = d.x * std::cos(r) - d.y * std::sin(r);
        const float ry = d.x * std::sin(r) + d.y * std::cos(r);
        p.angle = (std::fabs(rx - 1.0f) <= 0.01f && std::fabs(ry) <= 0.01f) ? a : -a;
    } else {
        // Angle spread in degrees; the unit velocity points along it.
        const float theta = drawSpread(m_settings.angle, m_settings.angleRange);
        p.angle = theta;
        const float r = theta * 0.017453292f;
        p.velocity = glm::vec2(std::cos(r), std::sin(r));
    }
    // A negative speed draw reverses the flight.
    p.velocity *= drawSpread(m_settings.speed, m_settings.speedRange);
    // A negative lifetime draw is clamped to 0, and such a particle is removed on the next tick.
    p.lifetime = std::max(0.0f, drawSpread(m_settings.lifetime, m_settings.lifetimeRange));
    p.age = 0.0f;
    p.color = m_settings.color;
    p.retention = 1.0f;
    // At least 0.1, so the affectors' divisions by mass stay finite.
    p.mass = std::max(0.1f, drawSpread(m_settings.mass, m_settings.massRange));
    p.angularVelocity = drawSpread(m_settings.angularVelocity, m_settings.angularVelocityRange);
    p.frame = 0.0f;
    const float lo = 1.0f;
    const float span = m_settings.scaleRange - 1.0f;
    // One factor between 1 and scaleRange scales both axes: scaleRange 2 gives 1 to 2, scaleRange
    // 0 gives 0 to 1, and scaleRange 1 gives exactly 1.
    const auto f = static_cast<float>(static_cast<double>(lo) + static_cast<double>(span) * drawUniform());
    p.scale = glm::vec2(m_settings.scale.x * f, m_settings.scale.y * f);
}

} // namespace VRN

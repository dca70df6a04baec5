/*
 * Drives a wind follower through a repeating life. Each simulation tick (UPDATE_2) reads the wind
 * at the node, ages the follower and moves it, either by pushing its body or by moving the node
 * along its own velocity. Each frame (UPDATE_128) turns age and wind strength into an alpha for
 * every collected particle system and sprite, and carries out a jump once tick has marked one
 * pending. A jump runs findPosition, which samples boxes built from the named node or the spawn
 * camera, then redraws the life length, speed and acceleration and places the follower there. The
 * grid, the body and the visuals are kept as pool handles and checked on each use, so freed ones
 * are skipped.
 */
#include "wind/ForceGridWindMovement.h"

#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/ForceGrid.h"
#include "components/particlesystems/ParticleSystem.h"
#include "components/rendering/SpriteRenderer.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"
#include "platform/Logger.h"
#include "ui/Primitives.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>
#include <glm/mat3x2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

// Two stages: update sends UPDATE_2 to tick and UPDATE_128 to frame, with the same wind sample for
// both.
VRN_REGISTER_COMPONENT(ForceGridWindMovement, Component, UPDATE_2 | UPDATE_128)

namespace {

// One game clock tick as a float. Age and the bodiless movement advance by exactly this per tick,
// whatever the frame rate.
constexpr float Tick = static_cast<float>(GameClock::TICK_DURATION);
// Lengths at or below this count as having no direction: place keeps the body's angle, and
// findPosition falls back to +x for the player's heading.
constexpr float ZeroTolerance = 0.000001f;

// x + (y - x) * rand() / 2147483647, in double, narrowed.
float drawBetween(float from, float to)
{
    // rand() is scaled to a fraction r, and the result is from + (to - from) * r, worked in double
    // and narrowed once. For example, from 3, to 8 and r 0.5 give 5.5.
    const double r = static_cast<double>(std::rand()) / 2147483647.0;
    return static_cast<float>(from + (static_cast<double>(to) - from) * r);
}

float unitDraw()
{
    return static_cast<float>(static_cast<double>(std::rand()) / 2147483647.0);
}

glm::vec2 sampleIn(const ForceGridWindMovement::Box& box)
{
    // Two separate draws make x and y independent. For example, box (0,0)-(10,4) with r1 0.5 and
    // r2 0.25 gives (5,1).
    const float r1 = unitDraw();
    const float r2 = unitDraw();
    return {box.x0 + (box.x1 - box.x0) * r1, box.y0 + (box.y1 - box.y0) * r2};
}

float lengthOf(const glm::vec2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool finiteVector(const glm::vec2& v)
{
    // Forces, pushes and velocities that fail this are zeroed or dropped before they reach the
    // body or the node's position.
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

const char* ForceGridWindMovement::defaultCamera()
{
    // Settings' default for spawnInCamera calls this when the struct is built, so it interns
    // "camera1" itself if the shared symbol is not set yet.
    return ::Symbols::camera1 ? ::Symbols::camera1 : FixedSymbolize("camera1");
}

template <class T>
bool ForceGridWindMovement::Visual<T>::alive() const
{
    // A pointer stays usable only while its pool slot holds the same handle and is not FREE. A
    // reused slot carries another handle, so a stale entry is skipped.
    return component && component->handle == handle && component->state != FREE;
}

void ForceGridWindMovement::describe(ComponentRows<ForceGridWindMovement>& rows)
{
    // The wind band and the two names go through their setters, which look
    // up what the names name.
    using W = ForceGridWindMovement;
    rows.settings<&W::m_settings>()
        .bind<&Settings::jumpTime>(PropertyType::f32, "jumpTime", "atLeast=0")
        .bind<&Settings::jumpTimeRange>(PropertyType::f32, "jumpTimeRange", "atLeast=0")
        .bind<&Settings::fadeInDuration>(PropertyType::f32, "fadeInDuration", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::fadeOutDuration>(PropertyType::f32, "fadeOutDuration", "step=0.1 min=0 atLeast=0")
        .bind<&Settings::speed>(PropertyType::f32, "speed")
        .bind<&Settings::speedRange>(PropertyType::f32, "speedRange")
        .bind<&Settings::accelerationFactor>(PropertyType::f32, "accelerationFactor")
        .bind<&Settings::accelerationFactorRange>(PropertyType::f32, "accelerationFactorRange");
    // requiredForce, spawnInsideNodeName and spawnInCamera are bound with a getter and a setter,
    // so a level value goes through the setter.
    rows.bind<&Def::requiredForce, &W::requiredForce, &W::setRequiredForce>(PropertyType::V2f, "requiredForce");
    rows.settings<&W::m_settings>().bind<&Settings::dontJumpInCamera>(PropertyType::boolType, "dontJumpInCamera");
    rows.bind<&Def::spawnInsideNodeName, &W::spawnInsideNodeName, &W::setSpawnInsideNodeName>(
        PropertyType::objectName, "spawnInsideNodeName");
    // frame divides by the spread of forceLimits and guards only against equal limits.
    rows.settings<&W::m_settings>()
        .bind<&Settings::forceType>(PropertyType::ForceType, "forceType")
        .bind<&Settings::forceLimits>(PropertyType::V2f, "forceLimits", "ordered=1")
        .bind<&Settings::onlySpawnOutside>(PropertyType::boolType, "onlySpawnOutside")
        .bind<&Settings::spawnBoxBuffer>(PropertyType::V2f, "spawnBoxBuffer")
        .bind<&Settings::innerBufferRange>(PropertyType::V2f, "innerBufferRange", "ordered=1")
        .bind<&Settings::outerBuffer>(PropertyType::f32, "outerBuffer", "step=1 min=-1000 max=1000")
        .bind<&Settings::sideBuffer>(PropertyType::f32, "sideBuffer", "step=1 min=0 max=1000")
        .bind<&Settings::mapForceToAlpha>(PropertyType::boolType, "mapForceToAlpha")
        .bind<&Settings::forceIndependentSpeed>(PropertyType::boolType, "forceIndependentSpeed");
    rows.bind<&Def::spawnInCamera, &W::spawnInCamera, &W::setSpawnInCamera>(PropertyType::symbol, "spawnInCamera");
    rows.settings<&W::m_settings>().bind<&Settings::debugDraw>(PropertyType::boolType, "debugDraw");
}

void ForceGridWindMovement::init(void*, InitStage stage)
{
    // The frame's deactivation at load is left out: a follower on an
    // inactive node starts as it is.
    initStage = stage;
    if (stage == INIT_ALLOCATED) {
        // Interval and age both start at zero, so any tick that advances age marks a jump, and a
        // new follower is placed by its first frames rather than where it was loaded.
        m_jumpInterval = m_age = m_fadeOutStart = 0.0f;
        m_drawnSpeed = m_drawnAcceleration = 0.0f;
        m_fadeAlpha = m_forceAlpha = 0.0f;
        m_fadingOut = m_jumpPending = m_deactivationPending = false;
        m_velocity = {0.0f, 0.0f};
        m_jumpCount = 0;
        m_grid = m_body = 0;
        m_systems.clear();
        m_sprites.clear();
        m_baseAlphas.clear();
        m_referenceBox = m_spawnBox = m_hitBand = Box(0.0f, 0.0f, 1.0f, 1.0f);
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED) {
        // The grid is found by the fixed node name "forceGrid". Without that node and its
        // ForceGrid, m_grid stays 0 and update returns at once.
        m_grid = 0;
        if (Node* node = Singleton<NodeManager>::instance()->getNamedNode("forceGrid"))
            if (ForceGrid* grid = node->getComponent<ForceGrid>())
                m_grid = grid->handle;
        // The body is optional. With one, tick pushes it and place moves it. Without one, the node
        // itself is moved.
        Box2dBody* own = owner ? owner->getComponent<Box2dBody>() : nullptr;
        m_body = own ? own->handle : 0;
        // The setter runs again now that the level's nodes exist. checkSpawnInside then clears a
        // name that resolves to nothing or to the follower's own node.
        if (m_settings.spawnInsideNodeName)
            setSpawnInsideNodeName(m_settings.spawnInsideNodeName);
        checkSpawnInside();
        // Filled once here: the frames after load allocate nothing.
        m_systems.clear();
        m_sprites.clear();
        m_baseAlphas.clear();
        if (owner)
            collectVisuals(owner);
        // Base alphas are pushed in m_sprites order, so frame reads m_sprites[i] and
        // m_baseAlphas[i] together. Each sprite's loaded alpha is the most that frame lets it
        // show.
        m_baseAlphas.reserve(m_sprites.size());
        for (const Visual<SpriteRenderer>& sprite : m_sprites)
            m_baseAlphas.push_back(sprite.component->blendColor().a);
    }
}

void ForceGridWindMovement::collectVisuals(Node* node)
{
    // Walks the node and every descendant. found is cleared between the two queries so sprite
    // results are not mixed with particle systems.
    std::vector<Component*> found;
    node->getComponentsThatImplement(&found, ParticleSystem::_info.id);
    for (Component* c : found)
        m_systems.push_back({static_cast<ParticleSystem*>(c), c->handle});
    found.clear();
    node->getComponentsThatImplement(&found, SpriteRenderer::_info.id);
    for (Component* c : found)
        m_sprites.push_back({static_cast<SpriteRenderer*>(c), c->handle});
    for (Node* child : node->children())
        if (child)
            collectVisuals(child);
}

void ForceGridWindMovement::deInit()
{
    // Handles and visuals are dropped so nothing of this follower is reached after teardown. The
    // settings stay as they are.
    m_grid = m_body = m_spawnInside = 0;
    m_camera = nullptr;
    m_systems.clear();
    m_sprites.clear();
    m_baseAlphas.clear();
    Component::deInit();
}

ForceGrid* ForceGridWindMovement::grid() const
{
    ForceGrid* grid = m_grid ? ForceGrid::getComponent(m_grid) : nullptr;
    return grid && grid->state != FREE ? grid : nullptr;
}

Box2dBody* ForceGridWindMovement::body() const
{
    Box2dBody* b = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    // A body also counts as missing until it has a b2Body, and then tick and place move the node
    // instead.
    return b && b->state != FREE && b->body() ? b : nullptr;
}

void ForceGridWindMovement::checkSpawnInside()
{
    // An unset or empty name means no inside box, and that case is not logged.
    if (!m_settings.spawnInsideNodeName || !*m_settings.spawnInsideNodeName)
        return;
    // A name that resolved to another node is kept. Only an unresolved name or the follower's own
    // node falls through to be cleared.
    const bool own = m_spawnInside && owner && m_spawnInside == owner->handle;
    if (m_spawnInside && !own)
        return;
    // A follower moves its own node: its own box is no place to land in.
    m_spawnInside = 0;
    // Followers of one template come and go by the dozen: one line per name.
    static LogOnce reported;
    if (reported.first(m_settings.spawnInsideNodeName))
        VRN_COMPONENT_LOG(Warning, "\"spawnInsideNodeName\" \"%s\" %s; the follower lands round %s",
                          m_settings.spawnInsideNodeName, own ? "is its own node" : "names no node",
                          m_settings.spawnInCamera && *m_settings.spawnInCamera ? "its camera" : "nothing and stays");
}

Node* ForceGridWindMovement::spawnInsideNode() const
{
    return m_spawnInside ? Node::getNode(m_spawnInside) : nullptr;
}

void ForceGridWindMovement::setSpawnInsideNodeName(const char* name)
{
    m_settings.spawnInsideNodeName = name;
    // The name is looked up when this runs. An unresolved name leaves m_spawnInside at 0.
    Node* node = name && *name ? Singleton<NodeManager>::instance()->getNode(name) : nullptr;
    m_spawnInside = node ? node->handle : 0;
}

void ForceGridWindMovement::setSpawnInCamera(const char* name)
{
    m_settings.spawnInCamera = name;
    // An empty name leaves m_camera null. inView is then false, and findPosition has no reference
    // box unless a node is named.
    m_camera = name && *name ? Singleton<RenderManager>::instance()->getCamera(name) : nullptr;
}

bool ForceGridWindMovement::inView() const
{
    return m_camera && owner && owner->isInCamera(m_camera, true);
}

void ForceGridWindMovement::evacuate()
{
    // The fade-out carries on from the current alpha. For example, fadeOutStart 4.8,
    // fadeOutDuration 0.2 and alpha 0.5 put age at 4.9, so frame computes 1 - 0.1/0.2 = 0.5 and
    // keeps going down from there.
    m_age = m_fadeOutStart + m_settings.fadeOutDuration * (1.0f - std::clamp(m_fadeAlpha, 0.0f, 1.0f));
    m_fadingOut = true;
}

void ForceGridWindMovement::setActive(bool active)
{
    // The first false only starts the fade and returns. jump calls setActive(false) again after
    // landing, and that second call reaches the real deactivation of each live visual and of the
    // component.
    if (!active && !m_deactivationPending) {
        m_deactivationPending = true;
        evacuate();
        return;
    }
    m_deactivationPending = false;
    for (const Visual<ParticleSystem>& system : m_systems)
        if (system.alive())
            system.component->setActive(active);
    for (const Visual<SpriteRenderer>& sprite : m_sprites)
        if (sprite.alive())
            sprite.component->setActive(active);
    Component::setActive(active);
}

void ForceGridWindMovement::update(UpdateStage stage)
{
    // Without a grid or an owner, neither stage runs. Wind that is not finite is treated as calm.
    ForceGrid* wind = grid();
    if (!wind || !owner)
        return;
    glm::vec2 force = wind->getForceAt(owner->position(), m_settings.forceType);
    if (!finiteVector(force))
        force = {0.0f, 0.0f};
    const float strength = lengthOf(force);
    if (stage == UPDATE_2)
        tick(force, strength);
    else if (stage == UPDATE_128)
        frame(force, strength);
}

void ForceGridWindMovement::tick(const glm::vec2& force, float strength)
{
    // While a jump is pending, age is frozen until frame has placed the follower.
    if (m_jumpPending)
        return;
    // Wind outside the band starts the fade once. Otherwise, with dontJumpInCamera set and the
    // follower in view, age is capped at fadeInDuration. That holds the fade-in alpha at 1 and
    // keeps age below the interval, so no jump happens while the follower is seen.
    if (!m_fadingOut && (strength < m_settings.requiredForce.x || strength > m_settings.requiredForce.y))
        evacuate();
    else if (m_settings.dontJumpInCamera && !m_fadingOut && inView())
        m_age = std::min(m_settings.fadeInDuration, m_age + Tick);
    else
        m_age += Tick;
    // Passing the interval only marks the jump. This tick moves nothing, and frame performs the
    // jump.
    if (m_age > m_jumpInterval) {
        m_jumpPending = true;
        return;
    }
    if (Box2dBody* b = body()) {
        glm::vec2 f = force;
        // forceIndependentSpeed keeps only the direction. For example, force (3,4) with strength 5
        // and speed 50 gives a push of (30,40). Without the flag the push is (150,200).
        if (m_settings.forceIndependentSpeed && strength > 0.0f)
            f = force / strength;
        const glm::vec2 push = f * m_drawnSpeed;
        if (finiteVector(push))
            b->applyForceAtCenter(push, true);
    } else {
        // Velocity gains force times the drawn acceleration on every tick, with no Tick factor,
        // and is then limited to the drawn speed. With the flag it is set to exactly that speed.
        // For example, force (0,2) with factor 1000 adds 2000, which the 50 limit cuts back.
        m_velocity += force * m_drawnAcceleration;
        const float speed = lengthOf(m_velocity);
        if (m_settings.forceIndependentSpeed) {
            if (speed > 0.0f)
                m_velocity = m_velocity / speed * m_drawnSpeed;
        } else if (speed > m_drawnSpeed) {
            m_velocity = m_velocity / speed * m_drawnSpeed;
        }
        if (!finiteVector(m_velocity))
            m_velocity = {0.0f, 0.0f};
        // Position advances by velocity times Tick, so speed is in world units per second of clock
        // time.
        owner->setPosition(owner->position() + m_velocity * Tick);
        owner->setBoundingBoxDirty(true, true);
    }
    if (m_settings.debugDraw)
        debugDraw();
}

void ForceGridWindMovement::frame(const glm::vec2& force, float strength)
{
    if (!m_systems.empty() || !m_sprites.empty()) {
        if (m_settings.mapForceToAlpha) {
            const float lo = m_settings.forceLimits.x;
            const float hi = m_settings.forceLimits.y;
            // Strength is mapped onto 0..1 between forceLimits, and the target 0.2 + 0.8s is
            // approached by 5% per frame. For example, limits (0,13) and strength 6.5 give s 0.5
            // and target 0.6, so 0.5 moves to 0.505.
            const float s = lo == hi ? 1.0f : std::clamp((strength - lo) / (hi - lo), 0.0f, 1.0f);
            m_forceAlpha = 0.95f * m_forceAlpha + 0.05f * (0.2f + 0.8f * s);
        }
        const float fadeIn = m_settings.fadeInDuration;
        const float fadeOut = m_settings.fadeOutDuration;
        // Before fadeOutStart the alpha ramps as age/fadeIn, so fadeIn 0.2 and age 0.05 give 0.25.
        // After it, the alpha falls linearly, and a zero fadeOutDuration drops it to 0 at once.
        // The stored value may go below 0 and is clamped only where it is used.
        if (m_age < m_fadeOutStart)
            m_fadeAlpha = fadeIn > 0.0f && m_age <= fadeIn ? m_age / fadeIn : 1.0f;
        else
            m_fadeAlpha = fadeOut > 0.0f ? 1.0f - (m_age - m_fadeOutStart) / fadeOut : 0.0f;
        float alpha = m_settings.mapForceToAlpha ? std::min(m_fadeAlpha, m_forceAlpha) : m_fadeAlpha;
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        for (const Visual<ParticleSystem>& system : m_systems) {
            if (!system.alive())
                continue;
            ParticleSystem* ps = system.component;
            // Each frame, every live particle gets the system's configured alpha times the
            // follower's alpha.
            const float a = ps->settings().color.a * alpha;
            Particle* particles = ps->particles();
            for (uint32_t i = 0; i < ps->particleCount(); ++i)
                particles[i].color.a = a;
        }
        for (std::size_t i = 0; i < m_sprites.size(); ++i) {
            if (!m_sprites[i].alive())
                continue;
            SpriteRenderer* sprite = m_sprites[i].component;
            glm::vec4 colour = sprite->blendColor();
            // The alpha starts from the stored base, not the current colour, so repeated frames do
            // not compound.
            colour.a = m_baseAlphas[i] * alpha;
            sprite->setBlendColor(colour);
        }
    }
    if (!m_jumpPending)
        return;
    jump();
    if (m_settings.debugDraw)
        debugDraw();
}

void ForceGridWindMovement::jump()
{
    // A failed search keeps the jump pending, resets each live particle system and disables it.
    // The search is retried every frame while tick stays frozen.
    glm::vec2 p{0.0f, 0.0f};
    const bool found = findPosition(p);
    m_jumpPending = !found;
    for (const Visual<ParticleSystem>& system : m_systems) {
        if (!system.alive())
            continue;
        system.component->reset();
        system.component->setEnabled(found);
    }
    if (!found)
        return;
    // The life is redrawn in [jumpTime, jumpTime + jumpTimeRange]. The fade-out then starts at
    // interval minus fadeOutDuration, floored at 0. For example, interval 4 with fade 0.2 starts
    // the fade at 3.8.
    m_jumpInterval = drawBetween(m_settings.jumpTime, m_settings.jumpTime + m_settings.jumpTimeRange);
    m_age = 0.0f;
    m_fadeOutStart = std::max(m_jumpInterval - m_settings.fadeOutDuration, 0.0f);
    m_drawnAcceleration = drawBetween(m_settings.accelerationFactor,
                                      m_settings.accelerationFactor + m_settings.accelerationFactorRange);
    m_drawnSpeed = drawBetween(m_settings.speed, m_settings.speed + m_settings.speedRange);
    place(p);
    m_fadingOut = false;
    m_fadeAlpha = 0.0f;
    // forceAlpha restarts at 0.5 and is moved toward the wind's target by frame's smoothing.
    m_forceAlpha = 0.5f;
    ++m_jumpCount;
    m_lastJump = p;
    // A deactivation requested during the fade completes only now that the follower has landed.
    if (m_deactivationPending)
        setActive(false);
}

void ForceGridWindMovement::place(const glm::vec2& p)
{
    Box2dBody* b = body();
    if (!b) {
        m_velocity = {0.0f, 0.0f};
        owner->setPosition(p);
        owner->setBoundingBoxDirty(true, true);
        return;
    }
    b2Body* physics = b->body();
    // Both velocities are zeroed before the move, so no momentum carries over to the new place.
    physics->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    physics->SetAngularVelocity(0.0f);
    const Box2dBody::Asking asking(b, this);
    b->setPosition(p);
    // The body's +y axis along the static wind there.
    ForceGrid::GridPoint* point = nullptr;
    ForceGrid* wind = grid();
    if (!wind || !wind->getGridPoint(p, &point) || !point)
        return;
    const float length = point->staticForceLength;
    if (!(length > ZeroTolerance) || !std::isfinite(length))
        return;
    const glm::vec2 w = point->staticForce / length;
    if (!finiteVector(w))
        return;
    // Rounding can put the normalised component just beyond 1.
    float a = std::acos(std::clamp(w.y, -1.0f, 1.0f));
    if (!(std::fabs(w.x + std::sin(a)) < 0.01f && std::fabs(w.y - std::cos(a)) < 0.01f))
        a = -a;
    b->setAngle(a);
}

bool ForceGridWindMovement::searchInBox(const Box& box, const glm::vec2& centre, glm::vec2& position)
{
    ForceGrid* wind = grid();
    // Up to SamplesPerBox random samples are tried. A sample is taken if its strength lies in the
    // required band and its wind does not point away from the centre. With no grid the wind is
    // zero, so a sample passes only when requiredForce.x is at most 0.
    for (int i = 0; i < SamplesPerBox; ++i) {
        position = sampleIn(box);
        const glm::vec2 force = wind ? wind->getForceAt(position, m_settings.forceType) : glm::vec2(0.0f);
        const float strength = lengthOf(force);
        if (!(strength >= m_settings.requiredForce.x && strength <= m_settings.requiredForce.y))
            continue;
        // A windless sample, or one at the centre, has no direction to test.
        const glm::vec2 away = position - centre;
        const float distance = lengthOf(away);
        if (strength > 0.0f && distance > 0.0f) {
            const glm::vec2 u = away / distance;
            const glm::vec2 w = force / strength;
            // u points outward, so only wind blowing back toward the centre passes. For example, a
            // sample right of the centre with wind (-5,0) gives -1 and is taken, while wind (0,5)
            // gives 0 and is rejected.
            if (glm::dot(u, w) > DirectionThreshold)
                continue;
        }
        return true;
    }
    return false;
}

bool ForceGridWindMovement::findPosition(glm::vec2& position)
{
    // The named node's box is used first, then the spawn camera's box. With neither, the search
    // fails and the jump stays pending.
    Box reference;
    if (Node* inside = spawnInsideNode())
        reference = inside->boundingBox();
    else if (m_camera)
        reference = m_camera->boundingBox();
    else
        return false;
    m_referenceBox = reference;
    const float margin = m_settings.spawnBoxBuffer.x;
    const Box grown(reference.x0 - margin, reference.y0 - margin, reference.x1 + margin, reference.y1 + margin);
    m_spawnBox = grown;

    if (m_settings.onlySpawnOutside) {
        const float d = m_settings.spawnBoxBuffer.y;
        const glm::vec2 centre((grown.x0 + grown.x1) * 0.5f, (grown.y0 + grown.y1) * 0.5f);
        // Bands of thickness spawnBoxBuffer.y hug the grown box and overlap at the corners. For
        // example, grown (0,0)-(100,60) with d 10 gives a right band of (100,-10)-(110,70). They
        // are tried right, top, left, bottom, and the first hit wins.
        const Box bands[4] = {
            {grown.x1, grown.y0 - d, grown.x1 + d, grown.y1 + d}, // right
            {grown.x0 - d, grown.y1, grown.x1 + d, grown.y1 + d}, // top
            {grown.x0 - d, grown.y0 - d, grown.x0, grown.y1 + d}, // left
            {grown.x0 - d, grown.y0 - d, grown.x1 + d, grown.y0}, // bottom
        };
        for (const Box& band : bands) {
            if (searchInBox(band, centre, position)) {
                m_hitBand = band;
                return true;
            }
        }
        return false;
    }

    // Inside mode starts from the ungrown reference box. The grown box stored above is overwritten
    // at the end of the search.
    Box box = reference;
    VarnelGames::PlayableCharacter* player =
        Singleton<VarnelGames::SessionManager>::instance()->getPlayableCharacter(0);
    Node* playerNode = player ? player->owner : nullptr;
    if (playerNode) {
        glm::vec2 v{0.0f, 0.0f};
        if (Box2dBody* b = playerNode->getComponent<Box2dBody>())
            if (const b2Body* physics = b->body())
                v = glm::vec2(physics->GetLinearVelocity().x, physics->GetLinearVelocity().y);
        if (!finiteVector(v))
            v = {0.0f, 0.0f};
        const float s = lengthOf(v);
        const glm::vec2 dir = s > ZeroTolerance ? v / s : glm::vec2(1.0f, 0.0f);
        // The lead grows linearly with player 1's speed up to FullLeadSpeed. For example, speed 50
        // with innerBufferRange (0,1) gives k 0.5 and inner 0.5. With width 200 the shift is 100,
        // so moving right gives x0 + 100 and x1 + 150 with outerBuffer 50.
        const float k = s <= 0.0f ? 0.0f : (s >= FullLeadSpeed ? 1.0f : s / FullLeadSpeed);
        const glm::vec2 innerRange = m_settings.innerBufferRange;
        const float inner = innerRange.x + (innerRange.y - innerRange.x) * k;
        // A player at rest gets dir (1,0), which counts as moving right with no shift, but the far
        // edge still grows by outerBuffer.
        const bool horizontal = std::fabs(dir.x) > 0.5f;
        float& lo = horizontal ? box.x0 : box.y0;
        float& hi = horizontal ? box.x1 : box.y1;
        const float shift = inner * (horizontal ? reference.width() : reference.height());
        // A heading component of 0.5 or less, such as moving left or down, shrinks the near edge
        // and extends the far edge on the negative side.
        const bool forward = horizontal ? dir.x > 0.5f : dir.y > 0.5f;
        if (forward) {
            lo += shift;
            hi += shift + m_settings.outerBuffer;
        } else {
            hi -= shift;
            lo -= shift + m_settings.outerBuffer;
        }
        float& sideLo = horizontal ? box.y0 : box.x0;
        float& sideHi = horizontal ? box.y1 : box.x1;
        sideLo -= m_settings.sideBuffer;
        sideHi += m_settings.sideBuffer;
    }
    m_spawnBox = box;
    // Inside mode checks only the strength band, with no direction test.
    for (int i = 0; i < SamplesPerBox; ++i) {
        position = sampleIn(box);
        const float strength = lengthOf(grid() ? grid()->getForceAt(position, m_settings.forceType) : glm::vec2(0.0f));
        if (strength >= m_settings.requiredForce.x && strength <= m_settings.requiredForce.y)
            return true;
    }
    return false;
}

void ForceGridWindMovement::debugDraw()
{
    // The search runs again only to refresh the boxes, and it uses up random draws. The reference
    // box is drawn red and the spawn box green. The band in blue is the last one that gave a hit,
    // and it changes only in outside mode.
    glm::vec2 discarded{0.0f, 0.0f};
    findPosition(discarded);
    const glm::mat3x2 identity(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    Primitives::drawAABB({m_referenceBox.x0, m_referenceBox.y0}, {m_referenceBox.x1, m_referenceBox.y1}, identity,
                         {1.0f, 0.0f, 0.0f, 0.6f});
    Primitives::drawAABB({m_spawnBox.x0, m_spawnBox.y0}, {m_spawnBox.x1, m_spawnBox.y1}, identity,
                         {0.0f, 1.0f, 0.0f, 1.0f});
    Primitives::drawAABB({m_hitBand.x0, m_hitBand.y0}, {m_hitBand.x1, m_hitBand.y1}, identity,
                         {0.0f, 0.0f, 1.0f, 1.0f});
}

} // namespace VarnelGames

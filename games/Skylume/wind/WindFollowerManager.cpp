/*
 * Spawns a group of wind-carried followers, configures their ForceGridWindMovement components and
 * switches them together with its own activation. At tree build it runs every Spawner on its node
 * and keeps each created node's handle; at level load it resolves each follower's movement
 * component and pushes its settings into it. Update waits until the node is in view of "camera1",
 * then activates, which stamps m_activationTime; from then it eases the followers' jump time
 * across jumpTimeRange over jumpTimeInterpolationDuration.
 */
#include "wind/WindFollowerManager.h"

#include "wind/ForceGridWindMovement.h"

#include "components/logic/Spawner.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "graphics/Camera2D.h"
#include "graphics/RenderManager.h"

#include <algorithm>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(WindFollowerManager, Component, UPDATE_512)

namespace {
float windNow()
{
    GameClock* clock = GameClock::get();
    return clock ? clock->currentTime() : 0.0f;
}
} // namespace

void WindFollowerManager::describe(ComponentRows<WindFollowerManager>& rows)
{
    rows.settings<&WindFollowerManager::m_settings>()
        .bind<&Settings::onlySpawnInside>(PropertyType::boolType, "onlySpawnInside")
        .bind<&Settings::requiredForce>(PropertyType::V2f, "requiredForce")
        .bind<&Settings::needsCamera>(PropertyType::boolType, "needsCamera")
        .bind<&Settings::jumpTimeRange>(PropertyType::V2f, "jumpTimeRange", "ordered=1")
        .bind<&Settings::jumpTimeInterpolationDuration>(PropertyType::f32, "jumpTimeInterpolationDuration",
                                                        "step=0.1 min=0 atLeast=0");
}

void WindFollowerManager::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    if (stage == INIT_ALLOCATED) {
        m_camera = nullptr;
        m_activationTime = 0.0f;
        m_started = false;
        m_followers.clear();
    } else if (stage == INIT_TREE_BUILT) {
        if (!owner)
            return;
        std::vector<Component*> spawners;
        owner->getComponents(&spawners, Spawner::_info.id);
        std::vector<Node*> created;
        for (Component* spawner : spawners)
            static_cast<Spawner*>(spawner)->spawn(0, &created);
        m_followers.reserve(m_followers.size() + created.size());
        for (Node* node : created)
            if (node)
                m_followers.push_back({node->handle, 0});
    } else if (stage == INIT_LEVEL_LOADED) {
        m_camera = Singleton<RenderManager>::instance()->getCamera("camera1");
        for (Follower& follower : m_followers) {
            Node* node = Node::getNode(follower.node);
            auto* movement = node ? node->getComponent<ForceGridWindMovement>() : nullptr;
            follower.movement = movement ? movement->handle : 0;
            if (!movement)
                continue;
            if (m_settings.onlySpawnInside)
                movement->setSpawnInsideNodeName(owner->pathName());
            // An x of -1 or below means unset: the follower keeps its own required force, and
            // likewise for jump time below.
            if (m_settings.requiredForce.x > -1.0f)
                movement->setRequiredForce(m_settings.requiredForce);
            if (m_settings.jumpTimeRange.x > -1.0f) {
                node->setProperty("ForceGridWindMovement", "jumpTime", m_settings.jumpTimeRange.x);
                node->setProperty("ForceGridWindMovement", "jumpTimeRange", 0.0f);
            }
        }
    }
}

void WindFollowerManager::deInit()
{
    m_camera = nullptr;
    Component::deInit();
}

Node* WindFollowerManager::follower(std::size_t i) const
{
    return i < m_followers.size() ? Node::getNode(m_followers[i].node) : nullptr;
}

ForceGridWindMovement* WindFollowerManager::movement(std::size_t i) const
{
    if (i >= m_followers.size() || !m_followers[i].movement)
        return nullptr;
    auto* movement = ForceGridWindMovement::getComponent(m_followers[i].movement);
    // A freed slot counts as no movement.
    return movement && movement->state != FREE ? movement : nullptr;
}

bool WindFollowerManager::nodeInView() const
{
    return m_camera && owner && owner->isInCamera(m_camera, true);
}

void WindFollowerManager::update(UpdateStage)
{
    // With no camera requirement and no jump interpolation there is nothing to do.
    if (!m_settings.needsCamera && m_settings.jumpTimeRange.x < 0.0f)
        return;
    if (!m_started) {
        // Nothing starts before the node is seen; without camera1 nodeInView is always false, so
        // the followers are never switched on here.
        if (nodeInView()) {
            m_started = true;
            setActive(true);
        }
        return;
    }
    if (!(m_settings.jumpTimeRange.x > -1.0f))
        return;
    const float t0 = windNow();
    const float start = m_activationTime;
    const float end = start + m_settings.jumpTimeInterpolationDuration;
    // After the interpolation window the last jump time written stays.
    if (t0 > end)
        return;
    float t = 1.0f;
    // A zero duration gives t = 1 at once. Example: range (1, 3), duration 2, 0.5 after activation
    // gives t = 0.25 and a jump time of 1.5.
    if (start != end)
        t = std::clamp((t0 - start) / (end - start), 0.0f, 1.0f);
    const float jump = m_settings.jumpTimeRange.x + (m_settings.jumpTimeRange.y - m_settings.jumpTimeRange.x) * t;
    for (std::size_t i = 0; i < m_followers.size(); ++i)
        if (ForceGridWindMovement* follower = movement(i))
            follower->setJumpTime(jump);
}

void WindFollowerManager::setActive(bool active)
{
    // Only activation restamps the time the interpolation starts from.
    if (active)
        m_activationTime = windNow();
    Component::setActive(active);
    // Out of view with a camera required, followers are left as they are and m_started is reset,
    // so update waits for the node to come into view again.
    if (m_settings.needsCamera && m_camera && !nodeInView()) {
        m_started = false;
        return;
    }
    // Followers whose movement component is gone are skipped.
    for (std::size_t i = 0; i < m_followers.size(); ++i)
        if (movement(i))
            if (Node* node = follower(i))
                node->setActive(active);
}

} // namespace VarnelGames

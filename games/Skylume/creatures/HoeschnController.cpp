/*
 * Runs a keep-away game over a grabable shard between player 0 and the flock of birds whose
 * dwellers name this node as their housing. The component is inactive until a grabable enters its
 * own trigger, and it connects to that shard's attach and detach events until the shard leaves.
 * Those events decide who holds the shard, who hunts it and when hunting resumes, through a
 * delayed task. Each tick while a bird holds the shard, the flock flies a circle round this node
 * and the holder may pass the shard. While hunting, the flock bird nearest to the shard chases it.
 */
#include "creatures/HoeschnController.h"
#include "components/logic/TriggerEvents.h"
#include "grab/GrabEvents.h"

#include "bird/PlayableCharacter.h"
#include "bird/Pilot.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "creatures/Housing.h"
#include "creatures/bird/FlyToPosition.h"
#include "creatures/bird/TargetGrabber.h"
#include "session/SessionManager.h"
#include "grab/Grabable.h"
#include "platform/Logger.h"
#include "utils/GeometryUtils.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace VarnelGames {

using namespace VRN;

// Updated in the second stage.
VRN_REGISTER_COMPONENT(HoeschnController, Component, UPDATE_2)

void HoeschnController::describe(ComponentRows<HoeschnController>& rows)
{
    // In a pass, weight.x scales the angle term of a teammate's score and weight.y scales its
    // distance term.
    rows.settings<&HoeschnController::m_settings>()
        .bind<&Settings::defenseRadius>(PropertyType::f32, "defenseRadius", "atLeast=0")
        .bind<&Settings::offenseRadius>(PropertyType::f32, "offenseRadius", "atLeast=0")
        .bind<&Settings::passRadius>(PropertyType::f32, "passRadius", "atLeast=0")
        .bind<&Settings::passImpulse>(PropertyType::f32, "passImpulse")
        .bind<&Settings::upwardImpulseFactor>(PropertyType::f32, "upwardImpulseFactor")
        .bind<&Settings::peaceDuration>(PropertyType::f32, "peaceDuration", "atLeast=0")
        .bind<&Settings::noPassDuration>(PropertyType::f32, "noPassDuration", "atLeast=0")
        .bind<&Settings::weight>(PropertyType::V2f, "weight");
}

// Named: a unity batch joins this file with others of the game.
namespace hoeschndetail {

// Degrees per radian.
constexpr float kDegrees = 57.29577951308232f;

float clampedAcosDegrees(float cosine)
{
    // The clamp keeps rounding just outside [-1, 1] from giving NaN. The result lies in [0, 180].
    return std::acos(std::clamp(cosine, -1.0f, 1.0f)) * kDegrees;
}

} // namespace hoeschndetail

Node* HoeschnController::node(const Held& held)
{
    // The set flag tells an empty Held apart from a kept handle.
    return held.set ? Singleton<NodeManager>::instance()->getNode(held.handle) : nullptr;
}

void HoeschnController::hold(Held& held, Node* n)
{
    held.set = n != nullptr;
    held.handle = n ? n->handle : 0;
}

Node* HoeschnController::flockBird(uint32_t i) const
{
    // An index past the flock's end gives null.
    return i < m_flock.size() ? Singleton<NodeManager>::instance()->getNode(m_flock[i]) : nullptr;
}

void HoeschnController::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    switch (stage) {
    case INIT_ALLOCATED:
        // Every kept node is cleared, so nothing from a previous use survives.
        m_player = m_shard = m_holder = m_hunter = m_passReceiver = Held{};
        m_isHunting = false;
        m_lastPassTime = 0.0f;
        m_flock.clear();
        m_formation.clear();
        m_housing = nullptr;
        m_shardEvents = nullptr;
        m_warnedPlayer = false;
        m_warnedTeammate = false;
        break;
    case INIT_DEF_APPLIED: {
        LevelValues::checkSettings(*this);
        break;
    }
    case INIT_TREE_BUILT: {
        if (!owner)
            break;
        m_housing = owner->getComponent<Housing>();
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<HoeschnController, &HoeschnController::shardEntered>(this, path, TriggerEvents::enter);
        NodeEvents::connect<HoeschnController, &HoeschnController::shardLeft>(this, path, TriggerEvents::leave);
        // m_hasTask makes the start-hunting task only once across repeated tree stages. deInit
        // clears the flag.
        if (!m_hasTask) {
            auto* task = new Task0(this, &HoeschnController::startHunting);
            m_startHuntingTask = ownTask(task->handle());
            m_hasTask = true;
        }
        break;
    }
    case INIT_LEVEL_LOADED:
        if (owner)
            joinFlock();
        // The component stays inactive until a shard enters. Hunting is already on, so the first
        // tick after activation picks a hunter.
        setActive(false);
        m_isHunting = true;
        break;
    default:
        break;
    }
}

void HoeschnController::joinFlock()
{
    m_flock.clear();
    std::vector<Component*> dwellers;
    // Every dweller in the component manager is scanned, and only those whose housing name is this
    // node's path are kept.
    Singleton<ComponentManager>::instance()->getComponents(dwellers, Dweller::_info.id);
    const char* path = Symbolize(owner->pathName());
    const bool off = false;
    for (Component* component : dwellers) {
        auto* dweller = static_cast<Dweller*>(component);
        // The name comparison is a pointer comparison, so it matches only when housingName returns
        // the same symbol that Symbolize gives for the path.
        if (!dweller->owner || dweller->housingName() != path)
            continue;
        m_flock.push_back(dweller->owner->handle);
        // Flee and the path finder are switched off for every member, so a member flies straight
        // to the formation targets set here.
        dweller->owner->setPropertyValue("Flee", "active", &off);
        dweller->owner->setPropertyValue("FlyToPosition", "usePathFinder", &off);
    }
    // Reserved once to the flock's size.
    m_formation.reserve(m_flock.size());
}

void HoeschnController::deInit()
{
    m_hasTask = false;
    m_housing = nullptr;
    m_flock.clear();
    m_formation.clear();
    m_shardEvents = nullptr;
    Component::deInit();
}

void HoeschnController::connectShard(Node* shardNode)
{
    // Only one shard's attach and detach are connected at a time. The stored path is the key used
    // to disconnect them later.
    disconnectShard();
    m_shardEvents = shardNode->pathName();
    NodeEvents::connect<HoeschnController, &HoeschnController::shardAttached>(this, m_shardEvents, GrabEvents::attach);
    NodeEvents::connect<HoeschnController, &HoeschnController::shardDetached>(this, m_shardEvents, GrabEvents::detach);
}

void HoeschnController::disconnectShard()
{
    if (!m_shardEvents)
        return;
    NodeEvents::disconnect(this, m_shardEvents, GrabEvents::attach);
    NodeEvents::disconnect(this, m_shardEvents, GrabEvents::detach);
    m_shardEvents = nullptr;
}

void HoeschnController::shardEntered(void* fixture)
{
    Node* entering = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    auto* grabable = entering ? entering->getComponent<Grabable>() : nullptr;
    // Only nodes with a Grabable count as a shard.
    if (!grabable)
        return;
    // The player is looked up lazily and then kept. If there is no character, the warning is
    // logged once and every later entry tries again.
    if (!player()) {
        PlayableCharacter* character = Singleton<SessionManager>::instance()->getPlayableCharacter(0);
        hold(m_player, character ? character->owner : nullptr);
    }
    if (!player()) {
        // Nobody to keep the shard from: the game does not start.
        if (!m_warnedPlayer)
            VRN_COMPONENT_LOG(Warning, "%s", "player 0 has no playable character; the keep-away stays inactive");
        m_warnedPlayer = true;
        return;
    }
    hold(m_shard, entering);
    ownConnections();
    connectShard(entering);
    setActive(true);
    // A shard that is already held when it enters replays the attach, so the holder and the
    // hunting state match.
    if (Node* h = grabable->holder())
        shardAttached(h);
}

void HoeschnController::shardLeft(void* fixture)
{
    Node* leaving = fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
    // Leaves by any node other than the tracked shard are ignored.
    if (!leaving || leaving != shard())
        return;
    disconnectShard();
    setActive(false);
}

void HoeschnController::shardAttached(void* h)
{
    auto* holderNode = static_cast<Node*>(h);
    hold(m_holder, holderNode);
    // A held shard needs no hunter, and hunting stays off until a detach or the peace task turns
    // it back on.
    setShardHunter(nullptr);
    m_isHunting = false;
    // After the player grabs the shard, the flock waits peaceDuration before hunting, and each new
    // grab restarts that wait.
    if (holderNode && holderNode == player()) {
        TaskManager* tasks = Singleton<TaskManager>::instance();
        tasks->cancel(m_startHuntingTask, false);
        tasks->addTask(m_settings.peaceDuration, m_startHuntingTask, false, false);
    }
}

void HoeschnController::shardDetached(void* f)
{
    auto* former = static_cast<Node*>(f);
    // When a bird lets go, as in a pass, the receiver chases the shard at once and open hunting
    // resumes after 0.5. When the player drops it, hunting resumes immediately.
    if (former != player()) {
        m_isHunting = false;
        setShardHunter(passReceiver());
        TaskManager* tasks = Singleton<TaskManager>::instance();
        tasks->cancel(m_startHuntingTask, false);
        tasks->addTask(0.5f, m_startHuntingTask, false, false);
    } else {
        m_isHunting = true;
    }
    hold(m_holder, nullptr);
}

void HoeschnController::setShardHunter(Node* bird)
{
    // A repeated request is ignored, but a null request still gets through when the kept hunter
    // has been destroyed, so its stale handle is cleared.
    if (bird == hunter() && (bird != nullptr || !m_hunter.set))
        return;
    if (Node* old = hunter())
        if (auto* grabber = old->getComponent<TargetGrabber>()) {
            grabber->stopChasing();
            grabber->setTargetNodeName(nullptr);
        }
    Node* s = shard();
    // Without a shard, the bird is recorded as hunter but does not chase.
    if (bird && s)
        if (auto* grabber = bird->getComponent<TargetGrabber>()) {
            grabber->setTargetNodeName(s->pathName());
            grabber->startChasing();
        }
    hold(m_hunter, bird);
}

void HoeschnController::flyFormation(Node* centre, float radius)
{
    if (!centre)
        return;
    m_formation.clear();
    const glm::vec2 c = centre->position();
    for (PoolHandle handle : m_flock) {
        Node* bird = Singleton<NodeManager>::instance()->getNode(handle);
        if (!bird || bird == centre)
            continue;
        // The key is the bird's signed direction angle from the centre in degrees. The acos gives
        // [0, 180], and a sine that does not match flips the key negative. For v = (0, -1) the
        // acos is 90 but sin 90° = 1 does not equal -1, so the key is -90. A bird exactly on the
        // centre keeps v at zero and also gets -90.
        glm::vec2 v = bird->position() - c;
        const float squared = glm::dot(v, v);
        if (squared != 0.0f)
            v /= std::sqrt(squared);
        const float a = hoeschndetail::clampedAcosDegrees(v.x);
        const float r = a / hoeschndetail::kDegrees;
        const bool positive = std::abs(std::cos(r) - v.x) <= 0.01f && std::abs(std::sin(r) - v.y) <= 0.01f;
        const float key = positive ? a : -a;
        // Ordered by key, the first of equal keys alone (insertion into the
        // reserved list: no allocation per tick).
        auto at = std::lower_bound(m_formation.begin(), m_formation.end(), key,
                                   [](const std::pair<float, Node*>& e, float k) { return e.first < k; });
        // A bird whose key equals one already placed gets no target this tick.
        if (at != m_formation.end() && at->first == key)
            continue;
        m_formation.insert(at, {key, bird});
    }
    if (m_formation.empty())
        return;
    // The slots start at the smallest key and are spread evenly, keeping the birds' angular order.
    // Keys -90, 10 and 100 give a step of 120, so the targets lie at -90, 30 and 150 degrees on
    // the radius.
    const float step = 360.0f / static_cast<float>(m_formation.size());
    float angle = m_formation.front().first;
    for (const auto& [key, bird] : m_formation) {
        (void)key;
        if (auto* flight = bird->getComponent<FlyToPosition>()) {
            const float r = angle / hoeschndetail::kDegrees;
            flight->setTarget(c + radius * glm::vec2(std::cos(r), std::sin(r)));
        }
        angle += step;
    }
}

bool HoeschnController::pass(Node* holderNode, Node* playerNode)
{
    const glm::vec2 h = holderNode->position();
    const glm::vec2 d = playerNode->position() - h;
    const float dist = glm::length(d);
    Node* receiver = nullptr;
    float best = FLT_MAX;
    for (PoolHandle handle : m_flock) {
        Node* bird = Singleton<NodeManager>::instance()->getNode(handle);
        if (!bird || bird == holderNode)
            continue;
        const glm::vec2 v = bird->position() - h;
        const float len = glm::length(v);
        // The score is the teammate's angle from the holder-to-player direction. A lower score is
        // better, so teammates opposite the player and nearby are preferred. With weights 10 and
        // 10, a bird 4 away directly opposite scores 0 + 40, and one 2 away toward the player
        // scores 1800 + 20. A zero distance counts as the worst angle.
        const float cosine = len > 0.0f && dist > 0.0f ? glm::dot(v / len, d / dist) : 1.0f;
        const float angle = std::abs(hoeschndetail::clampedAcosDegrees(cosine));
        const float score = (180.0f - angle) * m_settings.weight.x + len * m_settings.weight.y;
        if (score < best) {
            best = score;
            receiver = bird;
        }
    }
    if (!receiver) {
        // Nobody to throw to: the holder keeps it.
        if (!m_warnedTeammate)
            VRN_COMPONENT_LOG(Warning, "%s", "the holder has no teammate in the flock; no pass");
        m_warnedTeammate = true;
        return false;
    }
    const glm::vec2 toReceiver = receiver->position() - h;
    const float toLength = glm::length(toReceiver);
    // The speed rises with how far the receiver lies toward +y. With the defaults, a receiver
    // straight up gives 60, one level with the holder gives 45, and one straight down gives 30.
    const float u = toLength > 0.0f ? toReceiver.y / toLength : 0.0f;
    const float t = u <= -1.0f ? 0.0f : u >= 1.0f ? 1.0f : (u + 1.0f) * 0.5f;
    const float speed = m_settings.upwardImpulseFactor * t + m_settings.passImpulse;
    auto* receiverBody = receiver->getComponent<Box2dBody>();
    const glm::vec2 receiverVelocity = receiverBody ? receiverBody->velocity() : glm::vec2(0.0f);
    const glm::vec2 aim =
        GeometryUtils::predictIntersection(h, glm::vec2(speed, speed), receiver->position(), receiverVelocity, 3.0f);

    // The receiver is recorded before the holder is told to stop grabbing, so a detach raised by
    // that release finds it as the next hunter.
    hold(m_passReceiver, receiver);
    if (auto* pilot = holderNode->getComponent<Pilot>())
        pilot->setIsGrabbing(false);
    Node* s = shard();
    auto* body = s ? s->getComponent<Box2dBody>() : nullptr;
    if (body && body->body() && body->body()->GetType() != b2_staticBody) {
        glm::vec2 way = aim - h;
        float wayLength = glm::length(way);
        // A degenerate or non-finite aim falls back to the straight line to the receiver. If both
        // are degenerate, the shard's velocity is left unchanged.
        if (!(wayLength > 1e-6f) || !std::isfinite(wayLength)) {
            way = toReceiver;
            wayLength = toLength;
        }
        if (wayLength > 1e-6f && std::isfinite(speed))
            body->setVelocity(speed * way / wayLength);
    }
    // This returns true even when the shard has no movable body, so the no-pass timer restarts
    // anyway.
    return true;
}

void HoeschnController::update(UpdateStage)
{
    Node* holderNode = holder();
    Node* playerNode = player();
    if (holderNode && holderNode != playerNode) {
        // The formation is centred on this node at defenseRadius, only while a flock bird, not the
        // player, holds the shard.
        flyFormation(owner, m_settings.defenseRadius);
        const GameClock* clock = GameClock::get();
        const float now = clock ? clock->currentTime() : 0.0f;
        // The pass waits noPassDuration after the last pass and needs the player inside
        // passRadius. With the defaults, after a pass at 4.0 no pass happens at 4.8, but at 5.1 a
        // player 3 away triggers one. Without a clock, the time reads 0.
        if (now - m_lastPassTime > m_settings.noPassDuration && playerNode &&
            m_settings.passRadius > glm::length(playerNode->position() - holderNode->position())) {
            if (pass(holderNode, playerNode))
                m_lastPassTime = now;
        }
    }
    if (!m_isHunting)
        return;
    Node* s = shard();
    Node* nearest = nullptr;
    float best = FLT_MAX;
    if (s)
        for (PoolHandle handle : m_flock) {
            Node* bird = Singleton<NodeManager>::instance()->getNode(handle);
            if (!bird)
                continue;
            const float d = glm::length(bird->position() - s->position());
            if (d < best) {
                best = d;
                nearest = bird;
            }
        }
    // The hunter is chosen again every tick, so the chase moves to whichever bird is nearest.
    // Without a shard, nearest stays null and the hunter is dropped.
    setShardHunter(nearest);
}

} // namespace VarnelGames

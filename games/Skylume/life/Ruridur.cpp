/*
 * Runs the petrify mode's states for one bird. Init registers the settings and properties, scales
 * the petrifier's flying impulse, and builds its revive task; once checkParts finds every part, it
 * connects the event handlers. An ordinary bird freezes on its death events, becoming a static
 * body with the crystal as its dash radius. A free bird's touch thaws it at once; a shard sets a
 * flag that update turns into revive after the step. The petrifier burns on shards and gool, and
 * its reusable revive task ends the burn after stunDuration. m_stateFreezeEndTime is the shared
 * hold: ruridur and revive push it forward, and revive, burn and isRuridurable wait for it.
 */
#include "life/Ruridur.h"
#include "grab/GrabEvents.h"
#include "life/LifeEvents.h"

#include "bird/BirdEvents.h"
#include "bird/PlayableCharacter.h"
#include "session/SessionManager.h"
#include "grab/Grabber.h"

#include "components/NodeEvents.h"
#include "components/actions/NodeActions.h"
#include "components/audio/SoundEvent.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/geometry/Path.h"
#include "components/logic/CameraTriggered.h"
#include "components/logic/Trigger.h"
#include "components/spatial/AnimationController.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "core/GameClock.h"
#include "core/Node.h"
#include "core/Symbols.h"
#include "core/properties/PropertyBase.h"
#include "core/actions/ActionManager.h"
#include "core/tasks/Task.h"
#include "core/tasks/TaskManager.h"
#include "platform/Logger.h"

#include <box2d/b2_body.h>
#include <glm/geometric.hpp>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Ruridur, Component, UPDATE_8)

namespace {

// Both a child node's path and the value written into the dashRadius fixture's "pathName" while
// frozen; RuridurNormalPath plays the same role after a thaw.
constexpr const char* RuridurCrystalPath = "dynamicEffects.iceEffect.freezeCrystal";
constexpr const char* RuridurNormalPath = "dashRadiusPath";
// The petrifier flies faster: an impulse of 10 becomes 12.
constexpr float RuridurImpulseFactor = 1.2f;
// Negative, so the force points against the velocity the petrifier had on entering gool.
constexpr float RuridurGoolPush = -1000.0f;

TaskManager* ruridurTasks() { return Singleton<TaskManager>::instance(); }

// Task-manager time, against which every hold and timeout here is measured.
float ruridurNow() { return Singleton<TaskManager>::instance()->now(); }

} // namespace

void Ruridur::describe(ComponentRows<Ruridur>& rows)
{
    rows.settings<&Ruridur::m_settings>()
        .bind<&Settings::isPetrifier>(PropertyType::boolType, "isPetrifier")
        .bind<&Settings::stateFreezeDuration>(PropertyType::f32, "stateFreezeDuration", "atLeast=0")
        .bind<&Settings::grabTimeoutDuration>(PropertyType::f32, "grabTimeoutDuration", "atLeast=0")
        .bind<&Settings::stunDuration>(PropertyType::f32, "stunDuration", "atLeast=0");
    // "freeze" goes through freezeCallback, so a freeze from outside takes the same path as a
    // death event.
    rows.objectTable()
        .readOnly<&Ruridur::petrified>(PropertyType::boolType, "petrified")
        .readOnly<&Ruridur::isRuridurable>(PropertyType::boolType, "isRuridurable")
        .callback<&Ruridur::freezeCallback>("freeze")
        .callback<&Ruridur::revive>("revive");
}

void Ruridur::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_DEF_APPLIED)
        LevelValues::checkSettings(*this);
    // Every runtime field is reset, so the component starts free, unfrozen and inert until
    // INIT_LEVEL_LOADED proves its parts.
    if (stage == INIT_ALLOCATED) {
        m_petrified = false;
        m_stateFreezeEndTime = 0.0f;
        m_reviveRequested = false;
        m_usable = false;
        m_body = nullptr;
        m_reviveTask = 0;
        m_grabTask = 0;
        m_goolForce = {0.0f, 0.0f};
    } else if (stage == INIT_TREE_BUILT && owner) {
        m_body = owner->getComponent<Box2dBody>();
        if (m_settings.isPetrifier) {
            float impulse = 0.0f;
            if (owner->getPropertyValue("BirdFlyingMovement", "impulse", &impulse)) {
                impulse *= RuridurImpulseFactor;
                owner->setPropertyValue("BirdFlyingMovement", "impulse", &impulse);
            }
            // Created once and kept idle; burn queues this same handle, so repeated burns never
            // allocate new tasks.
            if (!m_reviveTask || !ruridurTasks()->isValid(m_reviveTask))
                m_reviveTask = (new Task0(this, &Ruridur::revive))->handle();
        }
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // When a part is missing, no handler is connected, and m_usable stays false, which also
        // blocks direct calls to ruridur, revive, burn and onCatch.
        m_usable = checkParts();
        if (!m_usable)
            return;
        const char* path = NodeEvents::ownerPath(*this);
        NodeEvents::connect<Ruridur, &Ruridur::onCatch>(this, path, LifeEvents::ruridurTriggerEnter);
        NodeEvents::connect<Ruridur, &Ruridur::ruridur>(this, path, BirdEvents::offscreenDeath);
        NodeEvents::connect<Ruridur, &Ruridur::ruridur>(this, path, BirdEvents::ruridurDeath);
        NodeEvents::connect<Ruridur, &Ruridur::hitByShard>(this, path, GrabEvents::shardCollision);
        if (m_settings.isPetrifier) {
            // The petrifier never thaws, so its thaw sound answers nothing.
            if (auto* sound = static_cast<SoundEvent*>(owner->getComponent("SoundEvent", "depetrify", false)))
                sound->setPlayEvent(nullptr);
            // The petrifier wears ice from the start; burn swaps it for fire.
            owner->getComponent<PlayableCharacter>()->showEffects("iceEffect", true);
            NodeEvents::connect<Ruridur, &Ruridur::onGoolEnter>(this, path, LifeEvents::goolEnter);
            NodeEvents::connect<Ruridur, &Ruridur::onGoolStay>(this, path, LifeEvents::goolStay);
        }
    }
}

// Reports only the first missing part, in the order checked.
bool Ruridur::checkParts()
{
    const char* missing = nullptr;
    Node* crystal = owner->getChildByPath(RuridurCrystalPath);
    Node* normal = owner->getChildByPath(RuridurNormalPath);
    // m_body was fetched at INIT_TREE_BUILT, so this relies on that stage running first.
    if (!m_body)
        missing = "a Box2dBody";
    else if (!owner->getComponent<PlayableCharacter>())
        missing = "a PlayableCharacter";
    else if (!owner->getComponentThatImplements<CameraTriggered>())
        missing = "a CameraTriggered";
    else if (!owner->getComponent("Box2dFixture", "dashRadius", false))
        missing = "the Box2dFixture \"dashRadius\"";
    else if (!crystal || !crystal->getComponentThatImplements<Path>())
        missing = "the child \"dynamicEffects.iceEffect.freezeCrystal\" with a Path";
    else if (!normal || !normal->getComponentThatImplements<Path>())
        missing = "the child \"dashRadiusPath\" with a Path";
    else if (!owner->getComponent("Trigger", "ruridurTrigger", false))
        missing = "the Trigger \"ruridurTrigger\"";
    if (missing)
        VRN_LOG(Warning, "Ruridur on %s: the bird lacks %s; the component stays inert",
                owner->pathName() ? owner->pathName() : owner->idText(), missing);
    return missing == nullptr;
}

void Ruridur::deInit()
{
    NodeEvents::disconnectAll(this);
    // Both tasks point back at this component, so they are killed before it goes.
    if (m_reviveTask && ruridurTasks()->isValid(m_reviveTask))
        ruridurTasks()->kill(m_reviveTask);
    if (m_grabTask && ruridurTasks()->isValid(m_grabTask))
        ruridurTasks()->kill(m_grabTask);
    m_reviveTask = 0;
    m_grabTask = 0;
    m_body = nullptr;
    m_usable = false;
    Component::deInit();
}

void Ruridur::update(UpdateStage)
{
    // A shard's hit arrives during the step; the thaw remakes fixtures and
    // changes the body type, so it happens here, once, whether it takes or not.
    if (!m_reviveRequested)
        return;
    m_reviveRequested = false;
    revive();
}

bool Ruridur::isRuridurable() const
{
    // A bird thawed at t = 10 with a hold of 1.0 s cannot be frozen again until t = 11.
    return m_usable && !m_petrified && !m_settings.isPetrifier && ruridurNow() >= m_stateFreezeEndTime;
}

void Ruridur::setDashRadiusPath(const char* path)
{
    auto* fixture = static_cast<Box2dFixture*>(owner->getComponent("Box2dFixture", "dashRadius", false));
    if (!fixture)
        return;
    // The path is symbolized before being stored. The fixtures are rebuilt even when the property
    // is missing.
    if (PropertyBase* property = fixture->getProperty("pathName")) {
        const char* name = Symbolize(path);
        property->setValue(fixture, &name);
    }
    fixture->resetFixtures(true);
}

void Ruridur::ruridur(void*)
{
    // The petrifier is never frozen, and a frozen bird is not frozen again.
    if (!m_usable || !active() || m_petrified || m_settings.isPetrifier)
        return;
    setDashRadiusPath(RuridurCrystalPath);
    m_body->setModelBodyType(b2_staticBody);
    if (auto* animation = owner->getComponentThatImplements<AnimationController>())
        animation->setPause(true);
    m_stateFreezeEndTime = ruridurNow() + m_settings.stateFreezeDuration;
    m_petrified = true;
    auto* character = owner->getComponent<PlayableCharacter>();
    character->showEffects("iceEffect", true);
    // The crystal starts at a tenth of its scale and grows back over half the hold: with scale 2
    // and a hold of 1.0 s, it goes from 0.2 to 2 in 0.5 s.
    if (Node* crystal = owner->getChildByPath(RuridurCrystalPath)) {
        const glm::vec2 full = crystal->scale();
        crystal->setScale(full * 0.1f);
        crystal->setDirty();
        crystal->setBoundingBoxDirty(true, true);
        Singleton<ActionManager>::instance()->runAction(
            new Actions::ScaleNodeTo(crystal, m_settings.stateFreezeDuration * 0.5f, full));
    }
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), LifeEvents::ruridur, this);
    Singleton<SessionManager>::instance()->addRuridur(character->characterID());
}

void Ruridur::revive()
{
    // Refused during the hold, so a thaw cannot follow a freeze by less than stateFreezeDuration.
    if (!m_usable || !m_petrified || ruridurNow() < m_stateFreezeEndTime)
        return;
    m_stateFreezeEndTime = ruridurNow() + m_settings.stateFreezeDuration;
    m_petrified = false;
    auto* character = owner->getComponent<PlayableCharacter>();
    // An ordinary bird undoes each part of ruridur; the petrifier only changes its fire back to
    // ice.
    if (!m_settings.isPetrifier) {
        if (auto* animation = owner->getComponentThatImplements<AnimationController>())
            animation->setPause(false);
        setDashRadiusPath(RuridurNormalPath);
        m_body->setModelBodyType(b2_dynamicBody);
        character->showEffects("iceEffect", false);
    } else {
        character->showEffects("fireEffect", false);
        character->showEffects("iceEffect", true);
    }
    // Outside every camera the bird is told so again after the usual delay.
    owner->getComponentThatImplements<CameraTriggered>()->setInsideCamera(true);
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), BirdEvents::revive, this);
}

void Ruridur::burn(bool scheduleRevive)
{
    if (!m_usable)
        return;
    // An ordinary bird never changes in the step; only a frozen one flags its thaw for update.
    if (!m_settings.isPetrifier) {
        if (m_petrified)
            m_reviveRequested = true;
        return;
    }
    // This runs before the petrified check, so a burn for good cancels a revive already queued by
    // an earlier burn.
    if (!scheduleRevive && ruridurTasks()->isValid(m_reviveTask))
        ruridurTasks()->cancel(m_reviveTask, false);
    if (m_petrified || ruridurNow() < m_stateFreezeEndTime)
        return;
    m_petrified = true;
    // Burned at t = 20 with stunDuration 5, the petrifier is revived at t = 25; burn sets no hold,
    // so that revive passes the hold check.
    if (scheduleRevive && ruridurTasks()->isValid(m_reviveTask))
        ruridurTasks()->addTask(m_settings.stunDuration, m_reviveTask, false, false);
    auto* character = owner->getComponent<PlayableCharacter>();
    character->showEffects("fireEffect", true);
    character->showEffects("iceEffect", false);
    Singleton<EventManager>::instance()->emitEvent(NodeEvents::ownerPath(*this), BirdEvents::killedByShard, this);
}

void Ruridur::onCatch(void* data)
{
    if (!m_usable || !data)
        return;
    // The fixture is the one the trigger met; a node without its own Ruridur, or this bird itself,
    // is ignored.
    Node* other = static_cast<Box2dFixture*>(data)->owner;
    Ruridur* touched = other ? other->getComponent<Ruridur>() : nullptr;
    if (!touched || touched == this)
        return;
    if (m_settings.isPetrifier) {
        // The petrifier catches only a free ordinary bird outside its hold, and only while it is
        // not burning itself.
        if (m_petrified || touched->m_settings.isPetrifier || touched->m_petrified ||
            ruridurNow() < touched->m_stateFreezeEndTime)
            return;
        Singleton<EventManager>::instance()->emitEvent(other->pathName(), BirdEvents::ruridurKill, this);
        // Grabbing is barred for grabTimeoutDuration. Any earlier restore task is killed first, so
        // only the latest catch restores it.
        if (auto* grabber = owner->getComponent<Grabber>()) {
            grabber->releaseTarget();
            bool no = false;
            owner->setPropertyValue("Grabber", "canGrab", &no);
            if (m_grabTask && ruridurTasks()->isValid(m_grabTask))
                ruridurTasks()->kill(m_grabTask);
            m_grabTask = (new Task0(this, &Ruridur::restoreGrab))->handle();
            ruridurTasks()->addTask(m_settings.grabTimeoutDuration, m_grabTask, true, false);
        }
    } else {
        // Only a frozen ordinary bird is thawed, and revive still applies the hold. A refused thaw
        // still reaches the velocity stop below.
        if (touched->m_settings.isPetrifier || !touched->m_petrified)
            return;
        touched->revive();
    }
    // The toucher stops dead; a static body keeps its velocity.
    if (m_body && m_body->body() && m_body->body()->GetType() != b2_staticBody)
        m_body->setVelocity({0.0f, 0.0f});
}

void Ruridur::restoreGrab()
{
    // The task has already run, so its handle is dropped before deInit could kill it.
    m_grabTask = 0;
    bool yes = true;
    owner->setPropertyValue("Grabber", "canGrab", &yes);
}

void Ruridur::onGoolEnter(void*)
{
    // Only the petrifier connects this handler, so the burn here always schedules a revive.
    burn(true);
    if (!m_usable || !m_body)
        return;
    const glm::vec2 v = m_body->velocity();
    const float length = glm::length(v);
    // At rest there is no direction to push against.
    m_goolForce = length > 0.0f ? v / length * RuridurGoolPush : glm::vec2(0.0f, 0.0f);
}

void Ruridur::onGoolStay(void*)
{
    if (m_usable && m_body) {
        const Box2dBody::Asking asking(m_body, this);
        // The force stored on entry is applied again on each stay event, without following later
        // changes of velocity.
        m_body->applyForceAtCenter(m_goolForce, true);
    }
}

} // namespace VarnelGames

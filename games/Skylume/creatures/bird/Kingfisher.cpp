/*
 * Runs the fishing loop described with the class by reacting to brain and water events rather than
 * polling. Component handles are gathered once the level has loaded, and m_ready then gates the
 * handlers. Two tasks carry the timing: a one-second retry that calls retryFish while no fish can
 * be named or the bird is still returning, and a three-second check after entering water that
 * decides between pushing on and going home. Update runs only during accomplished, to let the
 * catch go near home.
 */
#include "creatures/bird/Kingfisher.h"
#include "creatures/CreatureEvents.h"
#include "life/LifeEvents.h"

#include "bird/Pilot.h"
#include "componentsystem/ComponentPool.h"
#include "componentsystem/ComponentRows.h"
#include "componentsystem/LevelValues.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "core/stateMachine/StateTable.h"
#include "core/tasks/TaskManager.h"
#include "creatures/CreatureBrain.h"
#include "creatures/Housing.h"
#include "creatures/bird/TargetGrabber.h"
#include "creatures/fish/FishMovement.h"
#include "platform/Logger.h"

#include <glm/geometric.hpp>

#include <cstdint>
#include <cstdlib>

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Kingfisher, Component, UPDATE_4)

void Kingfisher::describe(ComponentRows<Kingfisher>& rows)
{
    rows.settings<&Kingfisher::m_settings>()
        .bind<&Settings::dropFishDistance>(
            PropertyType::f32, "dropFishDistance", "atLeast=0");
    // forceGoHome is exposed read-only so that the brain's row below can read it.
    rows.objectTable().readOnly<&Kingfisher::forceGoHome>(PropertyType::boolType, "forceGoHome");
}

namespace {

const StateTable::Part kKingfisherParts[] = {{"Kingfisher"}};
// The single row goes from "alarm" to "routine" when "forceGoHome" is true, which is how the water
// and target checks send the bird home.
const StateTable::TransitionRow kKingfisherTransitions[] = {
    {{"alarm"}, nullptr, {{0, "forceGoHome", true}}, "routine"},
};
constexpr StateTable::Table kKingfisherRows =
    StateTable::table("Kingfisher", kKingfisherTransitions, kKingfisherParts);

} // namespace

void Kingfisher::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_ready = m_forceGoHome = m_returning = false;
        m_home = glm::vec2(0.0f);
        m_checkTargetTask = 0;
        // Created once at allocation and reused for every one-second retry; the check task, by
        // contrast, is created at each level load.
        m_nextFishTask = ownTask((new Task1(this, &Kingfisher::retryFish, static_cast<void*>(nullptr)))->handle());
    } else if (stage == INIT_DEF_APPLIED) {
        LevelValues::checkSettings(*this);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        m_home = glm::vec2(0.0f);
        auto* body = owner->getComponent<Box2dBody>();
        auto* grabber = owner->getComponent<TargetGrabber>();
        auto* pilot = owner->getComponent<Pilot>();
        auto* dweller = owner->getComponent<Dweller>();
        auto* brain = owner->getComponent<CreatureBrain>();
        m_checkTargetTask = ownTask((new Task0(this, &Kingfisher::checkTarget))->handle());
        m_forceGoHome = m_returning = false;
        // With any part missing, no listener is connected and m_ready stays false, so the
        // component does nothing.
        if (!body || !grabber || !pilot || !dweller || !brain || !brain->stateMachine()) {
            VRN_COMPONENT_LOG(Error, "%s",
                              "a kingfisher needs a Box2dBody, a TargetGrabber, a Pilot, a Dweller and a CreatureBrain; "
                              "it stays inert");
            setActive(false);
            return;
        }
        m_body = body->handle;
        m_targetGrabber = grabber->handle;
        m_pilot = pilot->handle;
        m_dweller = dweller->handle;
        m_brain = brain->handle;
        brain->addRows(kKingfisherRows, BrainPriority::Kingfisher);
        m_ready = true;
        const char* path = NodeEvents::ownerPath(*this);
        ownConnections();
        NodeEvents::connect<Kingfisher, &Kingfisher::nextFish>(this, path, CreatureEvents::exitRoutine);
        NodeEvents::connect<Kingfisher, &Kingfisher::onEnterAccomplished>(this, path,
                                                                          CreatureEvents::enterAccomplished);
        NodeEvents::connect<Kingfisher, &Kingfisher::onExitAccomplished>(this, path, CreatureEvents::exitAccomplished);
        NodeEvents::connect<Kingfisher, &Kingfisher::onWaterEntered>(this, path, LifeEvents::waterEntered);
        NodeEvents::connect<Kingfisher, &Kingfisher::onWaterLeft>(this, path, LifeEvents::waterLeft);
        NodeEvents::connect<Kingfisher, &Kingfisher::onEnterAlarm>(this, path, CreatureEvents::enterAlarm);
        // Update stays off until the brain enters accomplished.
        setActive(false);
    }
}

void Kingfisher::deInit()
{
    m_ready = false;
    // Emptied so the list keeps no pointers into the pool after deinit.
    m_fish.clear();
    Component::deInit();
}

void Kingfisher::nextFish(void*)
{
    auto* grabber = m_ready ? TargetGrabber::getComponent(m_targetGrabber) : nullptr;
    auto* dweller = m_ready ? Dweller::getComponent(m_dweller) : nullptr;
    if (!grabber || !dweller)
        return;
    Node* housing = dweller->housingNode();
    auto* fixture = housing ? housing->getComponent<Box2dFixture>() : nullptr;
    // Sent home: back within reach of home, it hunts again.
    if (m_returning && housing && nearHome(housing->position()))
        m_returning = false;
    if (m_returning) {
        grabber->setTargetNodeName(nullptr);
        Singleton<TaskManager>::instance()->addTask(1.0f, m_nextFishTask, false, false);
        return;
    }
    m_fish.clear();
    FishMovement::_pool->getActiveComponents(m_fish);
    const auto n = static_cast<int64_t>(m_fish.size());
    if (fixture && n > 0) {
        // Up to five random draws; a fish outside the housing's fixture is skipped, and five
        // misses fall through to the retry.
        for (int draw = 0; draw < 5; ++draw) {
            // Uniform over every fish, in 64 bits: (n - 1) * rand() would
            // overflow from three fish on and all but never pick the last.
            const int64_t index = static_cast<int64_t>(std::rand()) * n / (int64_t(RAND_MAX) + 1);
            // The index stays in 0..n-1: with n = 3, rand() = RAND_MAX gives
            // RAND_MAX*3/(RAND_MAX+1), which truncates to 2.
            Node* fish = m_fish[static_cast<std::size_t>(index)]->owner;
            if (fish && fixture->isInside(fish->position())) {
                grabber->setTargetNodeName(fish->pathName());
                return;
            }
        }
    }
    // Naming no fish clears the grabber's target before the retry is scheduled a second later.
    grabber->setTargetNodeName(nullptr);
    Singleton<TaskManager>::instance()->addTask(1.0f, m_nextFishTask, false, false);
}

void Kingfisher::retryFish(void*)
{
    nextFish(nullptr);
    auto* grabber = m_ready ? TargetGrabber::getComponent(m_targetGrabber) : nullptr;
    auto* brain = m_ready ? CreatureBrain::getComponent(m_brain) : nullptr;
    if (grabber && brain && brain->alarmState() && brain->currentState() == brain->alarmState() &&
        grabber->targetNodeName() && !grabber->isChasing())
        grabber->startChasing();
}

void Kingfisher::onEnterAlarm(void*)
{
    m_forceGoHome = false;
}

void Kingfisher::onWaterEntered(void*)
{
    // Three seconds after entering water, checkTarget decides whether the dive found a fish;
    // leaving the water first cancels that check.
    if (m_ready)
        Singleton<TaskManager>::instance()->addTask(3.0f, m_checkTargetTask, false, false);
}

void Kingfisher::onWaterLeft(void*)
{
    if (!m_ready)
        return;
    Singleton<TaskManager>::instance()->cancel(m_checkTargetTask, false);
    // Sets both flags, as a fishless check does.
    m_forceGoHome = true;
    m_returning = true;
}

void Kingfisher::checkTarget()
{
    Singleton<TaskManager>::instance()->cancel(m_checkTargetTask, false);
    auto* grabber = m_ready ? TargetGrabber::getComponent(m_targetGrabber) : nullptr;
    if (!grabber)
        return;
    if (grabber->hasTarget()) {
        // While the grabber has a target, the body gets a push of 10 along +y; without one, the
        // bird is sent home.
        if (auto* body = Box2dBody::getComponent(m_body))
            body->applyForceAtCenter(glm::vec2(0.0f, 10.0f), true);
    } else {
        m_forceGoHome = true;
        m_returning = true;
    }
}

void Kingfisher::onEnterAccomplished(void*)
{
    auto* dweller = m_ready ? Dweller::getComponent(m_dweller) : nullptr;
    Node* housing = dweller ? dweller->housingNode() : nullptr;
    // Home is the housing's position at this moment; update compares the bird's distance against
    // it.
    if (housing)
        m_home = housing->position();
    setActive(true);
}

void Kingfisher::onExitAccomplished(void*)
{
    // Its catch let go near home, it is home.
    m_forceGoHome = m_returning = false;
    // Update stops and the next fish is named straight away.
    setActive(false);
    nextFish(nullptr);
}

bool Kingfisher::nearHome(glm::vec2 home) const
{
    // Strictly closer: with dropFishDistance 15, a bird exactly 15 units away is not near home.
    // Without an owner it never is.
    return owner && m_settings.dropFishDistance > glm::length(owner->position() - home);
}

void Kingfisher::update(UpdateStage)
{
    if (!m_ready || !owner)
        return;
    // Near home, the pilot stops grabbing, which lets the fish go; this check runs on every update
    // while accomplished lasts.
    if (nearHome(m_home))
        if (auto* pilot = Pilot::getComponent(m_pilot))
            pilot->setIsGrabbing(false);
}

} // namespace VarnelGames

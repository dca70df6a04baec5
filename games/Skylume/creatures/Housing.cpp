/*
 * Ties creatures to a home node and lets the home's occupancy drive their behaviour. At
 * tree-built, a Housing caches its node's trigger, spawns creatures from the node's spawners and
 * writes its own path into each spawned Dweller. After that it listens to the trigger's enter and
 * leave events, re-reading the intruder count and handing the first-intruder role on. A Dweller
 * resolves that name only at level-loaded, after every housing has written it, then adds
 * alarm/routine rows to the creature's brain and flies home. A Firefighter subscribes to fire
 * events on the node its Dweller names.
 */
#include "creatures/Housing.h"
#include "components/logic/TriggerEvents.h"
#include "creatures/CreatureEvents.h"
#include "environment/EnvironmentEvents.h"

#include "bird/BirdEvents.h"

#include "componentsystem/ComponentRows.h"
#include "components/NodeEvents.h"
#include "components/box2d/Box2dFixture.h"
#include "components/logic/Spawner.h"
#include "components/logic/Trigger.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "platform/Logger.h"
#include "core/properties/PropertyManager.h"
#include "core/stateMachine/StateTable.h"
#include "creatures/CreatureBrain.h"
#include "creatures/bird/FlyToPosition.h"

namespace VarnelGames {

using namespace VRN;

VRN_REGISTER_COMPONENT(Housing, Component, 0)
VRN_REGISTER_COMPONENT(Dweller, Component, 0)
VRN_REGISTER_COMPONENT(Firefighter, Component, 0)

namespace {

// Trigger payloads are Box2dFixture pointers; a null payload yields a null node instead of a
// dereference.
Node* fixtureOwner(void* fixture)
{
    return fixture ? static_cast<Box2dFixture*>(fixture)->owner : nullptr;
}

// The flag, not the handle value, decides whether there is a node, so handle 0 is never read as
// "none" by itself.
Node* nodeByHandle(PoolHandle handle, bool set)
{
    return set ? Singleton<NodeManager>::instance()->getNode(handle) : nullptr;
}

} // namespace

// --- Housing ---

void Housing::describe(ComponentRows<Housing>& rows)
{
    // Read-only: the count changes only through the trigger callbacks below.
    rows.objectTable().readOnly<&Housing::hasIntruders>(PropertyType::boolType, "hasIntruders");
}

void Housing::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Every allocation starts with no trigger, no intruders and no first intruder.
    if (stage == INIT_ALLOCATED) {
        m_intruderCount = 0;
        m_hasTrigger = false;
        m_hasFirstIntruder = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Kept as a handle plus flag; trigger() looks it up again at each use instead of holding a
        // pointer.
        Trigger* found = owner->getComponent<Trigger>();
        m_hasTrigger = found != nullptr;
        m_trigger = found ? found->handle : 0;
        // Spawning at this stage lets each spawned Dweller find its housingName already set when
        // its own level-loaded stage resolves it.
        spawnDwellers();
        const char* path = NodeEvents::ownerPath(*this);
        // Resolved once here; intruderLeft emits through this handle.
        m_firstIntruderLeft = Singleton<EventManager>::instance()->resolveEvent(path,
                                                                                CreatureEvents::firstIntruderLeft);
        ownConnections();
        // Both events come from the trigger on this housing's own node.
        NodeEvents::connect<Housing, &Housing::intruderEntered>(this, path, TriggerEvents::enter);
        NodeEvents::connect<Housing, &Housing::intruderLeft>(this, path, TriggerEvents::leave);
    } else if (stage == INIT_LEVEL_STARTED && owner) {
        // Every dweller has found its housing by now.
        std::vector<Component*> dwellers;
        // Without a pool no Dweller exists, so the warning below fires.
        if (Dweller::_pool)
            Dweller::_pool->getActiveComponents(dwellers);
        bool housesSomeone = false;
        // Scans every active dweller; the short-circuit skips housing() once one match is found.
        for (Component* component : dwellers)
            housesSomeone = housesSomeone || static_cast<Dweller*>(component)->housing() == this;
        // Only a warning: the housing still counts intruders.
        if (!housesSomeone)
            VRN_COMPONENT_LOG(Warning, "no creature dwells here (no Dweller names the housing, no Spawner on the "
                                       "node makes one); its intruders alarm nobody");
    }
}

void Housing::spawnDwellers()
{
    std::vector<Component*> spawners;
    // Every Spawner component on this node, selected by its type id.
    owner->getComponents(&spawners, static_cast<unsigned>(Spawner::_info.id));
    std::vector<Node*> spawned;
    const char* path = NodeEvents::ownerPath(*this);
    for (Component* component : spawners) {
        static_cast<Spawner*>(component)->spawn(0, &spawned);
        // Each spawned node that carries a Dweller is bound to this housing by path name; nodes
        // without one are left alone.
        for (Node* node : spawned)
            if (auto* dweller = node->getComponent<Dweller>())
                dweller->setHousingName(path);
    }
}

void Housing::deInit()
{
    // After deInit, trigger() and firstIntruder() return null without any lookup.
    m_hasTrigger = false;
    m_hasFirstIntruder = false;
    m_intruderCount = 0;
    Component::deInit();
}

Trigger* Housing::trigger() const
{
    return m_hasTrigger ? Trigger::getComponent(m_trigger) : nullptr;
}

Node* Housing::firstIntruder() const
{
    return nodeByHandle(m_firstIntruder, m_hasFirstIntruder);
}

// The list comes from the trigger now, but the returned count is the one stored at the last enter
// or leave, so the two can differ.
uint32_t Housing::getIntruders(std::vector<Node*>& list) const
{
    list.clear();
    if (Trigger* t = trigger())
        t->nodesInside(list);
    return m_intruderCount;
}

void Housing::intruderEntered(void* fixture)
{
    Node* node = fixtureOwner(fixture);
    // A later node entering while a first intruder is held does not replace it.
    if (node && !firstIntruder()) {
        m_firstIntruder = node->handle;
        m_hasFirstIntruder = true;
    }
    Trigger* t = trigger();
    // Re-read from the trigger instead of incremented, so enter and leave never drift apart.
    m_intruderCount = t ? static_cast<uint32_t>(t->contactEntries()) : 0;
}

void Housing::intruderLeft(void* fixture)
{
    Node* node = fixtureOwner(fixture);
    Trigger* t = trigger();
    // Only the first intruder's leaving hands the role on; any other leave just recounts.
    if (node && m_hasFirstIntruder && node->handle == m_firstIntruder) {
        // The successor is the one touching longest, not the first by handle.
        Node* next = m_intruderCount != 0 && t ? t->firstNodeInside() : nullptr;
        if (next == node)
            next = nullptr;
        // Example: A entered first, B is inside. A leaves, so B becomes first and the event
        // carries B's fixture. If A was alone, the flag clears, the handle becomes 0 and the
        // payload is null.
        m_hasFirstIntruder = next != nullptr;
        m_firstIntruder = next ? next->handle : 0;
        Box2dFixture* payload = next ? next->getComponent<Box2dFixture>() : nullptr;
        // Emitted whether or not there is a successor.
        Singleton<EventManager>::instance()->emitEvent(m_firstIntruderLeft, payload);
    }
    // A listener may have destroyed the housing's node; the count is ours
    // only while the trigger still answers.
    t = trigger();
    m_intruderCount = t ? static_cast<uint32_t>(t->contactEntries()) : 0;
}

// --- Dweller ---

void Dweller::describe(ComponentRows<Dweller>& rows)
{
    // Bound with setters, so changing housingName rebinds the housing and changing the flag
    // reconnects the accomplished event.
    rows.bind<&Def::housingName, &Dweller::housingName, &Dweller::setHousingName>(PropertyType::objectName,
                                                                                "housingName")
        .bind<&Def::goHomeOnAccomplished, &Dweller::goHomeOnAccomplished, &Dweller::setGoHomeOnAccomplished>(
            PropertyType::boolType, "goHomeOnAccomplished");
    // hasVisitors is what the brain rows below test.
    rows.objectTable()
        .readOnly<&Dweller::hasVisitors>(PropertyType::boolType, "hasVisitors")
        .readOnly<&Dweller::firstVisitorName>(PropertyType::objectName, "firstVisitorName");
}

void Dweller::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_hasHousing = false;
        m_warnedFlight = false;
    } else if (stage == INIT_TREE_BUILT && owner) {
        // Returning to routine sends the creature home.
        ownConnections();
        NodeEvents::connect<Dweller, &Dweller::goHome>(this, NodeEvents::ownerPath(*this),
                                                       EnvironmentEvents::enterRoutine);
        // The flag may have been set before the node's path was final.
        setGoHomeOnAccomplished(m_settings.goHomeOnAccomplished);
    } else if (stage == INIT_LEVEL_LOADED && owner) {
        // The housing may have named itself at its own tree stage.
        setHousingName(m_settings.housingName);
        // Warns only when a name was given; a dweller with no name stays silent.
        if (m_settings.housingName && !housing())
            VRN_COMPONENT_LOG(Warning, "\"housingName\" \"%s\" names no node with a Housing; the creature has no "
                                       "home",
                              m_settings.housingName);
        // Brain rows and the first flight home need a found housing.
        if (housing()) {
            bindToBrain();
            goHome(nullptr);
        }
    }
}

namespace {

// Part index 0 in the rows below refers to this single "Dweller" part.
const StateTable::Part kDwellerParts[] = {{"Dweller"}};
// Read through this dweller, which holds its housing by handle: a housing
// destroyed while the creature lives then reads as without intruders.
const StateTable::TransitionRow kDwellerTransitions[] = {
    {{"routine"}, nullptr, {{0, "hasVisitors", true}}, "alarm"},
    {{"alarm"}, nullptr, {{0, "hasVisitors", false}}, "routine"},
};
// Built at compile time and shared by every dweller's brain.
constexpr StateTable::Table kDwellerRows = StateTable::table("Dweller", kDwellerTransitions, kDwellerParts);

} // namespace

void Dweller::bindToBrain()
{
    auto* brain = owner->getComponent<CreatureBrain>();
    // The rows name the "routine" state, so a brain without one is left untouched.
    if (!brain || !brain->routineState()) {
        VRN_COMPONENT_LOG(Warning, "no CreatureBrain on the node; housing \"%s\" does not alarm it",
                          m_settings.housingName);
        return;
    }
    brain->addRows(kDwellerRows, BrainPriority::Dweller);
}

void Dweller::deInit()
{
    m_hasHousing = false;
    Component::deInit();
}

void Dweller::setHousingName(const char* name)
{
    m_settings.housingName = Symbolize(name);
    // Cleared first, so a name matching nothing leaves no earlier housing bound.
    m_hasHousing = false;
    // Looked up only by symbol in the node register.
    Node* node =
        m_settings.housingName ? Singleton<NodeManager>::instance()->getNodeBySymbol(m_settings.housingName) : nullptr;
    if (Housing* found = node ? node->getComponent<Housing>() : nullptr) {
        m_housing = found->handle;
        m_hasHousing = true;
    }
}

Housing* Dweller::housing() const
{
    // Resolved by handle at every call, never cached as a pointer.
    return m_hasHousing ? Housing::getComponent(m_housing) : nullptr;
}

Node* Dweller::housingNode() const
{
    Housing* h = housing();
    return h ? h->owner : nullptr;
}

void Dweller::setGoHomeOnAccomplished(bool goHome)
{
    m_settings.goHomeOnAccomplished = goHome;
    // Returns before connecting while the node has no path; the value is still stored, and init
    // reapplies it at tree-built.
    if (!owner || !owner->pathName())
        return;
    ownConnections();
    const char* path = NodeEvents::ownerPath(*this);
    // False disconnects the accomplished event, so toggling switches the reaction off and on.
    if (goHome)
        NodeEvents::connect<Dweller, &Dweller::goHome>(this, path, CreatureEvents::enterAccomplished);
    else
        NodeEvents::disconnect(this, path, CreatureEvents::enterAccomplished);
}

bool Dweller::hasVisitors() const
{
    Housing* h = housing();
    // False without a housing.
    return h && h->hasIntruders();
}

Node* Dweller::firstIntruder() const
{
    Housing* h = housing();
    return h ? h->firstIntruder() : nullptr;
}

const char* Dweller::firstVisitorName() const
{
    Node* first = firstIntruder();
    return first ? first->pathName() : nullptr;
}

uint32_t Dweller::getIntruders(std::vector<Node*>& list) const
{
    Housing* h = housing();
    // Without a housing the list is emptied and the count is 0, the same shape
    // Housing::getIntruders returns.
    if (!h) {
        list.clear();
        return 0;
    }
    return h->getIntruders(list);
}

void Dweller::goHome(void*)
{
    // The payload is ignored, so the same method serves both events and the direct call at level
    // load.
    Node* home = housingNode();
    if (!home || !owner)
        return;
    auto* flight = owner->getComponent<FlyToPosition>();
    if (!flight) {
        // m_warnedFlight limits the warning to once per component.
        if (!m_warnedFlight)
            VRN_COMPONENT_LOG(Warning, "%s", "no FlyToPosition on the node; the creature is not sent home");
        m_warnedFlight = true;
        return;
    }
    flight->setActive(true);
    // Targets the housing's position at call time, so a moved housing is still reached.
    flight->setTarget(home->position());
}

// --- Firefighter ---

void Firefighter::describe(ComponentRows<Firefighter>&) {}

void Firefighter::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Waits for level-loaded and reads the Dweller's stored name, which needs no resolved housing.
    if (stage != INIT_LEVEL_LOADED || !owner)
        return;
    auto* dweller = owner->getComponent<Dweller>();
    const char* housingName = dweller ? dweller->housingName() : nullptr;
    if (!housingName) {
        VRN_COMPONENT_LOG(Warning, "%s", "no housing named by a Dweller on the node; no fire events are heard");
        return;
    }
    ownConnections();
    // Events are connected on the housing's node path, not on this node.
    NodeEvents::connect<Firefighter, &Firefighter::goExtinguish>(this, housingName, BirdEvents::ignition);
    NodeEvents::connect<Firefighter, &Firefighter::backToNormal>(this, housingName, EnvironmentEvents::extinction);
}

} // namespace VarnelGames

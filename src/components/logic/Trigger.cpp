/*
 * Turns the fixtures of its node into sensors and connects to their begin- and end-contact events,
 * counting open contacts per other node in m_contacts. The contact handlers only record changes in
 * m_entered and m_left; updateContacts, run after physics, adds the center checks, cancels an
 * enter and a leave of one node within the same tick, then sends leaves, enters and stays through
 * sendAll. Nodes, fixtures, the body and the trigger itself are held by pool handle and looked up
 * anew each time, so one freed by a listener is skipped. Event handles are resolved at
 * INIT_TREE_BUILT, once the node path is fixed.
 */
#include "components/logic/Trigger.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "components/box2d/Box2dUtils.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"
#include "components/logic/TriggerEvents.h"
#include "components/box2d/ContactEvents.h"

#include <box2d/b2_fixture.h>

#include <algorithm>

namespace VRN {

VRN_REGISTER_COMPONENT(Trigger, Component, UPDATE_AFTER_PHYSICS)

namespace {

EventManager* triggerEvents() { return Singleton<EventManager>::instance(); }
NodeManager* triggerNodes() { return Singleton<NodeManager>::instance(); }

// The scope is the node's path, its id text when it has no path, or empty without an owner.
const char* triggerScope(const Component& component)
{
    if (!component.owner)
        return "";
    const char* path = component.owner->pathName();
    return path ? path : component.owner->idText();
}

// Null for handle 0, for a lookup that finds nothing, and for a component in the FREE state.
template <class T>
T* liveTriggerPart(PoolHandle handle)
{
    T* component = handle ? T::getComponent(handle) : nullptr;
    return component && component->state != Component::FREE ? component : nullptr;
}

// Linear search over short lists; keeps each node in a list at most once.
void addHandleOnce(std::vector<PoolHandle>& set, PoolHandle node)
{
    if (std::find(set.begin(), set.end(), node) == set.end())
        set.push_back(node);
}

void eraseHandle(std::vector<PoolHandle>& set, PoolHandle node)
{
    auto it = std::find(set.begin(), set.end(), node);
    if (it != set.end())
        set.erase(it);
}

// The node of the other fixture in a ContactInfo payload; null when the payload or its fixture is
// missing.
Node* contactOtherNode(void* data)
{
    const auto* info = static_cast<const ContactInfo*>(data);
    return info && info->otherFixture ? info->otherFixture->owner : nullptr;
}

} // namespace

void Trigger::describe(ComponentRows<Trigger>& rows)
{
    rows.settings<&Trigger::m_settings>()
        .bind<&Settings::useSpecificFixture>(PropertyType::objectName, "useSpecificFixture")
        .bind<&Settings::onlyReactOnCenter>(PropertyType::boolType, "onlyReactOnCenter")
        .bind<&Settings::sendStayEvent>(PropertyType::boolType, "sendStayEvent");
    // The two names go through setter and getter, so writing one resolves its event handle at
    // once.
    rows.bind<&Def::enterEventName, &Trigger::enterEventName, &Trigger::setEnterEventName>(PropertyType::symbol,
                                                                                           "enterEventName")
        .bind<&Def::leaveEventName, &Trigger::leaveEventName, &Trigger::setLeaveEventName>(PropertyType::symbol,
                                                                                           "leaveEventName");
}

void Trigger::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_active = true;
        m_body = 0;
        m_settings = Settings();
        m_enter.reset();
        m_leave.reset();
        m_stay.reset();
        m_fixtures.clear();
        m_contacts.clear();
        m_arrivals = 0;
        m_entered.clear();
        m_left.clear();
        m_stayed.clear();
        // Room for the nodes a trigger usually holds at once.
        m_contacts.reserve(ContactRoom);
        m_entered.reserve(ContactRoom);
        m_left.reserve(ContactRoom);
        m_stayed.reserve(ContactRoom);
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;

    if (auto* body = owner->getComponent<Box2dBody>())
        m_body = body->handle;
    // The node's path is final now.
    setEnterEventName(m_settings.enterEventName);
    setLeaveEventName(m_settings.leaveEventName);
    m_stay = triggerEvents()->resolveEvent(eventNamePrefix().c_str(), TriggerEvents::stay);

    // Dropping earlier connections first lets this stage run again without connecting each handler
    // twice.
    triggerEvents()->disconnectReceiver(this);
    m_fixtures.clear();
    // With a specific fixture the contact events are looked up under "<scope>.<fixture name>", so
    // only that fixture's contacts are heard.
    std::string scope = triggerScope(*this);
    if (m_settings.useSpecificFixture) {
        auto* fixture = static_cast<Box2dFixture*>(
            owner->getComponentBySymbol(Box2dFixture::_info.id, Symbolize(m_settings.useSpecificFixture), false));
        if (!fixture) {
            VRN_COMPONENT_LOG(Warning, "the node has no fixture named \"%s\"; the trigger stays inert",
                              m_settings.useSpecificFixture);
            // Leaving before any handler is connected means no node ever counts as inside.
            return;
        }
        m_fixtures.push_back(fixture->handle);
        scope += '.';
        scope += m_settings.useSpecificFixture;
    } else {
        std::vector<Component*> found;
        owner->getComponentsThatImplement(&found, Box2dFixture::_info.id);
        for (Component* fixture : found)
            m_fixtures.push_back(fixture->handle);
    }
    // One connection per handler for the whole scope, not one per fixture.
    triggerEvents()->getEvent(scope.c_str(), ContactEvents::beginContact)->connectMethod<Trigger, &Trigger::onBeginContact>(this);
    triggerEvents()->getEvent(scope.c_str(), ContactEvents::endContact)->connectMethod<Trigger, &Trigger::onEndContact>(this);
    for (Box2dFixture* fixture : fixtures()) {
        fixture->setSensor(true);
        fixture->setUseBeginContactEvent(true);
        fixture->setUseEndContactEvent(true);
        // Switched off before its fixtures were known: filter them out now.
        if (!m_active) {
            fixture->overrideCollisionCategory(0);
            fixture->overrideCollisionGroup(0);
        }
    }
}

void Trigger::deInit()
{
    // Disconnecting first keeps contact events that arrive during teardown away from the lists
    // being cleared.
    triggerEvents()->disconnectReceiver(this);
    m_contacts.clear();
    m_entered.clear();
    m_left.clear();
    m_stayed.clear();
    m_fixtures.clear();
    m_enter.reset();
    m_leave.reset();
    m_stay.reset();
    Component::deInit();
}

void Trigger::toDef(Component::Def* def)
{
    Component::toDef(def);
    // The configured names are stored, not the resolved full names the getters return.
    auto* record = static_cast<Def*>(def);
    record->enterEventName = m_settings.enterEventName;
    record->leaveEventName = m_settings.leaveEventName;
}

std::vector<Box2dFixture*> Trigger::fixtures() const
{
    std::vector<Box2dFixture*> out;
    for (PoolHandle handle : m_fixtures) {
        if (Box2dFixture* fixture = liveTriggerPart<Box2dFixture>(handle))
            out.push_back(fixture);
    }
    return out;
}

// ---- Events -----------------------------------------------------------------------------

std::string Trigger::eventNamePrefix() const
{
    // Example: a node path "level.door" and a component named "trigger" give "level.door.trigger".
    std::string prefix = triggerScope(*this);
    if (m_name) {
        prefix += '.';
        prefix += m_name;
    }
    return prefix;
}

EventHandle Trigger::resolve(const char* custom, const char* event) const
{
    // A custom name is resolved as a global event; otherwise the prefix and the default name, such
    // as "level.door.onEnter".
    if (custom && *custom)
        return triggerEvents()->resolveEvent(custom);
    return triggerEvents()->resolveEvent(eventNamePrefix().c_str(), event);
}

void Trigger::setEnterEventName(const char* name)
{
    // An empty name is kept as null, so toDef writes none and the node's own event applies.
    m_settings.enterEventName = name && *name ? name : nullptr;
    m_enter = resolve(m_settings.enterEventName, TriggerEvents::enter);
}

void Trigger::setLeaveEventName(const char* name)
{
    m_settings.leaveEventName = name && *name ? name : nullptr;
    m_leave = resolve(m_settings.leaveEventName, TriggerEvents::leave);
}

const char* Trigger::enterEventName() const { return m_enter ? Symbolize(m_enter.name()) : nullptr; }

const char* Trigger::leaveEventName() const { return m_leave ? Symbolize(m_leave.name()) : nullptr; }

// ---- Contacts ---------------------------------------------------------------------------

void Trigger::onBeginContact(void* data)
{
    Node* node = contactOtherNode(data);
    if (!node)
        return;
    // count rises for every fixture pair that begins to touch; since is stamped only when the
    // entry is new, so the first arrival gets 1.
    auto [entry, added] = m_contacts.try_emplace(node->handle);
    ++entry->second.count;
    if (added)
        entry->second.since = ++m_arrivals;
    // In center mode the enter waits until updateContacts finds the center inside.
    if (added && !m_settings.onlyReactOnCenter)
        addHandleOnce(m_entered, node->handle);
}

void Trigger::onEndContact(void* data)
{
    Node* node = contactOtherNode(data);
    if (!node)
        return;
    auto entry = m_contacts.find(node->handle);
    // An end without a matching begin is ignored.
    if (entry == m_contacts.end() || entry->second.count == 0)
        return;
    // Only the last open contact ending produces a leave; in center mode only when the center was
    // counted inside.
    if (entry->second.count == 1 && (!m_settings.onlyReactOnCenter || entry->second.centerInside))
        addHandleOnce(m_left, node->handle);
    if (--entry->second.count == 0)
        m_contacts.erase(entry);
}

bool Trigger::isCenterInside(const Node* node) const
{
    if (!node)
        return false;
    // The bodies' nodes stand in the world: their position is a world point.
    const glm::vec2 point = node->position();
    // Any live fixture of the trigger that holds the point counts.
    for (PoolHandle handle : m_fixtures) {
        const Box2dFixture* fixture = liveTriggerPart<Box2dFixture>(handle);
        if (fixture && fixture->isInside(point))
            return true;
    }
    return false;
}

void Trigger::updateContacts()
{
    // The stays are rebuilt each tick, while enters and leaves keep what the contact handlers
    // added since the last update.
    m_stayed.clear();
    for (auto entry = m_contacts.begin(); entry != m_contacts.end();) {
        const PoolHandle key = entry->first;
        Node* node = triggerNodes()->getNode(key);
        if (!node) {
            // Destroyed while touching: nothing is ever sent for it again.
            entry = m_contacts.erase(entry);
            continue;
        }
        NodeInsideInfo& info = entry->second;
        // info stays valid: nothing in the rest of this pass changes m_contacts.
        ++entry;
        // Outside center mode every touching node is a stay, including one that entered this tick;
        // the pass below drops those.
        if (!m_settings.onlyReactOnCenter) {
            m_stayed.push_back(key);
            continue;
        }
        // Inside both times gives a stay, newly inside an enter, newly outside a leave, outside
        // both times nothing.
        const bool inside = isCenterInside(node);
        if (inside && info.centerInside) {
            m_stayed.push_back(key);
        } else if (inside) {
            addHandleOnce(m_entered, key);
            info.centerInside = true;
        } else if (info.centerInside) {
            addHandleOnce(m_left, key);
            info.centerInside = false;
        }
    }
    // Out and back in (or in and out) within one tick: neither event.
    for (std::size_t i = 0; i < m_entered.size();) {
        const PoolHandle key = m_entered[i];
        if (std::find(m_left.begin(), m_left.end(), key) != m_left.end()) {
            eraseHandle(m_left, key);
            m_entered.erase(m_entered.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // A node that really entered gets no stay in the same tick. Example: a node in both
            // enters and leaves is removed from both.
            eraseHandle(m_stayed, key);
            ++i;
        }
    }

    // Leaves go first; false means a listener freed this trigger, so no member may be touched any
    // more.
    if (!m_left.empty() && !sendAll(m_left, m_leave, true))
        return;
    if (!m_entered.empty() && !sendAll(m_entered, m_enter, true))
        return;
    // The stay payload is the node itself, while enter and leave carry the node's fixture
    // component.
    if (m_settings.sendStayEvent)
        sendAll(m_stayed, m_stay, false);
}

bool Trigger::stillMe(PoolHandle self) const
{
    return liveTriggerPart<Trigger>(self) == this;
}

bool Trigger::sendAll(std::vector<PoolHandle>& list, const EventHandle& event, bool fixturePayload)
{
    // The handle is copied because this may be freed by a listener.
    const PoolHandle self = handle;
    // Listeners may destroy nodes, end contacts (which adds to the lists) or
    // free this trigger: the list is read by index and the trigger checked
    // after every event.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Node* node = triggerNodes()->getNode(list[i]);
        // Nodes that are gone, or an unresolved event, are skipped, and the list is still cleared
        // at the end.
        if (!node || !event)
            continue;
        void* payload = node;
        if (fixturePayload) {
            // A node without a Box2dFixture component gets no enter or leave.
            payload = node->getComponent<Box2dFixture>();
            if (!payload)
                continue;
        }
        triggerEvents()->emitEvent(event, payload);
        if (!stillMe(self))
            return false;
    }
    // size() is reread each pass, so nodes a listener adds meanwhile are sent in the same pass
    // before the clear.
    list.clear();
    return true;
}

uint32_t Trigger::nodesInside(std::vector<Node*>& out) const
{
    out.clear();
    for (const auto& [key, info] : m_contacts) {
        // In center mode only nodes whose center is inside count.
        if (m_settings.onlyReactOnCenter && !info.centerInside)
            continue;
        if (Node* node = triggerNodes()->getNode(key))
            out.push_back(node);
    }
    return static_cast<uint32_t>(out.size());
}

Node* Trigger::firstNodeInside() const
{
    Node* first = nullptr;
    uint64_t earliest = 0;
    for (const auto& [key, info] : m_contacts) {
        if (m_settings.onlyReactOnCenter && !info.centerInside)
            continue;
        // Example: entries stamped 3 and 1 yield the node stamped 1.
        if (first && info.since >= earliest)
            continue;
        if (Node* node = triggerNodes()->getNode(key)) {
            first = node;
            earliest = info.since;
        }
    }
    return first;
}

// ---- Activation -------------------------------------------------------------------------

void Trigger::setActive(bool active)
{
    // An unchanged state leaves the fixtures' filters as they are.
    if (active == m_active)
        return;
    m_active = active;
    // Over the handles in place: switching a trigger allocates no list.
    for (PoolHandle handle : m_fixtures) {
        Box2dFixture* fixture = liveTriggerPart<Box2dFixture>(handle);
        if (!fixture)
            continue;
        if (active) {
            // The mask too: switching off wrote the fixture's whole current
            // filter, whose mask is zero until data names one.
            fixture->resetCollisionCategory();
            fixture->resetCollisionMask();
            fixture->resetCollisionGroup();
        } else {
            // Category and group 0 take the fixture out of every collision until activation resets
            // the filter.
            fixture->overrideCollisionCategory(0);
            fixture->overrideCollisionGroup(0);
        }
    }
}

// ---- Contact helpers --------------------------------------------------------------------

Box2dBody* Trigger::getOtherBody(b2Contact* contact) const
{
    // The body is looked up by handle each call, since it may have been freed since init.
    return Box2dUtils::otherBody(liveTriggerPart<Box2dBody>(m_body), contact);
}

Box2dFixture* Trigger::getOtherFixture(b2Contact* contact) const
{
    return Box2dUtils::otherFixture(liveTriggerPart<Box2dBody>(m_body), contact);
}

Box2dFixture* Trigger::getMyFixture(b2Contact* contact) const
{
    return Box2dUtils::myFixture(liveTriggerPart<Box2dBody>(m_body), contact);
}

} // namespace VRN

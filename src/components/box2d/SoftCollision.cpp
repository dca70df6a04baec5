/*
 * Softens contacts with other bodies after a set number of hard pre-solve passes. At level load it
 * turns on pre-solve events for the node's body and begin and end contact events for its fixtures,
 * then listens for all three under the node's scope. Begin contact counts contacts per other body
 * in a table sorted by handle. Pre-solve counts passes and disables the contact once the limit is
 * passed. End contact drops the entry when its last contact ends, so the next touch starts hard
 * again.
 */
#include "components/box2d/SoftCollision.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dManager.h"
#include "core/EventManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"
#include "components/box2d/ContactEvents.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>

#include <algorithm>
#include <vector>

namespace VRN {

VRN_REGISTER_COMPONENT(SoftCollision, Component, UPDATE_NONE)

namespace {

EventManager* softEvents() { return Singleton<EventManager>::instance(); }

const char* softScope(const Node* node)
{
    // A node without a path name is addressed by its id text.
    const char* path = node->pathName();
    return path ? path : node->idText();
}

} // namespace

void SoftCollision::describe(ComponentRows<SoftCollision>& rows)
{
    using S = SoftCollision;
    rows.settings<&S::m_settings>()
        .bind<&Settings::applyToChildren>(PropertyType::boolType, "applyToChildren")
        .bind<&Settings::applyToStaticColliders>(PropertyType::boolType, "applyToStaticColliders")
        .bind<&Settings::numHardCollisions>(PropertyType::u32, "numHardCollisions");
}

void SoftCollision::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_table.clear();
        // Room is taken once at allocation, so inserts made inside the contact callbacks do not
        // allocate until more than 32 other bodies are in the table.
        m_table.reserve(EntriesAhead);
        return;
    }
    if (stage == INIT_LEVEL_LOADED && owner) {
        if (!owner->getComponent<Box2dBody>())
            VRN_COMPONENT_LOG(Warning, "the node has no physics body; nothing becomes soft");
        handleSubscriptions(owner);
    }
}

void SoftCollision::deInit()
{
    softEvents()->disconnectReceiver(this);
    m_table.clear();
    Component::deInit();
}

void SoftCollision::handleSubscriptions(Node* node)
{
    auto* body = node ? node->getComponent<Box2dBody>() : nullptr;
    if (!body)
        return;
    // Pre-solve is switched on for the whole body, but begin and end contact are per fixture, so
    // every fixture of the node is switched on.
    body->setUsePreSolveEvent(true);
    std::vector<Component*> fixtures;
    node->getComponentsThatImplement(&fixtures, Box2dFixture::_info.id);
    for (Component* component : fixtures) {
        auto* fixture = static_cast<Box2dFixture*>(component);
        fixture->setUseBeginContactEvent(true);
        fixture->setUseEndContactEvent(true);
    }
    const char* scope = softScope(node);
    softEvents()->getEvent(scope, ContactEvents::preSolveCollision)
        ->connectMethod<SoftCollision, &SoftCollision::onPreSolveCollision>(this);
    softEvents()->getEvent(scope, ContactEvents::beginContact)->connectMethod<SoftCollision, &SoftCollision::onBeginContact>(this);
    softEvents()->getEvent(scope, ContactEvents::endContact)->connectMethod<SoftCollision, &SoftCollision::onEndContact>(this);
    if (!m_settings.applyToChildren)
        return;
    // A copy: subscribing never changes the tree, but the list is the node's.
    const std::vector<Node*> children = node->children();
    for (Node* child : children)
        handleSubscriptions(child);
}

namespace {

// The other body's handle, or 0 when the event is to be ignored.
PoolHandle otherBodyKey(void* data, bool withStatic)
{
    // A missing payload or other body is ignored, and a static body is ignored unless
    // applyToStaticColliders is set; 0 serves as the ignore mark.
    const auto* info = static_cast<const ContactInfo*>(data);
    if (!info || !info->otherBody)
        return 0;
    const b2Body* body = info->otherBody->body();
    if (!withStatic && body && body->GetType() == b2_staticBody)
        return 0;
    return info->otherBody->handle;
}

} // namespace

std::vector<SoftCollision::Entry>::iterator SoftCollision::find(PoolHandle key)
{
    auto at = std::lower_bound(m_table.begin(), m_table.end(), key,
                               [](const Entry& entry, PoolHandle k) { return entry.first < k; });
    return at != m_table.end() && at->first == key ? at : m_table.end();
}

void SoftCollision::onBeginContact(void* data)
{
    const PoolHandle key = otherBodyKey(data, m_settings.applyToStaticColliders);
    if (!key)
        return;
    // This is the same ordered search as find, but a miss inserts a zeroed entry at the found
    // position, which keeps the table sorted by key.
    auto at = std::lower_bound(m_table.begin(), m_table.end(), key,
                               [](const Entry& entry, PoolHandle k) { return entry.first < k; });
    if (at == m_table.end() || at->first != key)
        at = m_table.insert(at, Entry(key, BodyInsideStats()));
    // Each fixture pair is its own contact, so two touching fixtures give contacts 2 and the entry
    // outlives the first end.
    ++at->second.contacts;
}

void SoftCollision::onEndContact(void* data)
{
    const PoolHandle key = otherBodyKey(data, m_settings.applyToStaticColliders);
    auto entry = key ? find(key) : m_table.end();
    if (entry == m_table.end())
        return;
    // The last end erases the entry, which also resets its pre-solve count.
    if (entry->second.contacts <= 1)
        m_table.erase(entry);
    else
        --entry->second.contacts;
}

void SoftCollision::onPreSolveCollision(void* data)
{
    const PoolHandle key = otherBodyKey(data, m_settings.applyToStaticColliders);
    auto entry = key ? find(key) : m_table.end();
    if (entry == m_table.end())
        return;
    // Unsigned on purpose: 0 hard collisions wraps to "never soft".
    if (entry->second.preSolves > m_settings.numHardCollisions - 1u)
        static_cast<const ContactInfo*>(data)->contact->SetEnabled(false);
    // The count keeps rising past the limit so the test stays true, because Box2D re-enables every
    // contact before each step and the disabling must be repeated on each pass.
    ++entry->second.preSolves;
}

const SoftCollision::BodyInsideStats* SoftCollision::stats(PoolHandle otherBody) const
{
    // This is find's search without changing anything, for readers outside the callbacks.
    auto entry = std::lower_bound(m_table.begin(), m_table.end(), otherBody,
                                  [](const Entry& e, PoolHandle k) { return e.first < k; });
    return entry != m_table.end() && entry->first == otherBody ? &entry->second : nullptr;
}

} // namespace VRN

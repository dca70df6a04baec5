/*
 * Turns the contacts of a node's Box2D body into events on each tick. At the tree-built stage,
 * init resolves one event for the whole body. It also resolves one event per fixture component
 * when the node has several fixtures or a named one. update walks the body's contact list and
 * emits each contact to the body's event, then to the event of the fixture on this body's side.
 * Events and the body are held as handles and looked up at each use.
 */
#include "components/box2d/Box2dContactListener.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dFixture.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "componentsystem/ComponentRows.h"
#include "platform/Logger.h"
#include "components/box2d/ContactEvents.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <string>

namespace VRN {

VRN_REGISTER_COMPONENT(Box2dContactListener, Component, UPDATE_4)

namespace {

EventManager* listenerEvents() { return Singleton<EventManager>::instance(); }

// The scope events are named under: the owner's path name, or its id text when it has no path, or
// empty text when the component has no owner.
const char* listenerScope(const Component& component)
{
    if (!component.owner)
        return "";
    const char* path = component.owner->pathName();
    return path ? path : component.owner->idText();
}

} // namespace

void Box2dContactListener::describe(ComponentRows<Box2dContactListener>& rows)
{
    using C = Box2dContactListener;
    rows.bind<&Def::eventForAllFixtures, &C::eventForAllFixtures, &C::setEventForAllFixtures>(PropertyType::symbol,
                                                                                               "eventForAllFixtures");
}

void Box2dContactListener::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    // Allocation clears all state and puts the settings back to no global name, so nothing from
    // before remains.
    if (stage == INIT_ALLOCATED) {
        m_settings = Settings{};
        m_allFixtures.reset();
        m_body = 0;
        m_fixtureSignals.clear();
        return;
    }
    if (stage != INIT_TREE_BUILT || !owner)
        return;

    // The node's path is final now.
    setEventForAllFixtures(m_settings.eventForAllFixtures);
    m_body = 0;
    m_fixtureSignals.clear();
    auto* body = owner->getComponent<Box2dBody>();
    if (!body) {
        VRN_COMPONENT_LOG(Warning, "the node has no physics body; no contact is reported");
        return;
    }
    // The body is kept as a handle and looked up each tick, so update notices a body component
    // freed later.
    m_body = body->handle;
    std::vector<Component*> fixtures;
    owner->getComponentsThatImplement(&fixtures, Box2dFixture::_info.id);
    if (fixtures.empty()) {
        VRN_COMPONENT_LOG(Warning, "the node has no fixture component; only the body's event is sent");
        return;
    }
    // A single unnamed fixture gets no event of its own, because the body's event already covers
    // it.
    if (fixtures.size() < 2 && !fixtures.front()->name())
        return;
    // place counts every fixture from 1, named or not. For an unnamed fixture, one named "wheel"
    // and another unnamed one, the parts are fixture1, wheel and fixture3.
    int place = 1;
    for (Component* fixture : fixtures) {
        const std::string part = fixture->name() ? std::string(fixture->name()) : "fixture" + std::to_string(place);
        ++place;
        const std::string scope = std::string(listenerScope(*this)) + "." + part;
        // A fixture component listed twice keeps only its first event.
        bool known = false;
        for (const auto& entry : m_fixtureSignals)
            known = known || entry.first == fixture;
        if (!known)
            m_fixtureSignals.emplace_back(static_cast<Box2dFixture*>(fixture),
                                          listenerEvents()->resolveEvent(scope.c_str(), ContactEvents::collision));
    }
}

void Box2dContactListener::setEventForAllFixtures(const char* name)
{
    // A null name and an empty name both select the node-scoped event.
    const char* global = name && *name ? name : nullptr;
    m_settings.eventForAllFixtures = global;
    m_allFixtures = global ? listenerEvents()->resolveEvent(global)
                           : listenerEvents()->resolveEvent(listenerScope(*this), ContactEvents::collision);
}

EventSignal* Box2dContactListener::allFixturesSignal() const { return listenerEvents()->getEvent(m_allFixtures); }

const EventHandle* Box2dContactListener::fixtureEvent(const Box2dFixture* fixture) const
{
    for (const auto& [component, event] : m_fixtureSignals) {
        if (component == fixture)
            return &event;
    }
    return nullptr;
}

EventSignal* Box2dContactListener::fixtureSignal(const Box2dFixture* fixture) const
{
    const EventHandle* event = fixtureEvent(fixture);
    return event ? listenerEvents()->getEvent(*event) : nullptr;
}

void Box2dContactListener::update(UpdateStage)
{
    // Nothing is emitted while the handle is unset, the component is gone or freed, or its body is
    // not built.
    const Box2dBody* component = m_body ? Box2dBody::getComponent(m_body) : nullptr;
    b2Body* body = component && component->state != FREE ? component->body() : nullptr;
    if (!body)
        return;
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        // Each contact edge goes to the body's event once, before any per-fixture event.
        listenerEvents()->emitEvent(m_allFixtures, contact);
        if (m_fixtureSignals.empty())
            continue;
        // This body's side of the contact is fixture A when A belongs to this body, else fixture
        // B.
        b2Fixture* mine = contact->GetFixtureA()->GetBody() == body ? contact->GetFixtureA() : contact->GetFixtureB();
        // Fixtures made by components added later have no event of their own.
        if (const EventHandle* event = fixtureEvent(reinterpret_cast<Box2dFixture*>(mine->GetUserData().pointer)))
            listenerEvents()->emitEvent(*event, contact);
    }
}

} // namespace VRN

/*
 * Owns the Box2D world and steps it on each update. After the step it runs work that was queued
 * while the world was locked, then raises the post-solve events collected during the step. It is
 * also the world's destruction and contact listener. Destruction reports reach joint and fixture
 * components through the Box2D user data. Begin and end contacts become fixture events and
 * pre-solve becomes a body event, all sent inside the step. Post-solve contacts are only recorded
 * during the step and are sent once the world is unlocked. Collision category and group names read
 * from the configuration map to filter bits.
 */
#include "components/box2d/Box2dManager.h"

#include "components/box2d/Box2dBody.h"
#include "components/box2d/Box2dDebugRenderer.h"
#include "components/box2d/Box2dFixture.h"
#include "components/box2d/Box2dJoint.h"
#include "componentsystem/ComponentManager.h"
#include "componentsystem/ComponentPool.h"
#include "core/ConfigurationManager.h"
#include "core/EventManager.h"
#include "core/Initializer.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "platform/Logger.h"
#include "utils/StringUtils.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace VRN {

namespace {

// Used as the world's initial gravity, as the property default, and as the reading when there is
// no world.
constexpr glm::vec2 DEFAULT_GRAVITY(0.0f, -9.81f);
// Every step uses fixed iteration counts; only dt comes from the caller.
constexpr int32 VELOCITY_ITERATIONS = 10;
constexpr int32 POSITION_ITERATIONS = 10;

// Name by name of a list split at spaces, each cut into room and trimmed as
// Symbolize takes it and only looked up (a category is a fixed symbol, and a
// fixture made while the level runs, a spawned crate, allocates nothing
// here): visit gets the name's fixed symbol, or null, until it returns false.
// The trimmed name it stopped at, in room; null when it went through.
template <typename Visit>
const char* eachCategoryName(const char* names, char* room, std::size_t size, Visit visit)
{
    for (const char* cursor = names ? names : ""; *cursor;) {
        const char* end = StringUtils::scanNextToken(cursor, ' ');
        // A name longer than the room is cut to size - 1 bytes. With the 512 bytes used below, at
        // most 511 characters of a name are looked up.
        const std::size_t length = std::min(static_cast<std::size_t>(end - cursor), size - 1);
        std::memcpy(room, cursor, length);
        room[length] = '\0';
        const char* trimmed = StringUtils::trim(room);
        // Pieces that trim to nothing are skipped without a visit. FindFixedSymbol only looks a
        // name up, so a name that was never made a fixed symbol reaches visit as null.
        if (*trimmed && !visit(FindFixedSymbol(trimmed)))
            return trimmed;
        // When end is at the terminator the walk is over; otherwise the cursor steps past the
        // space.
        if (!*end)
            break;
        cursor = end + 1;
    }
    return nullptr;
}

Box2dFixture* fixtureComponent(b2Fixture* fixture)
{
    // The fixture's user data holds its Box2dFixture, or 0.
    return reinterpret_cast<Box2dFixture*>(fixture->GetUserData().pointer);
}

Box2dBody* bodyComponent(b2Fixture* fixture)
{
    return reinterpret_cast<Box2dBody*>(fixture->GetBody()->GetUserData().pointer);
}

// A contact that a listener disabled, or that no longer overlaps, gets no solve event.
bool touchingAndEnabled(b2Contact* contact) { return contact->IsTouching() && contact->IsEnabled(); }

} // namespace

Box2dManager::Box2dManager() = default;

Box2dManager::~Box2dManager() = default;

void Box2dManager::preMain()
{
    PropertyTable<Box2dManager>("Box2dManager")
        .readWrite<&Box2dManager::drawShapes, &Box2dManager::setDrawShapes>(PropertyType::boolType, "drawShapes", false)
        .readWrite<&Box2dManager::drawJoints, &Box2dManager::setDrawJoints>(PropertyType::boolType, "drawJoints", false)
        .readWrite<&Box2dManager::drawCenterOfMass, &Box2dManager::setDrawCenterOfMass>(PropertyType::boolType,
                                                                                         "drawCenterOfMass", false)
        .readWrite<&Box2dManager::gravity, &Box2dManager::setGravity>(PropertyType::V2f, "gravity",
                                                                      DEFAULT_GRAVITY);
}

void Box2dManager::init()
{
    // Existing objects are kept, so calling init again only reattaches the listeners and resets
    // the draw flags.
    if (!m_world)
        m_world = std::make_unique<b2World>(b2Vec2(DEFAULT_GRAVITY.x, DEFAULT_GRAVITY.y));
    if (!m_debugRenderer)
        m_debugRenderer = std::make_unique<Box2dDebugRenderer>();
    m_world->SetDebugDraw(m_debugRenderer.get());
    m_world->SetDestructionListener(this);
    m_world->SetContactListener(this);
    m_drawFlags = 0;
    m_debugRenderer->SetFlags(0);
    // Solve senders are counted before the first step.
    m_recountSolveSenders = true;
    // Room for the contacts of a busy step: a step with more touching
    // bodies than ever before allocates nothing either.
    m_solved.reserve(SolvedContactsAhead);
    // Both vectors are swapped in raiseSolved, so both need the room.
    m_raising.reserve(SolvedContactsAhead);

    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();
    configuration->addConfigurationProperty("gravity", "Box2dManager.gravity", this, nullptr, true, true);
    configuration->addConfigurationProperty("drawShapes", "Box2dManager.drawShapes", this, "debugDraw", true, true);
    configuration->addConfigurationProperty("drawJoints", "Box2dManager.drawJoints", this, "debugDraw", true, true);
    configuration->addConfigurationProperty("drawCenterOfMass", "Box2dManager.drawCenterOfMass", this, "debugDraw",
                                            true, true);
}

void Box2dManager::update(float dt)
{
    // The step counter advances even when there is no world.
    ++m_stepCount;
    if (!m_world)
        return;
    // The sender count is refreshed only when flagged, just before the step whose callbacks read
    // it.
    if (m_recountSolveSenders)
        recountSolveSenders();
    m_world->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    // Queued work runs before the post-solve events, so handlers see the joints and fixtures that
    // were asked for during the step already in place.
    drainPending();
    raiseSolved();
    // A flag written between ticks reaches the view with the next step.
    m_debugRenderer->SetFlags(m_drawFlags);
}

void Box2dManager::drawDebug()
{
    // Nothing is drawn while the renderer's flags are zero, and those flags only change in update.
    if (m_world && m_debugRenderer->GetFlags() != 0)
        m_world->DebugDraw();
}

void Box2dManager::shutdown()
{
    // Queued work is dropped without running, because it may hold pointers into the world about to
    // be deleted.
    m_pending.clear();
    m_solved.clear();
    // Components that outlive the world must not reach its bodies.
    if (m_world) {
        // Each component is told before the world is deleted: joints forget their record bodies,
        // bodies go through forgetBody, and fixtures drop their pointers.
        for (b2Joint* joint = m_world->GetJointList(); joint; joint = joint->GetNext()) {
            if (auto* component = reinterpret_cast<Box2dJoint*>(joint->GetUserData().pointer))
                component->onJointDestroyed();
        }
        for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
            if (auto* component = reinterpret_cast<Box2dBody*>(body->GetUserData().pointer))
                component->forgetBody();
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
                if (Box2dFixture* fixture = fixtureComponent(f))
                    fixture->onFixtureDestroyed(f);
            }
        }
    }
    m_world.reset();
    m_debugRenderer.reset();
}

bool Box2dManager::renewEmptyWorld()
{
    // Refused during a step, while any body exists, or while work is queued, because queued work
    // may hold the old world's joints.
    if (!m_world || m_world->IsLocked() || m_world->GetBodyCount() > 0 || !m_pending.empty())
        return false;
    b2World* world = m_world.get();
    const b2Vec2 gravity = world->GetGravity();
    const bool allowSleeping = world->GetAllowSleeping();
    const bool warmStarting = world->GetWarmStarting();
    const bool continuous = world->GetContinuousPhysics();
    const bool subStepping = world->GetSubStepping();
    const bool autoClearForces = world->GetAutoClearForces();
    // The contact filter is taken from the contact manager, because b2World offers no getter for
    // it.
    b2ContactFilter* filter = world->GetContactManager().m_contactFilter;
    // Rebuilt where it stands: whoever holds the world pointer keeps it.
    world->~b2World();
    world = new (world) b2World(gravity);
    world->SetAllowSleeping(allowSleeping);
    world->SetWarmStarting(warmStarting);
    world->SetContinuousPhysics(continuous);
    world->SetSubStepping(subStepping);
    world->SetAutoClearForces(autoClearForces);
    world->SetContactFilter(filter);
    world->SetDebugDraw(m_debugRenderer.get());
    world->SetDestructionListener(this);
    world->SetContactListener(this);
    // Recorded contacts belonged to the old world.
    m_solved.clear();
    m_recountSolveSenders = true;
    return true;
}

void Box2dManager::recountSolveSenders()
{
    m_recountSolveSenders = false;
    // Counts the bodies that have a pre-solve or post-solve event; a count of zero lets PreSolve
    // and PostSolve return at once.
    unsigned senders = 0;
    for (b2Body* body = m_world->GetBodyList(); body; body = body->GetNext()) {
        const auto* component = reinterpret_cast<const Box2dBody*>(body->GetUserData().pointer);
        if (component && (component->preSolveEvent() || component->postSolveEvent()))
            ++senders;
    }
    m_solveSenders = senders;
}

// ---- Debug view -------------------------------------------------------------------------

void Box2dManager::setDebugDrawFlag(bool on, uint32_t flags)
{
    if (on)
        m_drawFlags |= flags;
    else
        m_drawFlags &= ~flags;
}

void Box2dManager::setDebugPrimitives(DebugPrimitives* target)
{
    if (m_debugRenderer)
        m_debugRenderer->setTarget(target);
}

glm::vec2 Box2dManager::gravity() const
{
    if (!m_world)
        return DEFAULT_GRAVITY;
    const b2Vec2 g = m_world->GetGravity();
    return glm::vec2(g.x, g.y);
}

void Box2dManager::setGravity(const glm::vec2& gravity)
{
    if (m_world)
        m_world->SetGravity(b2Vec2(gravity.x, gravity.y));
}

// ---- Collision names --------------------------------------------------------------------

void Box2dManager::loadConfiguration()
{
    ConfigurationManager* configuration = Singleton<ConfigurationManager>::instance();
    // For example, wall = 3 gives 1 << 2 = 4, while wall = 17 is warned about and gives 0.
    if (const ConfigurationManager::Group* group = configuration->getGroup("collisionCategories")) {
        for (const auto& [key, entry] : group->entries) {
            // A text that is no whole number is said, and gives none.
            int32_t number = 0;
            // A failed read leaves number at 0, which gives no bit and no warning.
            if (configuration->read(entry, PropertyType::i32, &number) && (number < 1 || number > 16))
                VRN_LOG(Warning,
                        "Configuration \"collisionCategories\": \"%s\" %d is not a category from 1 to 16; the name "
                        "gives no bit (\"%s\" row %d)",
                        key, static_cast<int>(number), entry->file ? entry->file : "set at run time", entry->row);
            // 1..16 give one bit each; 0 and anything above 16 give none
            // (a number is not wrapped round onto another's bit).
            const auto bits = number >= 1 && number <= 16 ? static_cast<uint16_t>(1u << (number - 1)) : uint16_t(0);
            // emplace keeps a name's earlier bits, so loading again without clearCollisionNames
            // changes no existing name.
            m_categories.emplace(FixedSymbolize(key), bits);
        }
    }
    if (const ConfigurationManager::Group* group = configuration->getGroup("collisionGroups")) {
        for (const auto& [key, entry] : group->entries) {
            int32_t number = 0;
            configuration->read(entry, PropertyType::i32, &number);
            // Groups take the number without a range check and cut it to 16 bits, so -1 is kept as
            // 65535. A failed read gives 0.
            m_groups.emplace(FixedSymbolize(key), static_cast<uint16_t>(number));
        }
    }
}

void Box2dManager::clearCollisionNames()
{
    m_categories.clear();
    m_groups.clear();
}

uint16_t Box2dManager::collisionCategoryBySymbol(const char* symbol) const
{
    auto it = m_categories.find(symbol);
    // A name that is not configured gives 0.
    return it == m_categories.end() ? 0 : it->second;
}

uint16_t Box2dManager::collisionCategory(const char* names) const
{
    // With wall = 3 and player = 1, "wall player" gives 4 | 1 = 5. Unknown names add nothing.
    uint16_t bits = 0;
    // A buffer on the stack, so the lookup allocates nothing.
    char name[512];
    eachCategoryName(names, name, sizeof name, [&](const char* symbol) {
        bits |= symbol ? collisionCategoryBySymbol(symbol) : uint16_t(0);
        return true;
    });
    return bits;
}

const char* Box2dManager::unknownCollisionCategory(const char* names, char* out, std::size_t room) const
{
    // With no categories configured, no name counts as unknown.
    if (m_categories.empty() || !out || room == 0)
        return nullptr;
    const char* unknown = eachCategoryName(names, out, room, [&](const char* symbol) {
        return symbol && m_categories.find(symbol) != m_categories.end();
    });
    // trim may return a pointer past leading blanks inside out, so the name is moved to out's
    // start; memmove is used because the two ranges overlap.
    if (unknown && unknown != out)
        std::memmove(out, unknown, std::strlen(unknown) + 1);
    return unknown ? out : nullptr;
}

uint16_t Box2dManager::collisionCategory(const std::vector<const char*>& names) const
{
    uint16_t bits = 0;
    // The entries are already symbols, so they are looked up directly without splitting or
    // trimming.
    for (const char* name : names)
        bits |= collisionCategoryBySymbol(name);
    return bits;
}

const char* Box2dManager::collisionCategory(uint16_t bits) const
{
    std::string names;
    // Every configured name that shares a bit with the argument is listed, in map order. Two names
    // on one bit both appear, and no match gives null.
    for (const auto& [name, categoryBits] : m_categories) {
        if ((categoryBits & bits) == 0)
            continue;
        if (!names.empty())
            names += ' ';
        names += name;
    }
    if (names.empty())
        return nullptr;
    // Level symbols keep 511 bytes; a longer list stays whole as a fixed one.
    return names.size() < 512 ? Symbolize(names.c_str()) : FixedSymbolize(names.c_str());
}

uint16_t Box2dManager::collisionGroup(const char* name) const
{
    // Null or empty gives group 0, as does a name that is not configured.
    if (!name || !*name)
        return 0;
    auto it = m_groups.find(FixedSymbolize(name));
    return it == m_groups.end() ? 0 : it->second;
}

const char* Box2dManager::collisionGroup(uint16_t group) const
{
    // Gives the first name in map order whose number matches.
    for (const auto& [name, number] : m_groups) {
        if (number == group)
            return name;
    }
    return nullptr;
}

// ---- Joints -----------------------------------------------------------------------------

void Box2dManager::getJointComponents(std::vector<Box2dJoint*>& out, const Box2dBody* body) const
{
    if (!m_world || !body)
        return;
    // Matches by the body component pointer kept in each b2Body's user data. Results are appended,
    // and out is not cleared.
    const auto key = reinterpret_cast<uintptr_t>(body);
    for (b2Joint* joint = m_world->GetJointList(); joint; joint = joint->GetNext()) {
        // A joint waiting for its destruction after the step names nobody.
        auto* component = reinterpret_cast<Box2dJoint*>(joint->GetUserData().pointer);
        if (component
            && (joint->GetBodyA()->GetUserData().pointer == key || joint->GetBodyB()->GetUserData().pointer == key))
            out.push_back(component);
    }
}

Box2dJoint* Box2dManager::getJointComponent(const Box2dBody* body) const
{
    std::vector<Box2dJoint*> joints;
    getJointComponents(joints, body);
    // The first one in the world's joint list order.
    return joints.empty() ? nullptr : joints.front();
}

// ---- Work the locked world refuses ------------------------------------------------------

bool Box2dManager::isLocked() const { return m_world && m_world->IsLocked(); }

void Box2dManager::runUnlocked(std::function<void()> work)
{
    if (!work)
        return;
    // Outside a step the work runs at once, before this call returns. Inside a step it waits for
    // drainPending.
    if (isLocked())
        m_pending.push_back(std::move(work));
    else
        work();
}

void Box2dManager::drainPending()
{
    // Work may queue more work (a model moved after the step steps again).
    while (!m_pending.empty()) {
        // Swapping the queue out each round means work queued by running work lands in the next
        // round instead of growing the vector being iterated.
        std::vector<std::function<void()>> batch;
        batch.swap(m_pending);
        for (auto& work : batch)
            work();
    }
}

// ---- Box2D callbacks --------------------------------------------------------------------

void Box2dManager::SayGoodbye(b2Joint* joint)
{
    // Box2D calls these while destroying a body along with its joints and fixtures. Joints whose
    // user data destroyJoint cleared are skipped.
    if (auto* component = reinterpret_cast<Box2dJoint*>(joint->GetUserData().pointer))
        component->onJointDestroyed();
}

void Box2dManager::SayGoodbye(b2Fixture* fixture)
{
    if (Box2dFixture* component = fixtureComponent(fixture))
        component->onFixtureDestroyed(fixture);
}

namespace {

// Begin and end events go to side A first, then to side B, each told the
// other side.
void routeTouch(b2Contact* contact, const EventHandle& (Box2dFixture::*eventOf)() const)
{
    EventManager* events = Singleton<EventManager>::instance();
    // One info object serves both sides; only otherBody and otherFixture change between the two
    // emits.
    ContactInfo info;
    info.contact = contact;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    Box2dFixture* fa = fixtureComponent(a);
    Box2dFixture* fb = fixtureComponent(b);
    // A side with no fixture component, or whose event is switched off, is skipped.
    if (fa && (fa->*eventOf)()) {
        info.otherBody = bodyComponent(b);
        info.otherFixture = fb;
        events->emitEvent((fa->*eventOf)(), &info);
    }
    if (fb && (fb->*eventOf)()) {
        info.otherBody = bodyComponent(a);
        info.otherFixture = fa;
        events->emitEvent((fb->*eventOf)(), &info);
    }
}

} // namespace

void Box2dManager::BeginContact(b2Contact* contact) { routeTouch(contact, &Box2dFixture::beginContactEvent); }

void Box2dManager::EndContact(b2Contact* contact) { routeTouch(contact, &Box2dFixture::endContactEvent); }

void Box2dManager::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // Every contact returns here when no body sends solve events, as of the last recount.
    if (m_solveSenders == 0)
        return;
    EventManager* events = Singleton<EventManager>::instance();
    ContactInfo info;
    info.contact = contact;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    Box2dBody* ba = bodyComponent(a);
    Box2dBody* bb = bodyComponent(b);
    if (ba && ba->preSolveEvent() && touchingAndEnabled(contact)) {
        info.otherBody = bb;
        info.otherFixture = fixtureComponent(b);
        events->emitEvent(ba->preSolveEvent(), &info);
    }
    // Tested again: side A's listener may have disabled the contact.
    if (bb && bb->preSolveEvent() && touchingAndEnabled(contact)) {
        info.otherBody = ba;
        info.otherFixture = fixtureComponent(a);
        events->emitEvent(bb->preSolveEvent(), &info);
    }
}

void Box2dManager::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    // Only recorded here: the handlers run after the step, when the world accepts changes. The
    // impulse is copied because Box2D's pointer only lasts for this callback.
    if (m_solveSenders == 0 || !touchingAndEnabled(contact))
        return;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    Box2dBody* ba = bodyComponent(a);
    Box2dBody* bb = bodyComponent(b);
    SolvedContact record;
    record.contact = contact;
    if (impulse)
        record.impulse = *impulse;
    if (ba && ba->postSolveEvent()) {
        record.sender = ba;
        // The handle and b2Body are kept so raiseSolved can tell whether the sender is still the
        // same object with the same body.
        record.senderHandle = ba->handle;
        record.senderBody = a->GetBody();
        record.otherBody = bb;
        record.otherFixture = fixtureComponent(b);
        m_solved.push_back(record);
    }
    if (bb && bb->postSolveEvent()) {
        record.sender = bb;
        record.senderHandle = bb->handle;
        record.senderBody = b->GetBody();
        record.otherBody = ba;
        record.otherFixture = fixtureComponent(a);
        m_solved.push_back(record);
    }
}

namespace {

// The contact is still one of the body's (neither side was destroyed by an
// earlier handler).
bool stillTouches(b2Body* body, const b2Contact* contact)
{
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
        if (edge->contact == contact)
            return true;
    return false;
}

} // namespace

void Box2dManager::raiseSolved()
{
    if (m_solved.empty())
        return;
    // Handlers may step nothing, but a nested raise must not see this batch.
    m_raising.swap(m_solved);
    m_solved.clear();
    EventManager* events = Singleton<EventManager>::instance();
    // Senders are checked against the body pool by handle.
    IComponentPool* bodies = Singleton<ComponentManager>::instance()->pool(static_cast<unsigned>(Box2dBody::_info.id));
    for (SolvedContact& record : m_raising) {
        // An earlier handler may have taken the body, its node or the contact.
        if (!bodies || bodies->getComponentBase(record.senderHandle) != record.sender)
            continue;
        // The component may have made a new b2Body or switched its event off since the step.
        if (record.sender->body() != record.senderBody || !record.sender->postSolveEvent())
            continue;
        // The contact pointer is only compared against the body's list, so a contact already
        // destroyed is never read.
        if (!stillTouches(record.senderBody, record.contact))
            continue;
        ContactInfo info;
        info.contact = record.contact;
        // Points into m_raising and is only valid while this emit runs.
        info.impulse = &record.impulse;
        info.otherBody = record.otherBody;
        info.otherFixture = record.otherFixture;
        events->emitEvent(record.sender->postSolveEvent(), &info);
    }
    // Clearing keeps the capacity, so the next swap hands m_solved its room back.
    m_raising.clear();
}

} // namespace VRN

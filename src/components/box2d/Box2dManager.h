#pragma once
// The one physics world, stepped once per simulation tick; the collision
// category and group names of the running level; contacts turned into node
// events; the world's debug view.

#include <box2d/b2_world_callbacks.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class b2World;

namespace VRN {

class Box2dBody;
class Box2dDebugRenderer;
class Box2dFixture;
class Box2dJoint;
class DebugPrimitives;

// What each of the four contact events hands its listeners. One record serves
// both sides of a contact: the other side's fields are overwritten between
// the two emits, so listeners read it during the call only.
struct ContactInfo {
    b2Contact* contact = nullptr;
    // Only for "onPostSolveCollision".
    const b2ContactImpulse* impulse = nullptr;
    Box2dBody* otherBody = nullptr;
    Box2dFixture* otherFixture = nullptr;
};

class Box2dManager : public b2DestructionListener, public b2ContactListener {
public:
    // Box2D's draw flags.
    static constexpr uint32_t DRAW_SHAPES = 0x0001;
    static constexpr uint32_t DRAW_JOINTS = 0x0002;
    static constexpr uint32_t DRAW_CENTER_OF_MASS = 0x0010;

    Box2dManager();
    ~Box2dManager() override;
    Box2dManager(const Box2dManager&) = delete;
    Box2dManager& operator=(const Box2dManager&) = delete;

    static void preMain();

    // World, debug renderer, listeners, and the configuration bindings of
    // "gravity" and the group "debugDraw".
    void init();
    // One step, then the work the locked world refused, then the draw flags.
    void update(float dt);
    void drawDebug();
    void shutdown();
    // Fills the name tables from the configuration groups
    // "collisionCategories" and "collisionGroups".
    void loadConfiguration();
    // Empties both name tables (level unload).
    void clearCollisionNames();
    // At level unload: a world that holds nothing more starts afresh in
    // place (the same world, gravity, settings and listeners), so the next
    // level's bodies, fixtures and contacts do not inherit the memory order
    // of Box2D's allocators and broad-phase the last level left. That order
    // decides the order Box2D solves them in: without this a level plays
    // differently after another one, and steps slower. False (the world
    // kept as it is) while it holds a body or waits for work.
    bool renewEmptyWorld();

    b2World* world() const { return m_world.get(); }
    // Steps taken since start (diagnostics).
    unsigned stepCount() const { return m_stepCount; }

    glm::vec2 gravity() const;
    void setGravity(const glm::vec2& gravity);

    void setDebugDrawFlag(bool on, uint32_t flags);
    uint32_t debugDrawFlags() const { return m_drawFlags; }
    bool drawShapes() const { return (m_drawFlags & DRAW_SHAPES) != 0; }
    void setDrawShapes(bool on) { setDebugDrawFlag(on, DRAW_SHAPES); }
    bool drawJoints() const { return (m_drawFlags & DRAW_JOINTS) != 0; }
    void setDrawJoints(bool on) { setDebugDrawFlag(on, DRAW_JOINTS); }
    bool drawCenterOfMass() const { return (m_drawFlags & DRAW_CENTER_OF_MASS) != 0; }
    void setDrawCenterOfMass(bool on) { setDebugDrawFlag(on, DRAW_CENTER_OF_MASS); }
    // Where the debug view draws; null restores the immediate primitives.
    void setDebugPrimitives(DebugPrimitives* target);

    // Category names (interned symbols) to bits; unknown names add nothing.
    uint16_t collisionCategoryBySymbol(const char* symbol) const;
    uint16_t collisionCategory(const char* names) const;
    uint16_t collisionCategory(const std::vector<const char*>& names) const;
    // The first of the blank-separated names that no category has, copied
    // into `out` (cut to `room`); null when each has one, or when the
    // configuration defines no category at all. Looks up only, as above.
    const char* unknownCollisionCategory(const char* names, char* out, std::size_t room) const;
    // The names of every category sharing a bit with `bits`, blank-separated
    // in table order, as one symbol; null when none does.
    const char* collisionCategory(uint16_t bits) const;
    // Group name to Box2D's 16-bit group index; 0 for an unknown name.
    uint16_t collisionGroup(const char* name) const;
    // The first name in table order with that number; null when none has it.
    const char* collisionGroup(uint16_t group) const;

    // The joint components of every joint whose body A or B is the body's.
    void getJointComponents(std::vector<Box2dJoint*>& out, const Box2dBody* body) const;
    Box2dJoint* getJointComponent(const Box2dBody* body) const;

    // Work on the world that Box2D refuses inside its step (creating,
    // destroying, type changes, transforms): run at once when the world is
    // free, else queued and run right after the step, in order.
    void runUnlocked(std::function<void()> work);
    bool isLocked() const;
    std::size_t pendingWork() const { return m_pending.size(); }

    // Bodies that send a solve event: while none does, Box2D's solve
    // callbacks for every contact of every step return at once. The count
    // never falls below the truth: a sender counts when it starts (or gets
    // its body), one that stops or goes is counted off before the next step.
    void solveSenderAdded() { ++m_solveSenders; }
    void solveSenderGone() { m_recountSolveSenders = true; }

    // b2DestructionListener
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
    // b2ContactListener
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

private:
    void drainPending();
    void recountSolveSenders();
    // Post-solve events wait for the end of the step: their handlers may
    // reach joints and bodies, which the locked world refuses.
    void raiseSolved();

    struct SolvedContact {
        Box2dBody* sender = nullptr;
        uint32_t senderHandle = 0;
        b2Body* senderBody = nullptr;
        b2Contact* contact = nullptr;
        b2ContactImpulse impulse{};
        Box2dBody* otherBody = nullptr;
        Box2dFixture* otherFixture = nullptr;
    };
    // Reused from step to step.
    static constexpr std::size_t SolvedContactsAhead = 512;
    std::vector<SolvedContact> m_solved;
    std::vector<SolvedContact> m_raising;

    std::unique_ptr<b2World> m_world;
    std::unique_ptr<Box2dDebugRenderer> m_debugRenderer;
    uint32_t m_drawFlags = 0;
    unsigned m_stepCount = 0;
    unsigned m_solveSenders = 0;
    bool m_recountSolveSenders = false;
    // Keyed by symbol identity, so iteration follows the symbols' addresses.
    std::map<const char*, uint16_t> m_categories;
    std::map<const char*, uint16_t> m_groups;
    std::vector<std::function<void()>> m_pending;
};

} // namespace VRN

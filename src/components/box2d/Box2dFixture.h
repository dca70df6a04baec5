#pragma once
// The shape, material and collision filter of a node's body: the convex
// pieces of an outline (the node's own Path or a descendant's) as polygon
// fixtures, or one circle around it, on the body of the component's node.
// Each Box2D fixture carries a pointer back to this component in its user
// data. Several fixture components may share a node's body.

#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <box2d/b2_fixture.h>

#include <glm/fwd.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace VRN {

class Box2dBody;
class Node;
class Path;

class Box2dFixture : public Component {
    VRN_COMPONENT(Box2dFixture)
    static void staticInitialise();
public:
    // b2Shape::Type values.
    enum ShapeType : int32_t { circle = 0, polygon = 2 };
    // Pieces of one outline that become fixtures.
    static constexpr uint32_t MaxPieces = 64;

    struct Settings {
        // Path of the descendant whose Path gives the outline; none for the
        // node's own.
        const char* pathName = nullptr;
        int32_t shapeType = polygon;
    };
    struct Def : Component::Def, Settings {
        float density = 0.1f;
        float friction = 0.0f;
        float restitution = 0.0f;
        bool sensor = false;
        // Category names separated by blanks, and one group name.
        const char* collisionCategory = nullptr;
        const char* collisionMask = nullptr;
        const char* collisionGroup = nullptr;
        bool useBeginContactEvent = false;
        bool useEndContactEvent = false;
    };

    // Room for the fixtures of a few pieces, made with the slot's object.
    Box2dFixture() { m_fixtures.reserve(4); }

    // Stage 0 resets the component; stage 2 makes the fixtures under the
    // node's final path and looks the contact events up again.
    void init(void* data, InitStage stage) override;
    void deInit() override;

    // Remakes the fixtures from the outline. Without applyCurrentFilter the
    // new fixtures keep the configured filter, whatever the current one is.
    // On a locked world the work waits until the step is over.
    void resetFixtures(bool applyCurrentFilter = false);
    void destroyFixtures();
    // Mirrors every fixture in x (horizontal) or y, keeping its material and
    // giving it the current filter. Deferred past a running step.
    void flip(bool horizontal);
    // Whether any fixture holds the world point at its body's transform.
    bool isInside(const glm::vec2& worldPoint) const;
    // The Box2D body destroyed the fixture with itself.
    void onFixtureDestroyed(b2Fixture* fixture);

    const std::vector<b2Fixture*>& fixtures() const { return m_fixtures; }
    // The first fixture, or null.
    b2Fixture* fixture() const { return m_fixtures.empty() ? nullptr : m_fixtures.front(); }
    // The body component of the body carrying the fixtures; null without any.
    Box2dBody* body() const;
    // The outline's extent ((2r, 2r) for a circle); (0, 0) until made.
    glm::vec2 size() const { return m_size; }

    float density() const { return m_def.density; }
    // Box2D's mass of the body follows at once; the body's model mass only
    // at its next resetMassData.
    void setDensity(float density);
    // Contacts already touching keep the values they began with.
    float friction() const { return m_def.friction; }
    void setFriction(float friction);
    float restitution() const { return m_def.restitution; }
    void setRestitution(float restitution);
    bool sensor() const { return m_def.isSensor; }
    void setSensor(bool sensor);

    // Collision filter by name, in two layers. Setting sets the configured
    // value (what new fixtures get) and the current one; an override sets
    // the current one only, a reset copies the configured value back. Null
    // or empty names given to the setters change nothing; an empty name
    // given to an override resolves to 0. The value forms take the bits
    // as int so that a literal 0 picks them.
    const char* collisionCategory() const;
    void setCollisionCategory(const char* names);
    const char* collisionMask() const;
    void setCollisionMask(const char* names);
    const char* collisionGroup() const;
    void setCollisionGroup(const char* name);
    void overrideCollisionCategory(const char* names);
    void overrideCollisionCategory(int bits);
    void overrideCollisionMask(const char* names);
    void overrideCollisionMask(int bits);
    void overrideCollisionGroup(const char* name);
    void overrideCollisionGroup(int group);
    void resetCollisionCategory();
    void resetCollisionMask();
    void resetCollisionGroup();
    void applyCurrentFilter();
    uint16_t collisionCategoryBits() const { return m_currentCategory; }
    uint16_t collisionMaskBits() const { return m_currentMask; }
    int16_t collisionGroupBits() const { return m_currentGroup; }

    // "onBeginContact" and "onEndContact" in the scope "<node path>" or,
    // for a named component, "<node path>.<name>"; held while switched on.
    bool useBeginContactEvent() const { return static_cast<bool>(m_beginContact); }
    void setUseBeginContactEvent(bool on);
    bool useEndContactEvent() const { return static_cast<bool>(m_endContact); }
    void setUseEndContactEvent(bool on);
    // Switched off (sending nothing) while the event is not used.
    const EventHandle& beginContactEvent() const { return m_beginContact; }
    const EventHandle& endContactEvent() const { return m_endContact; }

    // Path name and shape type are stored as they stand: the fixtures change
    // at the next resetFixtures.
    const Settings& settings() const { return m_settings; }

private:
    // A category or mask naming a category the configuration lacks: said
    // once per property and name, naming the first node that asked.
    void sayUnknownCategory(const char* property, const char* names) const;
    EventHandle contactEvent(const char* event) const;
    b2Body* ownBody() const;
    // The node whose Path gives the outline, with the placement of its
    // points in the node's frame; null (logged) when there is none.
    Path* outline(glm::mat3x2* placement) const;
    void makePolygons(b2Body* body, const Path& path, const glm::mat3x2& placement);
    void makeCircle(b2Body* body, const Path& path, const glm::mat3x2& placement);
    b2Fixture* createFixture(b2Body* body, const b2Shape& shape);

    Settings m_settings;
    // The template of every fixture made: material and configured filter.
    b2FixtureDef m_def;
    std::vector<b2Fixture*> m_fixtures;
    glm::vec2 m_size{0.0f, 0.0f};
    uint16_t m_currentCategory = 0;
    uint16_t m_currentMask = 0;
    int16_t m_currentGroup = 0;
    EventHandle m_beginContact;
    EventHandle m_endContact;
};

} // namespace VRN

#pragma once
// The shape of a node's body: one circle or box fixture on the body of its
// node, carrying a pointer back to this component in its user data.

#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>

class b2Fixture;

namespace VRN {

class Box2dBody;

class Box2dFixture : public Component {
    VRN_COMPONENT(Box2dFixture)
public:
    // b2Shape::Type values.
    enum ShapeType : int32_t { circle = 0, polygon = 2 };

    struct Def : Component::Def {
        float density = 0.1f;
        bool sensor = false;
        int32_t shapeType = polygon;
        // Circle radius, or the box's half extents, centred on the body.
        float radius = 0.5f;
        glm::vec2 halfSize{0.5f, 0.5f};
        // Category names separated by blanks, and one group name.
        const char* collisionCategory = nullptr;
        const char* collisionMask = nullptr;
        const char* collisionGroup = nullptr;
        bool useBeginContactEvent = false;
        bool useEndContactEvent = false;
    };

    void init(void* data, InitStage stage) override;
    void deInit() override;

    // Remakes the fixture on the node's body from the current settings.
    void resetFixtures();
    void destroyFixtures();
    // The Box2D body destroyed the fixture with itself.
    void onFixtureDestroyed(b2Fixture* fixture);

    b2Fixture* fixture() const { return m_fixture; }
    // The body component of the body carrying the fixture; null without one.
    Box2dBody* body() const;

    float density() const { return m_density; }
    void setDensity(float density);
    bool sensor() const { return m_sensor; }
    void setSensor(bool sensor);

    // Collision filter by name. Setting sets the configured value (what new
    // fixtures get) and the current one; an override sets the current one
    // only, a reset copies the configured value back. Null or empty names
    // given to the setters change nothing.
    const char* collisionCategory() const;
    void setCollisionCategory(const char* names);
    const char* collisionMask() const;
    void setCollisionMask(const char* names);
    const char* collisionGroup() const;
    void setCollisionGroup(const char* name);
    void overrideCollisionCategory(uint16_t bits);
    void overrideCollisionMask(uint16_t bits);
    void overrideCollisionGroup(uint16_t group);
    void resetCollisionCategory();
    void resetCollisionMask();
    void resetCollisionGroup();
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

    // Set from the record (defaults there) at allocation and on every load.
    int32_t m_shapeType = polygon;
    float m_radius = 0.0f;
    glm::vec2 m_halfSize{0.0f, 0.0f};

private:
    EventHandle contactEvent(const char* event) const;
    void applyCurrentFilter();

    b2Fixture* m_fixture = nullptr;
    float m_density = 0.1f;
    bool m_sensor = false;
    // Configured filter: Box2D's defaults until data names categories.
    uint16_t m_category = 0x0001;
    uint16_t m_mask = 0xFFFF;
    int16_t m_group = 0;
    uint16_t m_currentCategory = 0;
    uint16_t m_currentMask = 0;
    int16_t m_currentGroup = 0;
    EventHandle m_beginContact;
    EventHandle m_endContact;
};

} // namespace VRN

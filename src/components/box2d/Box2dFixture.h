#pragma once
// The shape of a node's body: one circle or box fixture on the body of its
// node, carrying a pointer back to this component in its user data.

#include "componentsystem/ComponentRegistration.h"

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

    // Set from the record (defaults there) at allocation and on every load.
    int32_t m_shapeType = polygon;
    float m_radius = 0.0f;
    glm::vec2 m_halfSize{0.0f, 0.0f};

private:
    b2Fixture* m_fixture = nullptr;
    float m_density = 0.0f;
    bool m_sensor = false;
};

} // namespace VRN

#pragma once
// Lays an interface node out against a reference area: its parent's box
// when it follows its parent's transform, else the 1920 x 1080 design
// resolution. Its extents are stretched per axis, then the node is placed at
// a fraction of the area, moved for edge alignment so that its box's edge
// lies on that point (half the box for a box centred on the node), and by
// an offset. Runs when the level has loaded and whenever snap is called.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VRN {

namespace Stretch {
// Labels of the enumeration "StretchMode".
enum Mode : int32_t { max = 0, fixed = 1, half = 2, relative = 3, none = 4 };
// Labels of the enumeration "Alignment".
enum Alignment : int32_t { center = 0, left = 1, top = 2, right = 3, bottom = 4 };
} // namespace Stretch

class Snap : public Component {
    VRN_COMPONENT(Snap)
    static void staticInitialise();
public:
    struct Settings {
        // The node's place as a fraction of the area.
        glm::vec2 direction{0.0f, 0.0f};
        glm::vec2 offset{0.0f, 0.0f};
        // Taken off the stretched extents.
        glm::vec2 padding{0.0f, 0.0f};
        int32_t stretchX = Stretch::relative;
        int32_t stretchY = Stretch::relative;
        int32_t alignment = Stretch::center;
    };
    struct Def : Component::Def, Settings {};

    static constexpr float DesignWidth = 1920.0f;
    static constexpr float DesignHeight = 1080.0f;

    // Stage 3: the area (parent's box or the design resolution), then snap.
    void init(void* data, InitStage stage) override;
    void deInit() override;

    // Stretches the node's extents and places the node in the area found
    // when the level loaded.
    void snap();

    const glm::vec2& area() const { return m_area; }
    const glm::vec2& referenceSize() const { return m_referenceSize; }

    // Stored as it stands; it takes effect at the next snap.
    void setDirection(const glm::vec2& direction) { m_settings.direction = direction; }

    const Settings& settings() const { return m_settings; }

private:
    void stretch();
    void place();

    Settings m_settings;

    glm::vec2 m_area{0.0f, 0.0f};
    glm::vec2 m_referenceSize{0.0f, 0.0f};
};

} // namespace VRN

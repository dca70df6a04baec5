#pragma once
// Base of every component with a two-dimensional extent (render components,
// paths, grids, particle systems ...). Its size and centre make up the
// owning node's local bounding box.
#include "componentsystem/ComponentRegistration.h"

#include <glm/vec2.hpp>

namespace VRN {

class Spatial2d : public Component {
    VRN_COMPONENT(Spatial2d)
    static void staticInitialise();
public:
    struct Settings {
        glm::vec2 size{0.0f, 0.0f};
    };
    struct Def : Component::Def, Settings {};

    // Width and height in world units.
    virtual glm::vec2 size() const { return m_size; }
    // Stores the size; the owner's bounding box is rebuilt before its next use.
    virtual void setSize(const glm::vec2& size);
    virtual glm::vec2 center() const { return glm::vec2(0.0f); }

protected:
    // The size row's value, behind the virtual accessors; the types that lay
    // out their geometry by it read it directly and reset it when reused.
    glm::vec2 m_size = Settings{}.size;
};

} // namespace VRN

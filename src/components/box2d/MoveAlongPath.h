#pragma once
// Drives its node's body round the points of a path on another node: a push
// toward the current point, proportional to the body's model mass, and on to
// the next point once within one unit of it, cycling one way or the other
// without end. Runs every tick just before the step.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <cstdint>

namespace VRN {

class Path;

class MoveAlongPath : public Component {
    VRN_COMPONENT(MoveAlongPath)
public:
    struct Settings {
        const char* pathNodeName = nullptr;
        float speed = 10.0f;
        bool clockwise = true;
    };
    struct Def : Component::Def, Settings {};

    // Stage 3: the path, the point nearest to the node and the body are found.
    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    uint32_t currentIndex() const { return m_index; }
    const glm::vec2& currentTarget() const { return m_target; }
    // Whether it found a path with points and a body to push.
    bool following() const;

    const Settings& settings() const { return m_settings; }

private:
    Path* livePath() const;
    // The point of the current index in world coordinates.
    void aimAtCurrentPoint(const Path& path);

    Settings m_settings;
    PoolHandle m_path = 0;
    PoolHandle m_body = 0;
    uint32_t m_index = 0;
    glm::vec2 m_target{0.0f, 0.0f};
};

} // namespace VRN

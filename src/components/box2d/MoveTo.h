#pragma once
// Steers its node's body toward a target point: every tick before the step the
// body's velocity becomes the remaining distance times "forceFactor", so it
// closes in fast, then slowly, and holds the point against gravity and pushes.
#include "componentsystem/ComponentRegistration.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

namespace VRN {

class MoveTo : public Component {
    VRN_COMPONENT(MoveTo)
public:
    struct Settings {
        float forceFactor = 10.0f;
        glm::vec2 target{0.0f, 0.0f};
    };
    struct Def : Component::Def, Settings {};

    // Stage 2: the target becomes the node's position (the mover holds its
    // place until told otherwise) and the body is found.
    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage);

    const glm::vec2& target() const { return m_settings.target; }
    void setTarget(const glm::vec2& target) { m_settings.target = target; }
    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    PoolHandle m_body = 0;
};

} // namespace VRN

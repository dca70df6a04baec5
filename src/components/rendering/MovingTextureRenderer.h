#pragma once
// A sprite whose texture drifts across its quad, moved on the GPU: each
// component has its own clone of the material "movingTexturedAlpha" whose
// "scale" and "speed" it writes; the render core fills "time" with the game
// time whenever the material is activated for a draw.
#include "components/rendering/SpriteRenderer.h"

namespace VRN {

class MovingTextureRenderer : public SpriteRenderer {
    VRN_COMPONENT(MovingTextureRenderer)
public:
    struct Def : SpriteRenderer::Def {
        glm::vec2 scale{0.0f, 0.0f};
        glm::vec2 speed{0.0f, 0.0f};
    };

    // Stage 1: the clone when there is none yet; the sprite's material test
    // is left out, as its outcome is replaced anyway.
    void init(void* data, InitStage stage) override;
    void update(UpdateStage stage) override;

    // The clone is made first when missing (whatever material is set); a
    // material without the parameter ignores the write and reads (0, 0).
    glm::vec2 scale() const;
    void setScale(glm::vec2 scale);
    glm::vec2 speed() const;
    void setSpeed(glm::vec2 speed);

private:
    Material* ensureClone();
    glm::vec2 readParameter(const char* name) const;
    void writeParameter(const char* name, const glm::vec2& value);

    const char* m_scaleSymbol = nullptr;
    const char* m_speedSymbol = nullptr;
};

} // namespace VRN

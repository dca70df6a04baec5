#pragma once
// A render component that shows one frame of a texture: the texture (its GL
// name in the render key) and a frame number, turned into the frame's entry
// of the texture manager's shared frame table.
#include "components/rendering/RenderBase2D.h"

#include <cstdint>

namespace VRN {

class Texture;

// A texture and a frame of it, set together.
struct TextureFrame {
    Texture* texture = nullptr;
    uint32_t frame = 0;
};

class SpriteRendererBase : public RenderBase2D {
    VRN_COMPONENT(SpriteRendererBase)
public:
    struct Settings {
        uint32_t frame = 0;
    };
    // The texture lives with the texture manager: only the record holds its
    // name as a field.
    struct Def : RenderBase2D::Def, Settings {
        Def();
        const char* texture = nullptr; // "defaultTexture"
    };

    // Stage 0: no texture, frame 0, triangle strip. Stage 1: a size of
    // (about) zero becomes (1, 1).
    void init(void* data, InitStage stage) override;

    // Stores the frame and, with a texture, selects its entry of the frame
    // table; a frame the texture does not have selects frame 0 instead.
    virtual void setFrame(uint32_t frame);
    uint32_t frame() const { return m_settings.frame; }
    // The named texture, or the texture manager's default for an unknown
    // name; then the stored frame again.
    void setTexture(const char* name);
    void setTexture(Texture* texture);
    // The texture, the stored frame re-applied to it, then the record's frame.
    void setTextureFrame(const TextureFrame& textureFrame);
    // The texture's name (the name asked for while none is loaded).
    const char* texture() const;
    Texture* textureObject() const { return m_texture; }
    // Frame id in the texture manager's frame table.
    uint32_t frameQuad() const { return m_frameQuad; }

    // A quad of four vertices (x, y, u, v) drawn as one triangle strip:
    // left-bottom, left-top, right-bottom, right-top around the origin.
    static constexpr uint32_t QuadVertices = 4;
    static constexpr uint32_t QuadFloatsPerVertex = 4;
    static void quadPositions(float* quad, const glm::vec2& size);
    // Corner k of the frame's entry of the shared frame table into vertex k;
    // nothing without a texture.
    void quadTexCoords(float* quad) const;

    const Settings& settings() const { return m_settings; }

protected:
    // No texture, frame 0: the allocation state of a renderer of this
    // family (done by init, or by a derived type that skips it).
    void clearTexture();

    Texture* m_texture = nullptr; // the texture manager's
    const char* m_textureName = nullptr;
    uint32_t m_frameQuad = 0;

private:
    Settings m_settings;
};

} // namespace VRN

#pragma once
// A text on a node, drawn from a bitmap font: laid out when the text or the
// font changes into textured quads with 16-bit indices counted from the
// label's first vertex, and filed as one indexed face in every frame in
// which the label is visible and seen. Labels fill a vertex bucket of their
// own (key field 12), apart from sprites of the same material.
#include "components/rendering/SpriteRendererBase.h"

#include <string>
#include <vector>

namespace VRN {

class Font;

class BitmapFontLabel : public SpriteRendererBase {
    VRN_COMPONENT(BitmapFontLabel)
public:
    struct Settings {
        bool centered = false;
        std::string text = " ";
    };
    // The font lives with the font manager: only the record holds its name
    // as a field.
    struct Def : SpriteRendererBase::Def, Settings {
        const char* font = nullptr;
    };

    static constexpr uint32_t FloatsPerVertex = 4; // x, y, u, v
    // 16-bit indices counted from the label's first vertex reach 65536
    // vertices: 16384 glyphs; a longer text is cut there.
    static constexpr uint32_t MaxGlyphs = 16384;

    // Stage 0: triangles, the label bucket. Stage 1: the material choice
    // ("font" unless a named material of x, y, u, v vertices is set), then
    // the layout.
    void init(void* data, InitStage stage) override;
    // The font goes and the glyph buffers with it.
    void deInit() override;

    // Replaces the text and lays it out at once. Derived labels change what
    // is shown here; "text" property writes arrive through it.
    virtual void setText(std::string text);
    std::string text() const { return m_settings.text; }
    // The named font, or the font manager's default; the label draws with
    // the page texture of the font it got. Laid out again at the next update.
    void setFont(const char* name);
    const char* font() const;
    Font* fontObject() const { return m_font; }
    bool centered() const { return m_settings.centered; }
    // Where the text block lies: on the node when centred, else to its
    // right and below it (the first line's top at the node), so the node's
    // box covers the glyphs drawn.
    glm::vec2 center() const override;

    // Rebuilds the glyph geometry; nothing without a font or with an empty
    // text. The component's size becomes the text block's.
    void generateRenderInfo();

    // Stage 512: lays out again when dirty, then files the glyphs when
    // visible, with a font, and seen.
    virtual void update(UpdateStage stage);

    const std::vector<float>& vertexBuffer() const { return m_vertices; }
    const std::vector<uint16_t>& indexBuffer() const { return m_indices; }
    uint32_t vertexCount() const { return m_vertexCount; }
    uint32_t indexCount() const { return m_indexCount; }

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    Font* m_font = nullptr; // the font manager's
    std::vector<float> m_vertices;    // 4 floats a vertex, room for 4 vertices a byte
    std::vector<uint16_t> m_indices;  // room for 6 a byte
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    bool m_dirty = true;
    bool m_cutReported = false; // the text's cut was logged
};

} // namespace VRN

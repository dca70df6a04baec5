#pragma once
// A bitmap font read from an AngelCode BMFont XML description: glyph
// rectangles of one page texture (the texture resource named like the font),
// plus named glyphs that a text calls up as "<name>". Lays UTF-8 text out into
// textured quads in texel units.
#include "core/Resource.h"

#include <glm/ext/vector_float2.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace VRN {

class Texture;

// One glyph of a font.
struct char_description {
    int32_t id = -1;
    // Rectangle in the page texture, texels, origin at its top-left corner.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Offset of the rectangle from the pen (x to the right, y downward).
    float xoffset = 0.0f;
    float yoffset = 0.0f;
    int32_t xadvance = 0;
    int32_t page = 0; // read, not used: a font has one page
};

class Font : public Resource {
public:
    struct Def {
        const char* scope = nullptr;
        const char* filename = nullptr; // fixed symbol of the full path
    };

    // What getRenderDataForString hands back: arrays the caller now owns.
    struct RenderData {
        // Two vec2 per vertex: position, then texture coordinate.
        std::unique_ptr<glm::vec2[]> vertices;
        std::unique_ptr<unsigned short[]> indices;
        unsigned numVertices = 0; // 4 per glyph
        unsigned numIndices = 0;  // 6 per glyph
        glm::vec2 size{0.0f};
    };

    Font() = default;
    ~Font() override = default;

    // Reads the description; the page texture is looked up by the font's
    // name, so the name must be set first. False, logged, when the file
    // cannot be read or parsed, or lacks "font", "info" or "common"; the
    // font may then hold part of the file.
    bool loadFromFile(const char* path);
    // Sets the flag on the font and on its page texture.
    void setPersistent(bool value);

    // Glyphs one layout holds: their 4 vertices each must be reached by
    // 16-bit indices. Glyphs past it are left out (and said).
    static constexpr std::size_t MaxGlyphs = 0x10000 / 4;
    // Upper bounds of what renderIntoVertices writes for the text: 4 vertices
    // (8 vec2) and 6 indices per byte, for at most MaxGlyphs, however long
    // the text from data is.
    static unsigned getNumVertices(const std::string& text) { return 4u * roomFor(text); }
    static unsigned getNumIndices(const std::string& text) { return 6u * roomFor(text); }

    // Lays the text out into the caller's arrays (sized with the two above)
    // and returns the number of glyphs written. Unless `raw`: "\\" draws a
    // backslash, "\n" and a newline byte break the line, "<name>" draws a
    // named glyph. `size` (may be null) receives the block's width and
    // height. The origin is the first line's top-left corner, lines go
    // down; with `centered` the block is centred on the origin. Glyphs whose
    // indices would not fit 16 bits are left out: logged, or, when `cut` is
    // given, said there (true) for the caller to report.
    unsigned renderIntoVertices(const std::string& text, glm::vec2* vertices, unsigned short* indices,
                                unsigned short firstIndex, glm::vec2* size, bool raw = false,
                                bool centered = false, bool* cut = nullptr) const;
    // Allocates the arrays for the text and lays it out with first index 0.
    RenderData getRenderDataForString(const std::string& text, bool raw = false, bool centered = false) const;

    // The glyph of a code, or null.
    const char_description* findCharDescription(int32_t code) const;
    // The code point of the UTF-8 sequence at the text, 0xFFFFFFFF for none.
    static uint32_t getUTF8Char(const char* text);

    // The page texture's size in texels, else the description's scaleW and
    // scaleH, never zero.
    glm::vec2 textureSize() const;

    int32_t size = 0;
    int32_t lineHeight = 0;
    int32_t base = 0;
    int32_t scaleW = 0;
    int32_t scaleH = 0;
    Texture* texture = nullptr; // the texture manager's
    std::map<int32_t, char_description> glyphs;
    std::map<std::string, int32_t> namedGlyphs;

private:
    static unsigned roomFor(const std::string& text)
    {
        return static_cast<unsigned>(text.size() < MaxGlyphs ? text.size() : MaxGlyphs);
    }
    // The named glyph called up by the "<" at `text`, else null; `length`
    // receives the call's byte length.
    const char_description* namedGlyphAt(const std::string& text, std::size_t at, std::size_t* length) const;
};

} // namespace VRN

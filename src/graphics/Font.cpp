/*
 * Loads a bitmap font from an XML description (line metrics, one texture page, and a glyph table
 * keyed by code, with optional glyph names) and lays strings out as textured quads. loadFromFile
 * fills the tables that findCharDescription and namedGlyphAt read. renderIntoVertices walks a
 * string one UTF-8 code point at a time, handles escapes, newlines and <name> tokens, and writes
 * four position/UV pairs and six 16-bit indices for each drawn glyph. getRenderDataForString sizes
 * the buffers and wraps that call. textureSize supplies the UV divisor even when the page is
 * missing.
 */
#include "graphics/Font.h"

#include "core/Singleton.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"
#include "platform/Logger.h"
#include "utils/StringUtils.h"
#include "utils/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace VRN {

namespace {

// The value decodeUTF8Char returns, as checked in renderIntoVertices, when no code point starts at
// the given byte.
constexpr uint32_t noCodePoint = 0xFFFFFFFFu;

// An absent attribute leaves *out untouched, so the member's prior value survives; a present one
// is parsed into a local int and then stored.
void readInt(const TiXmlElement* element, const char* name, int32_t* out)
{
    if (const char* text = element->Attribute(name)) {
        int value = 0;
        StringUtils::to(&value, text);
        *out = value;
    }
}

void readFloat(const TiXmlElement* element, const char* name, float* out)
{
    if (const char* text = element->Attribute(name))
        StringUtils::to(out, text);
}

} // namespace

bool Font::loadFromFile(const char* path)
{
    TiXmlDocument document;
    if (!XmlUtils::loadDocument(&document, path)) // logged there
        return false;
    const TiXmlElement* font = document.FirstChildElement("font");
    if (!font) {
        VRN_LOG(Warning, "Font: \"%s\" has no \"font\" element", path);
        return false;
    }
    const TiXmlElement* info = font->FirstChildElement("info");
    const TiXmlElement* common = font->FirstChildElement("common");
    // The warning names whichever element is missing; when both are missing it names "info".
    if (!info || !common) {
        VRN_LOG(Warning, "Font: \"%s\" has no \"%s\" element", path, info ? "common" : "info");
        return false;
    }
    readInt(info, "size", &size);
    readInt(common, "lineHeight", &lineHeight);
    readInt(common, "base", &base);
    readInt(common, "scaleW", &scaleW);
    readInt(common, "scaleH", &scaleH);
    // The page is the texture resource of the font's own name, whatever the
    // "pages" element says.
    texture = Singleton<TextureManager>::instance()->getFor(ResourceAsker::named(nullptr, "page"), name);

    // Without a chars element the font keeps its metrics and page but has no glyphs, so every
    // lookup returns null and nothing is drawn.
    const TiXmlElement* chars = font->FirstChildElement("chars");
    if (!chars)
        return true;
    for (const TiXmlElement* element = chars->FirstChildElement("char"); element;
         element = element->NextSiblingElement("char")) {
        char_description glyph;
        readInt(element, "id", &glyph.id);
        readInt(element, "x", &glyph.x);
        readInt(element, "y", &glyph.y);
        readInt(element, "width", &glyph.width);
        readInt(element, "height", &glyph.height);
        readFloat(element, "xoffset", &glyph.xoffset);
        readFloat(element, "yoffset", &glyph.yoffset);
        readInt(element, "xadvance", &glyph.xadvance);
        readInt(element, "page", &glyph.page);
        // The first glyph of a code and the first use of a name stay.
        glyphs.emplace(glyph.id, glyph);
        if (const char* glyphName = element->Attribute("name"))
            namedGlyphs.emplace(glyphName, glyph.id);
    }
    return true;
}

void Font::setPersistent(bool value)
{
    persistent = value;
    if (texture)
        texture->persistent = value;
}

// Returns null for a code with no glyph; callers hand that straight to draw, which skips it.
const char_description* Font::findCharDescription(int32_t code) const
{
    auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
}

// The decoded length is discarded, so only the first code point of text counts.
uint32_t Font::getUTF8Char(const char* text) { return StringUtils::decodeUTF8Char(text, nullptr); }

// Example: no texture, scaleW 256, scaleH 0 gives (256, 1).
glm::vec2 Font::textureSize() const
{
    glm::vec2 result(texture ? static_cast<float>(texture->width) : 0.0f,
                     texture ? static_cast<float>(texture->height) : 0.0f);
    // No division by zero: a font without its page still lays out.
    if (result.x <= 0.0f || result.y <= 0.0f)
        result = glm::vec2(scaleW > 0 ? static_cast<float>(scaleW) : 1.0f,
                           scaleH > 0 ? static_cast<float>(scaleH) : 1.0f);
    return result;
}

// at must index a '<'. For "<heart>" at 0: close is 6, the name is "heart" and *length becomes 7.
// A known name whose id has no glyph still returns null, and *length is then set but unused.
const char_description* Font::namedGlyphAt(const std::string& text, std::size_t at, std::size_t* length) const
{
    const std::size_t close = text.find('>', at + 1);
    if (close == std::string::npos)
        return nullptr;
    auto it = namedGlyphs.find(text.substr(at + 1, close - at - 1));
    if (it == namedGlyphs.end())
        return nullptr;
    *length = close - at + 1;
    return findCharDescription(it->second);
}

// Writes 8 vec2 (position, UV, four times) and 6 indices per drawn glyph and returns the glyph
// count. The first line's top sits at y 0, and later lines go toward negative y.
unsigned Font::renderIntoVertices(const std::string& text, glm::vec2* vertices, unsigned short* indices,
                                  unsigned short firstIndex, glm::vec2* blockSize, bool raw, bool centered,
                                  bool* cut) const
{
    const glm::vec2 page = textureSize();
    glm::vec2 extent(0.0f, static_cast<float>(lineHeight));
    // Whole texels; wide enough that no data overflows them.
    int64_t penX = 0;
    int64_t penY = 0;
    float lineWidth = 0.0f;
    unsigned count = 0;
    bool indicesExhausted = false;

    // Each break adds one lineHeight to the block, so three lines give a height of 3 * lineHeight.
    auto breakLine = [&] {
        penX = 0;
        lineWidth = 0.0f;
        penY -= lineHeight;
        extent.y += static_cast<float>(lineHeight);
    };
    auto draw = [&](const char_description* glyph) {
        // A missing glyph takes no space: the pen does not advance.
        if (!glyph)
            return;
        const uint32_t b = firstIndex + 4u * count;
        // Each quad uses b to b+3. With firstIndex 0, glyph 16383 has b 65532 and fits; glyph
        // 16384 has b 65536 and is refused, as is every later glyph.
        if (b + 3u > 0xFFFFu) {
            indicesExhausted = true;
            return;
        }
        // Y points up here, while font offsets point down, so the offset is subtracted.
        const float left = static_cast<float>(penX) + glyph->xoffset;
        const float top = static_cast<float>(penY) - glyph->yoffset;
        const float width = static_cast<float>(glyph->width);
        const float height = static_cast<float>(glyph->height);
        const float bottom = top - height;
        // Example: x 32, width 16 on a 256-wide page gives u0 0.125 and u1 0.1875.
        const float u0 = static_cast<float>(glyph->x) / page.x;
        const float u1 = (static_cast<float>(glyph->x) + width) / page.x;
        const float v0 = static_cast<float>(glyph->y) / page.y;
        const float v1 = (static_cast<float>(glyph->y) + height) / page.y;
        // Corners in order: top-left, top-right, bottom-right, bottom-left; v0 belongs to the top
        // edge.
        glm::vec2* v = vertices + 8u * count;
        v[0] = {std::floor(left), std::floor(bottom + height)};
        v[1] = {u0, v0};
        v[2] = {std::floor(left + width), std::floor(bottom + height)};
        v[3] = {u1, v0};
        v[4] = {std::floor(left + width), std::floor(bottom)};
        v[5] = {u1, v1};
        v[6] = {std::floor(left), std::floor(bottom)};
        v[7] = {u0, v1};
        // Two triangles per quad: (b, b+1, b+2) and (b, b+3, b+2).
        unsigned short* i = indices + 6u * count;
        const auto base0 = static_cast<unsigned short>(b);
        i[0] = base0;
        i[1] = static_cast<unsigned short>(b + 1);
        i[2] = static_cast<unsigned short>(b + 2);
        i[3] = base0;
        i[4] = static_cast<unsigned short>(b + 3);
        i[5] = static_cast<unsigned short>(b + 2);
        ++count;
        // Only advances count toward the width, so extent.x is the advance sum of the widest line.
        lineWidth += static_cast<float>(glyph->xadvance);
        extent.x = std::max(extent.x, lineWidth);
        penX += glyph->xadvance;
    };

    const std::size_t length = text.size();
    std::size_t at = 0;
    while (at < length) {
        const char c = text[at];
        unsigned tokenLength = 1;
        // c_str() ends in a NUL, so a sequence cut by the end decodes as none.
        const uint32_t code = StringUtils::decodeUTF8Char(text.c_str() + at, &tokenLength);
        // A byte that starts no code point is skipped alone, and scanning resumes at the next
        // byte.
        if (code == noCodePoint) {
            at += 1;
            continue;
        }
        if (!raw) {
            // The two characters backslash and n break the line; two backslashes draw one
            // backslash glyph. Any other backslash is drawn as itself.
            if (c == '\\' && at + 1 < length && (text[at + 1] == '\\' || text[at + 1] == 'n')) {
                if (text[at + 1] == 'n')
                    breakLine();
                else
                    draw(findCharDescription('\\'));
                at += 2;
                continue;
            }
            if (c == '\n') {
                breakLine();
                // The newline's own glyph, if the font has one, is drawn at the start of the new
                // line.
                draw(findCharDescription('\n'));
                at += 1;
                continue;
            }
            // A '<' with no matching name falls through and is drawn as an ordinary character.
            if (c == '<') {
                std::size_t callLength = 0;
                if (const char_description* glyph = namedGlyphAt(text, at, &callLength)) {
                    draw(glyph);
                    at += callLength;
                    continue;
                }
            }
        }
        draw(findCharDescription(static_cast<int32_t>(code)));
        at += tokenLength;
    }

    // With cut supplied, the caller learns of the truncation instead of getting a log entry.
    if (cut)
        *cut = indicesExhausted;
    else if (indicesExhausted)
        VRN_LOG(Warning, "Font: \"%s\" lays out more glyphs than 16-bit indices reach; the rest is left out",
                         name ? name : "");
    // Only positions, at even slots, are moved. Example: a block of 200 by 64 is shifted by (-100,
    // 32), which centres it on the origin.
    if (centered && count > 0) {
        const glm::vec2 shift(-extent.x * 0.5f, extent.y * 0.5f);
        for (unsigned k = 0; k < count * 4u; ++k)
            vertices[2u * k] += shift;
    }
    if (blockSize)
        *blockSize = extent;
    return count;
}

Font::RenderData Font::getRenderDataForString(const std::string& text, bool raw, bool centered) const
{
    RenderData data;
    // Two vec2 per vertex, for position and UV.
    data.vertices = std::make_unique<glm::vec2[]>(2u * getNumVertices(text));
    data.indices = std::make_unique<unsigned short[]>(getNumIndices(text));
    const unsigned glyphCount = renderIntoVertices(text, data.vertices.get(), data.indices.get(), 0, &data.size, raw,
                                                   centered);
    // Counts come from the glyphs actually drawn, which can be fewer than the buffers hold.
    data.numVertices = 4u * glyphCount;
    data.numIndices = 6u * glyphCount;
    return data;
}

} // namespace VRN

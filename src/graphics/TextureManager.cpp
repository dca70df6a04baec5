/*
 * Holds texture definitions and loaded textures for the resource manager, plus the frame table
 * that every texture writes its frames to. createDefFromXml reads a <texture> element into a Def,
 * and load turns a Def into an uploaded texture whose CPU pixels are then freed.
 * registerFrameCoordinates interns each four-corner frame, so identical frames from any texture
 * share one id. shutdown empties that table and unloads every texture.
 */
#include "graphics/TextureManager.h"

#include "core/Symbols.h"
#include "platform/Logger.h"
#include "platform/OpenGL/RenderTarget.h"
#include "utils/StringUtils.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

namespace VRN {

// Level files request these as <texture> elements.
VRN_REGISTER_RESOURCE_KIND(TextureManager, "texture", "textures/")

void TextureManager::init() { defaultName = FixedSymbolize("defaultTexture"); }

Texture::Def* TextureManager::createDefFromXml(const TiXmlElement* element, const char* folder)
{
    if (!element)
        return nullptr;
    auto* def = new Texture::Def();
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* key = attribute->Name();
        const char* value = attribute->Value();
        if (std::strcmp(key, "filename") == 0) {
            def->filename = ResourceKinds::filePath(element, key, folder, value);
            if (!def->filename) {
                delete def;
                return nullptr;
            }
        } else if (std::strcmp(key, "cols") == 0) {
            // Attributes that are not recognised are ignored without any warning.
            StringUtils::to(&def->cols, value);
        } else if (std::strcmp(key, "rows") == 0) {
            StringUtils::to(&def->rows, value);
        } else if (std::strcmp(key, "useKeyColor") == 0) {
            StringUtils::to(&def->useKeyColor, value);
        } else if (std::strcmp(key, "preMultiplyAlpha") == 0) {
            StringUtils::to(&def->preMultiplyAlpha, value);
        } else if (std::strcmp(key, "particleTexture") == 0) {
            StringUtils::to(&def->particleTexture, value);
        } else if (std::strcmp(key, "numChannels") == 0) {
            StringUtils::to(&def->numChannels, value);
        }
    }
    return def;
}

bool TextureManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char* folder)
{
    return fileRequest(createDefFromXml(element, folder), name, scope);
}

Texture* TextureManager::load(const char* name, const Texture::Def* def)
{
    // A texture that is already loaded is returned as it is, and this definition is not used.
    if (Texture* loaded = getIfLoaded(name))
        return loaded;
    if (!def) {
        VRN_LOG(Warning, "TextureManager: texture \"%s\" has no definition", name ? name : "(null)");
        return nullptr;
    }
    auto* texture = new Texture();
    texture->name = name;
    // This is set before loadFromFile, because decoding decides from it whether to premultiply.
    texture->preMultiplyAlpha = def->preMultiplyAlpha;
    if (!texture->loadFromFile(def->filename)) {
        // Logged by loadFromFile; the name stays unloaded.
        delete texture;
        return nullptr;
    }
    if (def->useKeyColor)
        texture->useKeyColor();
    else
        texture->setGrid(def->cols, def->rows);
    if (texture->numChannels == 0)
        texture->numChannels = def->numChannels;
    // With no file, such as a framebuffer, the size comes from the definition.
    if (texture->width == 0) {
        texture->width = def->width;
        texture->height = def->height;
    }
    texture->upload();
    // Once the texture is uploaded, the CPU copy is no longer needed, so frames cannot be cut from
    // pixels after load.
    texture->clearCache();
    return registerResource(name, texture);
}

void TextureManager::shutdown()
{
    clearFrameCoordinates();
    unloadAll();
    RenderTarget::releaseRecycledNames();
}

std::size_t TextureManager::FrameHash::operator()(const FrameBits& bits) const
{
    // The hash starts from a fixed seed; each of the eight words is xored in and then multiplied
    // by a fixed odd constant.
    std::size_t hash = 1469598103934665603ull;
    for (uint32_t word : bits)
        hash = (hash ^ word) * 1099511628211ull;
    return hash;
}

uint32_t TextureManager::registerFrameCoordinates(const glm::vec2* corners)
{
    FrameBits bits;
    static_assert(sizeof(bits) == 4 * sizeof(glm::vec2));
    // Frames are matched on the float bit patterns, so 0.0 and -0.0 count as different corners.
    std::memcpy(bits.data(), corners, sizeof bits);
    // The new id equals the current frame count, so its four corners land at entries 4 × id
    // onward. With 12 entries in the table, new id 3 fills entries 12 to 15.
    const uint32_t id = frameCount();
    auto [it, inserted] = m_frameIndex.emplace(bits, id);
    if (!inserted)
        return it->second;
    m_frameTable.insert(m_frameTable.end(), corners, corners + 4);
    return id;
}

void TextureManager::clearFrameCoordinates()
{
    // The index and the table are emptied together, so no index entry can point to a frame id the
    // table no longer holds.
    m_frameTable.clear();
    m_frameIndex.clear();
}

} // namespace VRN

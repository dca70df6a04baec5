#pragma once
// The texture resources, shared by name ("defaultTexture" stands in for
// names that are not loaded), and the frame table that every texture's
// frames live in.
#include "core/ResourceManager.h"
#include "graphics/Texture.h"

#include <glm/ext/vector_float2.hpp>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TiXmlElement;

namespace VRN {

class TextureManager : public ResourceManager<Texture> {
public:
    TextureManager() = default;
    ~TextureManager() override = default;

    // defaultName <- "defaultTexture".
    void init();
    // A record from a "texture" element; `folder` is the scope's texture
    // folder that "filename" is relative to. The caller owns it.
    Texture::Def* createDefFromXml(const TiXmlElement* element, const char* folder);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    // Decodes, cuts and uploads. An image that cannot be loaded leaves the
    // name unloaded (logged), so get() answers the default texture for it.
    Texture* load(const char* name, const Texture::Def* def) override;
    // A texture requested again keeps its pixels, frames and flags.
    void reconfigure(const char*, const Texture::Def*) override {}
    // Empties the frame table, unloads every texture and frees the texture
    // names kept for reuse.
    void shutdown() override;

    // Id of the frame with exactly these four corners (bit for bit): an
    // existing entry, else a new one appended to the table.
    uint32_t registerFrameCoordinates(const glm::vec2* corners);
    void clearFrameCoordinates();
    // Frame id k occupies entries 4k to 4k + 3. Grows while the program runs.
    const std::vector<glm::vec2>& frameTable() const { return m_frameTable; }
    const glm::vec2* frameCoordinates(uint32_t id) const { return &m_frameTable[static_cast<std::size_t>(id) * 4]; }
    uint32_t frameCount() const { return static_cast<uint32_t>(m_frameTable.size() / 4); }

private:
    using FrameBits = std::array<uint32_t, 8>;
    struct FrameHash {
        std::size_t operator()(const FrameBits& bits) const;
    };

    std::vector<glm::vec2> m_frameTable;
    // Corners to frame id, so registration does not scan the whole table.
    std::unordered_map<FrameBits, uint32_t, FrameHash> m_frameIndex;
};

} // namespace VRN

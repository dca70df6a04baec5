#pragma once
// The 64-bit render key of a draw. Its bit fields, most significant first,
// are the draw order of a camera (layer, layerZ, then the GL state fields);
// masked it selects the draw's vertex bucket; its exclusive-or with the
// previous group's key tells the renderer which GL state to change.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace VRN {

class Material;

namespace detail {

// Field widths from field 0 (most significant) to field 12 (bit 0).
inline constexpr std::array<uint8_t, 13> renderKeyWidths = {1, 6, 4, 8, 10, 11, 1, 1, 1, 5, 1, 2, 1};

constexpr std::array<uint16_t, 13> renderKeyBitPos()
{
    std::array<uint16_t, 13> pos{};
    for (int i = 11; i >= 0; --i)
        pos[i] = uint16_t(pos[i + 1] + renderKeyWidths[i + 1]);
    return pos;
}
constexpr std::array<uint32_t, 13> renderKeyMaxCount()
{
    std::array<uint32_t, 13> count{};
    for (unsigned i = 0; i < 13; ++i)
        count[i] = uint32_t(1) << renderKeyWidths[i];
    return count;
}
constexpr std::array<uint64_t, 13> renderKeyBitMask()
{
    std::array<uint64_t, 13> mask{};
    for (unsigned i = 0; i < 13; ++i)
        mask[i] = uint64_t(renderKeyMaxCount()[i] - 1) << renderKeyBitPos()[i];
    return mask;
}
constexpr uint64_t renderKeyFields(std::initializer_list<unsigned> fields)
{
    uint64_t mask = 0;
    for (unsigned field : fields)
        mask |= renderKeyBitMask()[field];
    return mask;
}

} // namespace detail

class RenderMask {
public:
    enum Key : uint32_t {
        Sentinel = 0,        // only in the renderer's start key: forces every state change
        DrawLayer = 1,       // Layer::Value
        LayerZ = 2,          // order inside a layer
        ShaderProgram = 3,   // GL program name
        TextureId = 4,       // GL texture name, 0 = untextured
        MaterialSlot = 5,    // the material's pool slot
        UseTexture = 6,      // reserved
        StaticTexcoords = 7, // vertices in the static texcoord bucket
        VertexColors = 8,    // every vertex carries RGBA
        PrimitiveMode = 9,   // GL primitive mode
        TexCoords = 10,      // every vertex carries u, v
        Spare = 11,          // reserved
        SeparateBuffer = 12, // a vertex bucket of its own (bitmap-font labels)
        KeyCount = 13,
    };

    // Constant tables: usable from static initialisers, before preMain.
    static constexpr std::array<uint32_t, KeyCount> _maxCount = detail::renderKeyMaxCount(); // 2^width
    static constexpr std::array<uint16_t, KeyCount> _bitPos = detail::renderKeyBitPos();     // lowest bit
    static constexpr std::array<uint64_t, KeyCount> bitMask = detail::renderKeyBitMask();    // the field's bits

    static constexpr uint64_t allBitsMask = detail::renderKeyFields({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Selects the vertex bucket.
    static constexpr uint64_t renderDataMask = detail::renderKeyFields({StaticTexcoords, VertexColors, TexCoords, SeparateBuffer});
    // Groups and orders a camera's draws; primitive mode and the spare bits
    // are left out, so such draws keep their filing order within a group.
    static constexpr uint64_t bucketSortMask = allBitsMask & ~detail::renderKeyFields({Sentinel, PrimitiveMode, Spare});
    static constexpr uint64_t glStateChangeMask =
        allBitsMask & ~detail::renderKeyFields({DrawLayer, LayerZ, PrimitiveMode, Spare});
    static constexpr uint64_t shaderChangeMask = detail::renderKeyFields({Sentinel, ShaderProgram});
    static constexpr uint64_t texIdChangeMask = detail::renderKeyFields({Sentinel, TextureId});
    static constexpr uint64_t useTexChangeMask = detail::renderKeyFields({Sentinel, UseTexture});
    static constexpr uint64_t renderDataChangeMask =
        detail::renderKeyFields({Sentinel, StaticTexcoords, VertexColors, TexCoords, SeparateBuffer});

    static constexpr uint8_t width(Key field) { return detail::renderKeyWidths[field]; }
    static constexpr uint64_t maxValue(Key field) { return _maxCount[field] - 1; }

    // Every setter clears its field and stores the value clamped to the
    // field's largest value. A clamp returns false and is logged: a clamped
    // texture, program or material slot aliases another one in the key.
    static bool setMaskValue(uint64_t& key, Key field, uint64_t value);
    static uint64_t getMaskValue(uint64_t key, Key field) { return (key & bitMask[field]) >> _bitPos[field]; }

    static bool setLayer(uint64_t& key, uint32_t layer) { return setMaskValue(key, DrawLayer, layer); }
    static uint32_t layer(uint64_t key) { return uint32_t(getMaskValue(key, DrawLayer)); }
    static bool setLayerZ(uint64_t& key, uint32_t z) { return setMaskValue(key, LayerZ, z); }
    static uint32_t layerZ(uint64_t key) { return uint32_t(getMaskValue(key, LayerZ)); }
    static bool setShaderProgram(uint64_t& key, uint32_t program) { return setMaskValue(key, ShaderProgram, program); }
    static uint32_t shaderProgram(uint64_t key) { return uint32_t(getMaskValue(key, ShaderProgram)); }
    static bool setTexture(uint64_t& key, uint32_t textureName) { return setMaskValue(key, TextureId, textureName); }
    static uint32_t texture(uint64_t key) { return uint32_t(getMaskValue(key, TextureId)); }
    static bool setMaterialSlot(uint64_t& key, uint32_t slot) { return setMaskValue(key, MaterialSlot, slot); }
    static uint32_t materialSlot(uint64_t key) { return uint32_t(getMaskValue(key, MaterialSlot)); }
    static bool setPrimitiveMode(uint64_t& key, uint32_t mode) { return setMaskValue(key, PrimitiveMode, mode); }
    static uint32_t primitiveMode(uint64_t key) { return uint32_t(getMaskValue(key, PrimitiveMode)); }

    // The material's slot (low 12 bits of its pool handle), the low 16 bits
    // of its shader's program name, then setShaderAttributes. False when the
    // slot or program was clamped; a null material leaves the key as it is.
    static bool setMaterial(uint64_t& key, const Material* material);
    // Vertex colours and texture coordinates as the material's shader has
    // "a_color" / "a_texcoord" attributes; none without a shader.
    static void setShaderAttributes(uint64_t& key, const Material* material);
    // The same fields from plain values. False when the slot or program was
    // clamped.
    static bool setMaterialFields(uint64_t& key, uint32_t slot, uint32_t program, bool hasColorAttribute,
                                  bool hasTexcoordAttribute);

    static void setUseVertexColors(uint64_t& key, bool on) { setMaskValue(key, VertexColors, on); }
    static void setUseTexCoords(uint64_t& key, bool on) { setMaskValue(key, TexCoords, on); }
    static void setUseStaticTexcoords(uint64_t& key, bool on) { setMaskValue(key, StaticTexcoords, on); }

    // Floats per vertex: x, y, then u, v (field 10), then r, g, b, a (field 8).
    static uint32_t getVertexSize(uint64_t key);
    // Float offset of the colour inside a vertex.
    static uint32_t getColorOffset(uint64_t key) { return (key & bitMask[TexCoords]) ? 4 : 2; }

    // The state-change tests of the renderer on two successive group keys.
    static bool shaderChanged(uint64_t previous, uint64_t next) { return ((previous ^ next) & shaderChangeMask) != 0; }
    static bool textureChanged(uint64_t previous, uint64_t next) { return ((previous ^ next) & texIdChangeMask) != 0; }
    static bool renderDataChanged(uint64_t previous, uint64_t next) { return ((previous ^ next) & renderDataChangeMask) != 0; }
    static bool glStateChanged(uint64_t previous, uint64_t next) { return ((previous ^ next) & glStateChangeMask) != 0; }
    // The key a renderer pass starts from, so that its first group changes
    // every piece of state.
    static uint64_t startKey() { return bitMask[Sentinel]; }

    // Registers the enum "WrapMode" (tag 50).
    static void preMain();
};

} // namespace VRN

/*
 * Checks the layout of the 64-bit render key: where each named field sits and how wide it is, that
 * the fields tile bits 0–51 with no overlap, and the masks built from them. It then covers how
 * setters clamp and log values that do not fit, and how the material flags set the vertex size.
 * The remaining tests check that ascending keys give draw order and that XOR-based change tests
 * flag the right state changes between successive keys. Finally it looks up the WrapMode enum
 * through its property type.
 */
#include "graphics/RenderMask.h"

#include "core/Symbols.h"
#include "core/properties/PropertyType.h"
#include "support/LogCapture.h"
#include "utils/Enum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using VRN::RenderMask;
using Key = VRN::RenderMask::Key;

namespace {

TEST(RenderMaskTest, FieldsLieDirectlyAboveEachOtherFromBitZero)
{
    struct Field {
        Key key;
        unsigned low, width;
    };
    // Fields run from the highest bit down; low is the field's lowest bit and width its bit count.
    // For example, DrawLayer covers bits 45–50 and can hold 64 values.
    const Field fields[] = {
        {RenderMask::Sentinel, 51, 1},        {RenderMask::DrawLayer, 45, 6},     {RenderMask::LayerZ, 41, 4},
        {RenderMask::ShaderProgram, 33, 8},   {RenderMask::TextureId, 23, 10},    {RenderMask::MaterialSlot, 12, 11},
        {RenderMask::UseTexture, 11, 1},      {RenderMask::StaticTexcoords, 10, 1}, {RenderMask::VertexColors, 9, 1},
        {RenderMask::PrimitiveMode, 4, 5},    {RenderMask::TexCoords, 3, 1},      {RenderMask::Spare, 1, 2},
        {RenderMask::SeparateBuffer, 0, 1},
    };
    uint64_t all = 0;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.key);
        EXPECT_EQ(RenderMask::_bitPos[f.key], f.low);
        // _maxCount is the number of storable values, so the largest value that fits is one less,
        // e.g. 1023 for TextureId's 10 bits.
        EXPECT_EQ(RenderMask::_maxCount[f.key], 1u << f.width);
        EXPECT_EQ(RenderMask::bitMask[f.key], ((uint64_t(1) << f.width) - 1) << f.low);
        EXPECT_EQ(all & RenderMask::bitMask[f.key], 0u); // no overlap
        all |= RenderMask::bitMask[f.key];

        // A value written to one field reads back and touches no other.
        uint64_t key = ~uint64_t(0);
        // The key starts as all ones, so writing 1 must clear the field's other bits. The OR below
        // proves that no bit outside the field was touched.
        RenderMask::setMaskValue(key, f.key, 1);
        EXPECT_EQ(RenderMask::getMaskValue(key, f.key), 1u);
        EXPECT_EQ(key | RenderMask::bitMask[f.key], ~uint64_t(0));
    }
    // Together the 13 fields cover exactly bits 0–51, leaving bits 52–63 outside every field.
    EXPECT_EQ(all, RenderMask::allBitsMask);
    EXPECT_EQ(all, (uint64_t(1) << 52) - 1);
}

TEST(RenderMaskTest, DerivedMasks)
{
    auto bits = [](std::initializer_list<unsigned> list) {
        uint64_t mask = 0;
        for (unsigned b : list)
            mask |= uint64_t(1) << b;
        return mask;
    };
    // Both ends are inclusive: range(9, 50) gives 42 bits starting at bit 9.
    auto range = [](unsigned low, unsigned high) { return ((uint64_t(1) << (high - low + 1)) - 1) << low; };
    EXPECT_EQ(RenderMask::renderDataMask, bits({0, 3, 9, 10}));
    // The sort mask drops the Sentinel, PrimitiveMode and Spare bits, so faces that differ only
    // there share a bucket.
    EXPECT_EQ(RenderMask::bucketSortMask, bits({0, 3}) | range(9, 50));
    // Bits 41–50 (LayerZ and DrawLayer) and the primitive mode are outside this mask, so a change
    // of layer alone is not a GL state change.
    EXPECT_EQ(RenderMask::glStateChangeMask, bits({0, 3, 51}) | range(9, 40));
    // Each change mask includes the Sentinel bit 51. Any key that differs in that bit therefore
    // counts as a change of every kind.
    EXPECT_EQ(RenderMask::shaderChangeMask, range(33, 40) | bits({51}));
    EXPECT_EQ(RenderMask::texIdChangeMask, range(23, 32) | bits({51}));
    EXPECT_EQ(RenderMask::useTexChangeMask, bits({11, 51}));
    EXPECT_EQ(RenderMask::renderDataChangeMask, bits({0, 3, 9, 10, 51}));
}

TEST(RenderMaskTest, SettersClampToTheFieldAndLogTheClamp)
{
    struct Case {
        Key field;
        uint64_t value, stored;
        bool fits;
    };
    // A value that is too large is stored as the field's largest value, 2^width − 1, and the
    // setter returns false. For example, LayerZ (4 bits) turns 20 into 15. DrawLayer 57 fits
    // because its 6 bits reach 63.
    const Case cases[] = {
        {RenderMask::LayerZ, 20, 15, false},         {RenderMask::LayerZ, 15, 15, true},
        {RenderMask::TextureId, 1500, 1023, false},  {RenderMask::TextureId, 1023, 1023, true},
        {RenderMask::ShaderProgram, 256, 255, false}, {RenderMask::MaterialSlot, 3000, 2047, false},
        {RenderMask::PrimitiveMode, 40, 31, false},  {RenderMask::DrawLayer, 57, 57, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        LogCapture log;
        uint64_t key = 0;
        EXPECT_EQ(RenderMask::setMaskValue(key, c.field, c.value), c.fits);
        EXPECT_EQ(RenderMask::getMaskValue(key, c.field), c.stored);
        // Clamping never spills into bits of another field.
        EXPECT_EQ(key & ~RenderMask::bitMask[c.field], 0u);
        EXPECT_EQ(log.contains("does not fit field"), !c.fits);
    }

    LogCapture log;
    uint64_t key = 0;
    EXPECT_FALSE(RenderMask::setTexture(key, 1024));
    // The log gives the value, the field name, the largest value that fits and the value actually
    // stored.
    EXPECT_TRUE(log.contains("RenderMask: 1024 does not fit field TextureId (largest 1023); stored 1023"));
    // A texture name and a program name that fit are stored as they are.
    EXPECT_TRUE(RenderMask::setTexture(key, 17));
    EXPECT_TRUE(RenderMask::setShaderProgram(key, 3));
    EXPECT_EQ(RenderMask::texture(key), 17u);
    EXPECT_EQ(RenderMask::shaderProgram(key), 3u);
}

TEST(RenderMaskTest, MaterialFieldsAndVertexSize)
{
    uint64_t key = 0;
    // With no flags set, a vertex is 2 floats.
    EXPECT_EQ(RenderMask::getVertexSize(key), 2u);
    // The program keeps the low 16 bits of its name before clamping.
    EXPECT_TRUE(RenderMask::setMaterialFields(key, 12, 0x10000 + 9, true, false));
    EXPECT_EQ(RenderMask::materialSlot(key), 12u);
    EXPECT_EQ(RenderMask::shaderProgram(key), 9u);
    // The first flag adds 4 colour floats after the 2 position floats, giving 6 floats with
    // colours at offset 2.
    EXPECT_EQ(RenderMask::getVertexSize(key), 6u);
    EXPECT_EQ(RenderMask::getColorOffset(key), 2u);
    RenderMask::setUseTexCoords(key, true);
    // Texture coordinates add 2 floats ahead of the colours: 2 + 2 + 4 = 8, with colours at offset
    // 4.
    EXPECT_EQ(RenderMask::getVertexSize(key), 8u);
    EXPECT_EQ(RenderMask::getColorOffset(key), 4u);
    EXPECT_TRUE(RenderMask::setMaterialFields(key, 12, 9, false, true));
    // Colours off and texture coordinates on gives 2 + 2 = 4 floats.
    EXPECT_EQ(RenderMask::getVertexSize(key), 4u);
    LogCapture log;
    // A slot of 3000 is stored clamped to 2047, and the call returns false.
    EXPECT_FALSE(RenderMask::setMaterialFields(key, 3000, 9, false, true));
    EXPECT_EQ(RenderMask::materialSlot(key), 2047u);
    EXPECT_TRUE(log.contains("does not fit field MaterialSlot"));
    RenderMask::setUseStaticTexcoords(key, true);
    EXPECT_EQ(RenderMask::getMaskValue(key, RenderMask::StaticTexcoords), 1u);
}

// DrawLayer holds the highest bits, so it outranks every lower field. Layer 0 with every lower
// field at its maximum still sorts before layer 1 with all zeros.
TEST(RenderMaskTest, AscendingKeysDrawLayerFirstThenLayerZThenState)
{
    auto make = [](uint32_t layer, uint32_t z, uint32_t program, uint32_t texture, uint32_t slot) {
        uint64_t key = 0;
        RenderMask::setLayer(key, layer);
        RenderMask::setLayerZ(key, z);
        RenderMask::setShaderProgram(key, program);
        RenderMask::setTexture(key, texture);
        RenderMask::setMaterialSlot(key, slot);
        RenderMask::setUseVertexColors(key, true);
        return key & RenderMask::bucketSortMask;
    };
    // In draw order.
    const std::vector<uint64_t> expected = {
        make(0, 15, 255, 1023, 2047), make(1, 0, 0, 0, 0),  make(1, 0, 0, 0, 5),   make(1, 0, 0, 3, 0),
        make(1, 0, 2, 0, 0),          make(1, 1, 0, 0, 0),  make(26, 0, 1, 1, 1),  make(57, 0, 0, 0, 0),
    };
    // The input is reversed so that the sort has to reorder every key.
    std::vector<uint64_t> keys(expected.rbegin(), expected.rend());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, expected);
}

TEST(RenderMaskTest, PrimitiveModeAndSpareBitsShareGroupAndBucket)
{
    // PrimitiveMode (bits 4–8) and Spare (bits 1–2) lie outside both the sort mask and the
    // render-data mask. SeparateBuffer (bit 0) is inside the render-data mask, so changing it
    // splits the render data.
    uint64_t strip = 0, fan = 0;
    RenderMask::setMaterialFields(strip, 4, 2, true, true);
    RenderMask::setMaterialFields(fan, 4, 2, true, true);
    RenderMask::setPrimitiveMode(strip, 5);
    RenderMask::setPrimitiveMode(fan, 6);
    RenderMask::setMaskValue(fan, RenderMask::Spare, 3);
    EXPECT_EQ(strip & RenderMask::bucketSortMask, fan & RenderMask::bucketSortMask);
    EXPECT_EQ(strip & RenderMask::renderDataMask, fan & RenderMask::renderDataMask);
    RenderMask::setMaskValue(fan, RenderMask::SeparateBuffer, 1);
    EXPECT_NE(strip & RenderMask::renderDataMask, fan & RenderMask::renderDataMask);
}

TEST(RenderMaskTest, StateChangesFromTheExclusiveOrOfSuccessiveKeys)
{
    uint64_t base = 0;
    RenderMask::setMaterialFields(base, 1, 2, true, true);
    RenderMask::setTexture(base, 3);

    struct Case {
        const char* name;
        Key field;
        uint64_t value;
        bool shader, texture, renderData, anyState;
    };
    // MaterialSlot (bits 12–22) lies inside the GL-state mask but in none of the narrower masks,
    // so it flags only anyState. The colours case writes 0 because the base key has vertex colours
    // on.
    const Case cases[] = {
        {"layer", RenderMask::DrawLayer, 9, false, false, false, false},
        {"layerZ", RenderMask::LayerZ, 4, false, false, false, false},
        {"primitive", RenderMask::PrimitiveMode, 4, false, false, false, false},
        {"program", RenderMask::ShaderProgram, 7, true, false, false, true},
        {"texture", RenderMask::TextureId, 8, false, true, false, true},
        {"material", RenderMask::MaterialSlot, 9, false, false, false, true},
        {"colours", RenderMask::VertexColors, 0, false, false, true, true},
        {"separate", RenderMask::SeparateBuffer, 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t next = base;
        RenderMask::setMaskValue(next, c.field, c.value);
        EXPECT_EQ(RenderMask::shaderChanged(base, next), c.shader);
        EXPECT_EQ(RenderMask::textureChanged(base, next), c.texture);
        EXPECT_EQ(RenderMask::renderDataChanged(base, next), c.renderData);
        EXPECT_EQ(RenderMask::glStateChanged(base, next), c.anyState);
    }
    // A pass starts from the sentinel key: its first group changes everything.
    EXPECT_TRUE(RenderMask::shaderChanged(RenderMask::startKey(), base));
    EXPECT_TRUE(RenderMask::textureChanged(RenderMask::startKey(), base));
    EXPECT_TRUE(RenderMask::renderDataChanged(RenderMask::startKey(), base));
}

TEST(RenderMaskTest, WrapModeEnum)
{
    // The enum is found through its property type. Its values are then read by symbol, and its
    // labels by value.
    const VRN::Enum* wrap = VRN::Enum::find(VRN::PropertyType::WrapMode);
    ASSERT_NE(wrap, nullptr);
    EXPECT_STREQ(wrap->name(), "WrapMode");
    EXPECT_EQ(wrap->getValue(VRN::FindFixedSymbol("clamp")), 0x2900u);
    EXPECT_EQ(wrap->getValue(VRN::FindFixedSymbol("clampToEdge")), 0x812Fu);
    EXPECT_STREQ(wrap->getLabel(0x2901), "repeat");
}

} // namespace

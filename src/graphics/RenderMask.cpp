/*
 * Writes and reads the fields of the 64-bit render key. Every field write goes through
 * setMaskValue, which clamps an oversized value to the field's largest value. It logs a warning
 * for the first clamps of each field, then stays silent for that field. The material helpers fill
 * the slot, program and vertex-attribute fields from a material or from plain values. preMain
 * registers the "WrapMode" enum.
 */
#include "graphics/RenderMask.h"

#include "core/Initializer.h"
#include "core/properties/PropertyType.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "memory/PoolHandle.h"
#include "platform/Logger.h"
#include "utils/Enum.h"

#include <cinttypes>

namespace VRN {

namespace {

// Indexed by Key, so the order must follow the enum; used only in clamp warnings.
const char* const fieldNames[RenderMask::KeyCount] = {
    "Sentinel", "DrawLayer", "LayerZ", "ShaderProgram", "TextureId", "MaterialSlot", "UseTexture",
    "StaticTexcoords", "VertexColors", "PrimitiveMode", "TexCoords", "Spare", "SeparateBuffer",
};

// A value that does not fit would silently alias another one in the key (a
// GL texture name above 1023 binds texture 1023). Report it, but only the
// first few times per field: setters may run every time a sprite changes.
constexpr unsigned maxReportsPerField = 16;
// Clamps seen per field, shared by every key, never reset.
unsigned reports[RenderMask::KeyCount] = {};

void reportClamp(RenderMask::Key field, uint64_t value)
{
    unsigned& count = reports[field];
    // Calls 1 to 16 log the value; call 17 logs the "further clamps" notice once; from call 18 on
    // nothing is logged.
    if (count > maxReportsPerField)
        return;
    if (++count > maxReportsPerField) {
        VRN_LOG(Warning, "RenderMask: further clamps of field %s are not logged", fieldNames[field]);
        return;
    }
    VRN_LOG(Warning, "RenderMask: %" PRIu64 " does not fit field %s (largest %" PRIu64 "); stored %" PRIu64
                     ", which other values share",
                     value, fieldNames[field], RenderMask::maxValue(field), RenderMask::maxValue(field));
}

} // namespace

// Pins the layout: widths sum to 52, so Sentinel is bit 51 and the key uses bits 0 to 51.
static_assert(RenderMask::_bitPos[RenderMask::Sentinel] == 51);
static_assert(RenderMask::_bitPos[RenderMask::DrawLayer] == 45);
static_assert(RenderMask::allBitsMask == (uint64_t(1) << 52) - 1);

bool RenderMask::setMaskValue(uint64_t& key, Key field, uint64_t value)
{
    // An out-of-range field returns false and leaves the key unchanged.
    if (field >= KeyCount)
        return false;
    const uint64_t largest = maxValue(field);
    const bool fits = value <= largest;
    if (!fits)
        reportClamp(field, value);
    // Clears the field, then stores the value or its clamp. Example: TextureId has 10 bits at
    // position 12, so 1500 is stored as 1023.
    key = (key & ~bitMask[field]) | ((fits ? value : largest) << _bitPos[field]);
    return fits;
}

bool RenderMask::setMaterialFields(uint64_t& key, uint32_t slot, uint32_t program, bool hasColorAttribute,
                                   bool hasTexcoordAttribute)
{
    bool slotFits = setMaskValue(key, MaterialSlot, slot);
    // ShaderProgram is 8 bits wide, so a program above 255 after the 16-bit mask is still clamped.
    bool programFits = setMaskValue(key, ShaderProgram, program & 0xFFFF);
    // One-bit fields take a bool as 0 or 1 and never clamp, so their results are not checked.
    setMaskValue(key, VertexColors, hasColorAttribute);
    setMaskValue(key, TexCoords, hasTexcoordAttribute);
    return slotFits && programFits;
}

bool RenderMask::setMaterial(uint64_t& key, const Material* material)
{
    if (!material)
        return false;
    const Shader* shader = material->shader;
    const bool slotFits = setMaskValue(key, MaterialSlot, Handle::slot(material->handle));
    // Without a shader the program field becomes 0.
    const bool programFits = setMaskValue(key, ShaderProgram, shader ? (shader->program & 0xFFFF) : 0);
    setShaderAttributes(key, material);
    return slotFits && programFits;
}

void RenderMask::setShaderAttributes(uint64_t& key, const Material* material)
{
    const Shader* shader = material ? material->shader : nullptr;
    setMaskValue(key, VertexColors, shader && shader->hasColorAttribute());
    setMaskValue(key, TexCoords, shader && shader->hasTexcoordAttribute());
}

uint32_t RenderMask::getVertexSize(uint64_t key)
{
    // Example: TexCoords and VertexColors both set give 2 + 2 + 4 = 8 floats.
    uint32_t size = 2;
    if (key & bitMask[TexCoords])
        size += 2;
    if (key & bitMask[VertexColors])
        size += 4;
    return size;
}

void RenderMask::preMain()
{
    // Values are the GL wrap constants, handed to glTexParameteri as they are.
    new Enum("WrapMode", PropertyType::WrapMode,
             {{0x2900, "clamp"}, {0x812F, "clampToEdge"}, {0x2901, "repeat"}});
}

} // namespace VRN

/*
 * Manages materials by name and gives each one a pool slot whose number identifies it in the
 * render key. createDefFromXml turns a "material" element into a Def. load and cloneAs allocate a
 * slot through registerMaterial before entering the material by name. unload, reconfigure and
 * unloadAll free slots through freeSlot before the materials are destroyed. m_materials maps slots
 * back to materials for materialAt and isValid, and isValid also compares handle generations.
 */
#include "graphics/MaterialManager.h"

#include <algorithm>

#include "core/NameDatabase.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "graphics/ShaderManager.h"
#include "platform/Logger.h"
#include "platform/OpenGL/RenderTarget.h"
#include "utils/Enum.h"
#include "utils/StringUtils.h"

#include <tinyxml.h>

#include <cstring>

namespace VRN {

// Level files request these as <material> elements.
VRN_REGISTER_RESOURCE_KIND(MaterialManager, "material", "")

namespace {
// The wrap mode written when a label is unknown or not a wrap mode; the warning calls it "clamp".
constexpr uint32_t CLAMP_WRAP_MODE = 0x2900;

const char* printableName(const char* text) { return text ? text : "(null)"; }

// Value of an enumeration label; false when the label is unknown.
bool enumValue(PropertyType type, const char* text, uint32_t& value)
{
    // FindFixedSymbol only finds an existing symbol, and labels are compared by pointer. A text
    // that was never symbolized therefore fails here without creating a symbol.
    const Enum* enumeration = Enum::find(type);
    const char* label = FindFixedSymbol(text);
    // On any failure, value is left as the caller had it.
    if (!enumeration || !label)
        return false;
    for (const EnumVal& pair : enumeration->values()) {
        if (pair.label == label) {
            value = pair.value;
            return true;
        }
    }
    return false;
}

// The name database lists the materials of the existing manager.
void listMaterials(NameDatabase& database)
{
    // Called back by NameDatabase; it reaches the manager through the singleton, not through a
    // captured pointer.
    for (const auto& entry : Singleton<MaterialManager>::instance()->resources())
        database.addMaterial(entry.second->name);
}

} // namespace

MaterialManager::MaterialManager()
{
    // Touched first so the shader manager exists before any material asks it for a shader.
    Singleton<ShaderManager>::instance();
    m_materialPool.init(PoolSize);
    // Sized to the whole pool and filled with nulls, so every slot index the pool can return is
    // valid here.
    m_materials.assign(PoolSize, nullptr);
    defaultName = FixedSymbolize("defaultMaterial");
    NameDatabase::setMaterialLister(&listMaterials);
}

// Materials still loaded are destroyed by the template; their slots go with
// the pool.
MaterialManager::~MaterialManager()
{
    // Unregistered so the name database stops calling listMaterials once this manager is gone.
    NameDatabase::setMaterialLister(nullptr);
}

Material::Def* MaterialManager::createDefFromXml(const TiXmlElement* element, const char*)
{
    if (!element)
        return nullptr;
    auto* def = new Material::Def();
    // For a field repeated in one element, the last value wins. For a repeated parameter, emplace
    // keeps the first text.
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const char* key = attribute->Name();
        const char* value = attribute->Value();
        if (std::strcmp(key, "shader") == 0) {
            def->shader = FixedSymbolize(value);
        } else if (std::strcmp(key, "textureScale") == 0) {
            StringUtils::to(&def->textureScale, value, ' ');
        } else if (std::strcmp(key, "enableBlending") == 0) {
            StringUtils::to(&def->enableBlending, value);
        } else if (std::strcmp(key, "srcBlendFactor") == 0 || std::strcmp(key, "dstBlendFactor") == 0) {
            // Only the two blend keys reach this branch, so the first letter tells them apart.
            uint32_t& factor = key[0] == 's' ? def->srcBlendFactor : def->dstBlendFactor;
            // An unknown label is GL_ZERO, as data may expect.
            if (!enumValue(PropertyType::BlendFactor, value, factor)) {
                // Needed because enumValue leaves factor at its default when it fails.
                factor = 0;
                VRN_LOG(Warning, "Material: unknown %s \"%s\"; \"zero\" is used", key, value);
            }
        } else if (std::strcmp(key, "wrapMode") == 0) {
            uint32_t mode = 0;
            // A known label that isRenderTarget::isWrapMode rejects also falls back to clamp.
            if (enumValue(PropertyType::WrapMode, value, mode) && RenderTarget::isWrapMode(mode)) {
                def->wrapMode = mode;
            } else {
                // 0 is no wrap mode: OpenGL would reject it at every draw.
                def->wrapMode = CLAMP_WRAP_MODE;
                VRN_LOG(Warning, "Material: unknown wrapMode \"%s\"; \"clamp\" is used", value);
            }
        } else if (std::strcmp(key, "pointSize") == 0) {
            StringUtils::to(&def->pointSize, value);
        } else if (std::strcmp(key, "lineWidth") == 0) {
            StringUtils::to(&def->lineWidth, value);
        } else if (std::strcmp(key, "name") != 0) {
            // Every other attribute except "name", typos included, becomes a parameter text.
            // fromDef later ignores names the shader does not declare.
            def->parameterValues.emplace(FixedSymbolize(key), value);
        }
    }
    return def;
}

bool MaterialManager::requestFromXml(const TiXmlElement* element, const char* name, const char* scope, const char*)
{
    // The Def is handed to fileRequest straight from the parser; a null element gives a null Def.
    return fileRequest(createDefFromXml(element), name, scope);
}

uint32_t MaterialManager::registerMaterial(Material* material)
{
    if (!material)
        return NoSlot;
    // Checked first, so a full pool never assigns a slot or touches the material.
    if (m_materialPool.full()) {
        VRN_LOG(Warning, "MaterialManager: all %u material slots are taken; \"%s\" gets none", PoolSize,
                         printableName(material->name));
        return NoSlot;
    }
    const uint32_t slot = m_materialPool.allocateObject();
    material->m_slot = slot;
    // The handle pairs the slot with the pool's current generation; isValid later compares that
    // generation.
    material->handle = Handle::make(slot, m_materialPool.generation());
    m_materials[slot] = material;
    // The handle keeps the slot's low bits and the render key clamps what
    // is beyond its field: the slot the draws find is the one named here.
    const uint32_t keyed = std::min(Handle::slot(material->handle), KeySlots - 1);
    if (keyed != slot)
        VRN_LOG(Warning, "MaterialManager: material \"%s\" has slot %u; the render key holds slots up to %u, so "
                         "its draws use the state of the material in slot %u",
                         printableName(material->name), slot, KeySlots - 1, keyed);
    return slot;
}

void MaterialManager::freeSlot(Material* material)
{
    const uint32_t slot = material->m_slot;
    // The identity check stops a material that never got a slot (m_slot still 0) from freeing slot
    // 0 held by another material.
    if (slot < m_materials.size() && m_materials[slot] == material) {
        m_materials[slot] = nullptr;
        m_materialPool.freeObject(slot);
    }
}

Material* MaterialManager::load(const char* name, const Material::Def* def)
{
    auto* material = new Material();
    material->name = name;
    // The slot is taken before fromDef, so a full pool costs no shader lookup; the unregistered
    // material is deleted.
    if (registerMaterial(material) == NoSlot) {
        delete material;
        return nullptr;
    }
    material->fromDef(def);
    return registerResource(name, material);
}

MaterialManager::iterator MaterialManager::unload(const char* name)
{
    // One search: every private clone of a level passes here at unload.
    auto it = m_resources.find(name);
    if (it == m_resources.end())
        return it;
    Material* material = it->second;
    // The slot is freed while the material is still alive, since freeSlot reads its m_slot. The
    // entry is erased before the delete.
    freeSlot(material);
    iterator next = m_resources.erase(it);
    delete material;
    return next;
}

void MaterialManager::reconfigure(const char* name, const Material::Def* def)
{
    // The rebuilt material may land in another slot. Handles taken from the old one still name the
    // old slot.
    unload(name);
    load(name, def);
}

void MaterialManager::unloadAll()
{
    // Slots are freed before the base class destroys the materials that freeSlot reads.
    for (const auto& entry : resources())
        freeSlot(entry.second);
    ResourceManager<Material>::unloadAll();
}

Material* MaterialManager::get(const char* name)
{
    // The base lookup is tried first. Only when it yields nothing does the built-in flat material
    // come in.
    if (Material* material = ResourceManager<Material>::get(name))
        return material;
    const char* builtin = Symbols::builtinFlat;
    // Once built, the flat material is found here on later calls, so the warning and the build
    // happen once.
    if (Material* material = getIfLoaded(builtin))
        return material;
    VRN_LOG(Warning, "MaterialManager: neither \"%s\" nor the default material \"%s\" is loaded; using the "
                     "built-in flat material \"builtinFlat\"",
            printableName(name), printableName(defaultName));
    // A default record: default settings and a null shader name.
    const Material::Def def;
    return load(builtin, &def);
}

Material* MaterialManager::clone(const char* sourceName, const char* newName)
{
    // FindSymbol only looks up existing symbols. A source name that was never symbolized therefore
    // cannot be loaded and fails here.
    const char* sourceKey = IsSymbol(sourceName) ? sourceName : FindSymbol(sourceName);
    Material* source = sourceKey ? getAsserted(sourceKey) : nullptr;
    if (!source) {
        VRN_LOG(Warning, "MaterialManager: cannot clone \"%s\": it is not loaded", printableName(sourceName));
        return nullptr;
    }
    // newName is symbolized only when it is not already a symbol. The text as given is kept for
    // the log.
    return cloneAs(source, IsSymbol(newName) ? newName : FixedSymbolize(newName), newName);
}

Material* MaterialManager::clone(Symbol sourceName, const char* newText)
{
    Material* source = sourceName ? getAsserted(sourceName.text()) : nullptr;
    if (!source) {
        VRN_LOG(Warning, "MaterialManager: cannot clone \"%s\": it is not loaded", printableName(sourceName.text()));
        return nullptr;
    }
    return cloneAs(source, FixedSymbolize(newText), newText);
}

Material* MaterialManager::cloneAs(const Material* source, const char* key, const char* newName)
{
    // A null key or a loaded material under that name refuses the clone before anything is
    // allocated.
    if (!key || getIfLoaded(key)) {
        VRN_LOG(Warning, "MaterialManager: cannot clone \"%s\" as \"%s\": that name is taken",
                         printableName(source->name), printableName(newName));
        return nullptr;
    }
    // The copy constructor re-resolves the shader and clones its declared values; the name is set
    // after.
    auto* copy = new Material(*source);
    copy->name = key;
    if (registerMaterial(copy) == NoSlot) {
        delete copy;
        return nullptr;
    }
    return registerResource(key, copy);
}

bool MaterialManager::isValid(PoolHandle handle) const
{
    // The range check comes first because m_materials is indexed by the slot below.
    const uint32_t slot = Handle::slot(handle);
    if (slot >= m_materialPool.capacity()) {
        VRN_LOG(Warning, "MaterialManager: PoolHandle out of range, probably due to an uninitialised handle");
        return false;
    }
    const Material* material = m_materials[slot];
    // A freed slot holds null. A reused slot holds a material whose handle carries its own
    // generation, which must match the one asked about.
    return material && Handle::generation(material->handle) == Handle::generation(handle);
}

} // namespace VRN

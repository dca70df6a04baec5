#pragma once
// The material resources, shared by name ("defaultMaterial" stands in for
// names that are not loaded), and the pool of slots whose numbers are the
// materials' ids in the render key.
#include "core/ResourceManager.h"
#include "core/Symbols.h"
#include "graphics/Material.h"
#include "memory/ObjectPool.h"

#include <cstdint>
#include <vector>

class TiXmlElement;

namespace VRN {

class MaterialManager : public ResourceManager<Material> {
public:
    static constexpr uint32_t PoolSize = 10000;
    // Slots the render key tells apart (its material field holds 0 to 2047).
    static constexpr uint32_t KeySlots = 2048;
    static constexpr uint32_t NoSlot = 0xFFFFFFFFu;

    // Makes sure the shader manager exists; 10000 free slots; defaultName <-
    // "defaultMaterial".
    MaterialManager();
    ~MaterialManager() override;

    // A record from a "material" element (the folder is not used). The caller
    // owns it. An unknown wrap-mode label is logged and reads as "clamp".
    Material::Def* createDefFromXml(const TiXmlElement* element, const char* folder = nullptr);
    bool requestFromXml(const TiXmlElement* element, const char* name, const char* scope,
                        const char* folder) override;
    // A material with a slot, built from the record, entered under name.
    // Null only when every slot is taken (logged).
    Material* load(const char* name, const Material::Def* def) override;
    // Frees the material's slot, then destroys it. Unknown names change nothing.
    iterator unload(const char* name) override;
    // Rebuilt from the new record (unload, then load): may get another slot.
    void reconfigure(const char* name, const Material::Def* def) override;
    // Destroys every material and frees every slot.
    void unloadAll() override;
    // The named material, else the default material, else (logged) the
    // built-in flat material "builtinFlat" (the default shader, or none):
    // renderers always get a material.
    Material* get(const char* name) override;
    // A copy of the loaded material sourceName (see Material's copy
    // constructor) with a slot, entered under newName. Null, logged, when the
    // source is not loaded, newName is taken, or no slot is free.
    Material* clone(const char* sourceName, const char* newName);
    // The same for a source named by its symbol and a new name given as a
    // plain text (a buffer, never a symbol itself), which becomes a fixed
    // symbol: neither name is searched for to learn whether it is a symbol.
    Material* clone(Symbol sourceName, const char* newText);
    // Gives the material a slot and its handle; the slot index, or NoSlot
    // (logged) when the pool is full. A slot the render key cannot hold is
    // logged: its draws share the state of slot 2047.
    uint32_t registerMaterial(Material* material);
    // Whether the handle names a live material (slot and generation).
    bool isValid(PoolHandle handle) const;
    // The material in the slot (the render key's material field), or null.
    Material* materialAt(uint32_t slot) const { return slot < m_materials.size() ? m_materials[slot] : nullptr; }
    uint32_t liveCount() const { return m_materialPool.count(); }

private:
    void freeSlot(Material* material);
    // The copy of source under key (newName as the caller gave it, for the log).
    Material* cloneAs(const Material* source, const char* key, const char* newName);

    ObjectPoolBase m_materialPool;
    std::vector<Material*> m_materials;
};

} // namespace VRN

/*
 * Base of the render components. It keeps the RenderInfo they file draws with and tracks a base
 * material by name through the material manager, writing it into the render key and registering
 * that key after each change. An optional private clone replaces the base material in the key
 * until resetMaterial puts the base back. A follow callback registered with Node for this type
 * writes the node's layer and transform into the info. The camera test decides whether a renderer
 * files anything.
 */
#include "components/rendering/RenderBase2D.h"

#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "componentsystem/ComponentRows.h"
#include "core/Layer.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"

#include <charconv>
#include <cstring>
#include <string>

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(RenderBase2D, Spatial2d)

RenderBase2D::Def::Def()
    : material(Symbols::defaultMaterial)
{
}

namespace {

// The node's layer into the render key, its world transform (or the
// identity) into the model transform.
void followNode(Component* component, const Node& node)
{
    auto* render = static_cast<RenderBase2D*>(component);
    RenderInfo& info = render->renderInfo();
    RenderMask::setMaskValue(info.mask, RenderMask::DrawLayer, node.layer());
    // With useNodeTransform off, the model transform is the identity whatever the node's
    // placement.
    info.transform = render->useNodeTransform() ? node.transformation() : glm::mat3x2(1.0f);
}

} // namespace

void RenderBase2D::describe(ComponentRows<RenderBase2D>& rows)
{
    using R = RenderBase2D;
    // layerZ, material and blendColor bind through getters and setters because they live in the
    // key, the manager or the render info, not in Settings.
    rows.bind<&Def::layerZ, &R::layerZ, &R::setLayerZ>(PropertyType::u8, "layerZ");
    rows.settings<&R::m_settings>().bind<&Settings::visible>(PropertyType::boolType, "visible");
    rows.bind<&Def::material, &R::material, &R::setMaterial>(PropertyType::materialName, "material")
        .bind<&Def::useNodeTransform, &R::useNodeTransform, &R::setUseNodeTransform>(PropertyType::boolType,
                                                                                     "useNodeTransform")
        .bind<&Def::blendColor, &R::blendColor, &R::setBlendColor>(PropertyType::color4f, "blendColor",
                                                                   "precision=4");
    rows.settings<&R::m_settings>().bind<&Settings::needsCamera>(PropertyType::boolType, "needsCamera");
}

// Registers followNode for this type id, so every derived renderer is followed without its own
// registration.
void RenderBase2D::staticInitialise() { Node::setRenderFollow(_info.id, &followNode); }

void RenderBase2D::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage != INIT_ALLOCATED)
        return;
    // Pointers are only forgotten here; the clone is given back in deInit through resetMaterial.
    m_material = nullptr;
    m_customMaterial = nullptr;
    m_materialName = nullptr;
    m_renderInfo = RenderInfo();
    m_settings = Settings();
}

void RenderBase2D::deInit()
{
    // The clone is unloaded while the component still holds its name.
    resetMaterial();
    Spatial2d::deInit();
}

uint8_t RenderBase2D::layerZ() const { return static_cast<uint8_t>(RenderMask::layerZ(m_renderInfo.mask)); }

void RenderBase2D::setLayerZ(uint8_t z) { RenderMask::setLayerZ(m_renderInfo.mask, z); }

const char* RenderBase2D::material() const
{
    // The built-in stand-in (no material loaded at all) is no data name: the
    // name asked for is kept.
    if (m_material && m_material->name && std::strcmp(m_material->name, "builtinFlat") != 0)
        return m_material->name;
    // This falls back to the name asked for, which stays null if no material was ever set.
    return m_materialName;
}

void RenderBase2D::setMaterial(const char* name)
{
    // resetMaterial calls setMaterial again, but only after clearing m_customMaterial, so the
    // inner call returns at once and the recursion stops at one level.
    resetMaterial();
    m_materialName = name;
    // The component and property name are passed with the request, as context for the lookup.
    m_material = Singleton<MaterialManager>::instance()->getFor({this, "material"}, name);
    RenderMask::setMaterial(m_renderInfo.mask, m_material);
    Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
}

void RenderBase2D::chooseMaterial(uint32_t floatsPerVertex, const char* defaultName)
{
    // "defaultMaterial" stands for the renderer's own default; a material of
    // another vertex layout would not fit the renderer's vertices.
    const bool fits = m_material && material() != Symbols::defaultMaterial
        && RenderMask::getVertexSize(m_renderInfo.mask) == floatsPerVertex;
    if (!fits)
        setMaterial(defaultName);
}

Material* RenderBase2D::createCustomMaterial()
{
    // A second call returns the existing clone; with no base material there is nothing to clone,
    // and null is returned.
    if (m_customMaterial || !m_material)
        return m_customMaterial;
    // "<material>.<node path>.<slot>", put together on the stack when it fits.
    // The slot in decimal without printf: every moving sprite of a level
    // passes here.
    char slot[8];
    *std::to_chars(slot, slot + sizeof slot - 1, static_cast<unsigned>(handle & 0xFFFu)).ptr = '\0';
    const char* parts[] = {m_material->name ? m_material->name : "", ".",
        owner && owner->pathName() ? owner->pathName() : "", ".", slot};
    char buffer[256];
    std::size_t length = 0;
    std::string longName;
    for (const char* part : parts) {
        const std::size_t partLength = std::strlen(part);
        // Parts are copied into the stack buffer while they fit with room for the terminator. From
        // the first part that does not fit (say 250 chars held and 10 more), that part and all
        // later ones go into longName after the buffer's contents.
        if (longName.empty() && length + partLength < sizeof buffer) {
            std::memcpy(buffer + length, part, partLength);
            length += partLength;
            continue;
        }
        if (longName.empty())
            longName.assign(buffer, length);
        longName += part;
    }
    buffer[length] = '\0';
    MaterialManager* materials = Singleton<MaterialManager>::instance();
    // The base material's name is its manager's symbol; the clone's name is
    // a fresh text.
    m_customMaterial = materials->clone(Symbol::interned(m_material->name),
                                        longName.empty() ? buffer : longName.c_str());
    // When the clone fails, the key keeps the base material.
    if (!m_customMaterial)
        return nullptr;
    RenderMask::setMaterial(m_renderInfo.mask, m_customMaterial);
    Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask);
    return m_customMaterial;
}

void RenderBase2D::resetMaterial()
{
    if (!m_customMaterial)
        return;
    // The name is saved before the pointer is cleared, because the unload needs it.
    const char* clone = m_customMaterial->name;
    m_customMaterial = nullptr;
    // At shutdown the manager may already be gone; the unload is then skipped.
    if (Singleton<MaterialManager>::exists())
        Singleton<MaterialManager>::instance()->unload(clone);
    // Setting the base name again writes the base material back into the key and registers it.
    setMaterial(m_material ? m_material->name : m_materialName);
}

void RenderBase2D::setUseNodeTransform(bool use)
{
    m_settings.useNodeTransform = use;
    // Marking the node dirty makes the follow pass apply the new transform choice.
    if (owner)
        owner->setDirty();
}

bool RenderBase2D::isOnUILayer() const { return owner && owner->layer() > Layer::front; }

bool RenderBase2D::isInAnyCamera() const { return isInAnyCamera(1.0f); }

bool RenderBase2D::isInAnyCamera(float margin) const
{
    // An invisible renderer never counts as seen. Interface layers, renderers with no camera need
    // and renderers with no owner always count as seen, and only the rest ask the node's cameras.
    if (!m_settings.visible)
        return false;
    if (!owner || isOnUILayer() || !m_settings.needsCamera)
        return true;
    return owner->isInAnyCamera(margin, true);
}

} // namespace VRN

#include "components/rendering/RenderBase2D.h"

#include "core/Node.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/properties/Property.h"
#include "graphics/Layer.h"
#include "graphics/Material.h"
#include "graphics/MaterialManager.h"
#include "graphics/RenderManager.h"
#include "graphics/RenderMask.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(RenderBase2D, "Spatial2d")

RenderBase2D::Def::Def()
    : material(Symbols::defaultMaterial)
{
}

void RenderBase2D::staticInitialise()
{
    PropertyTable<RenderBase2D>("RenderBase2D")
        .readWrite<&RenderBase2D::layerZ, &RenderBase2D::setLayerZ>(PropertyType::u8, "layerZ", 8)
        .readWrite<&RenderBase2D::visible, &RenderBase2D::setVisible>(PropertyType::boolType, "visible", true)
        .readWrite<&RenderBase2D::material, &RenderBase2D::setMaterial>(PropertyType::materialName, "material",
                                                                          Symbols::defaultMaterial)
        .readWrite<&RenderBase2D::useNodeTransform, &RenderBase2D::setUseNodeTransform>(PropertyType::boolType,
                                                                                        "useNodeTransform", true)
        .readWrite<&RenderBase2D::blendColor, &RenderBase2D::setBlendColor>(
            PropertyType::color4f, "blendColor", glm::vec4(1.0f), "precision=4");
}

void RenderBase2D::addDefProperties()
{
    PropertyTable<Def>("RenderBase2D::Def")
        .member(&Def::layerZ, PropertyType::u8, "layerZ", 8)
        .member(&Def::visible, PropertyType::boolType, "visible", true)
        .member(&Def::material, PropertyType::materialName, "material", Symbols::defaultMaterial)
        .member(&Def::useNodeTransform, PropertyType::boolType, "useNodeTransform", true)
        .member(&Def::blendColor, PropertyType::color4f, "blendColor", glm::vec4(1.0f), "precision=4");
}

void RenderBase2D::init(void* data, InitStage stage)
{
    Spatial2d::init(data, stage);
    if (stage != INIT_ALLOCATED)
        return;
    m_material = nullptr;
    m_materialName = nullptr;
    m_renderInfo = RenderInfo();
    m_visible = true;
    m_useNodeTransform = true;
}

void RenderBase2D::fromDef(const Component::Def* def, bool callInit)
{
    Spatial2d::fromDef(def, false);
    const auto* record = static_cast<const Def*>(def);
    setLayerZ(record->layerZ);
    setVisible(record->visible);
    setMaterial(record->material);
    setUseNodeTransform(record->useNodeTransform);
    setBlendColor(record->blendColor);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void RenderBase2D::toDef(Component::Def* def)
{
    Spatial2d::toDef(def);
    auto* record = static_cast<Def*>(def);
    record->layerZ = layerZ();
    record->visible = m_visible;
    record->material = material();
    record->useNodeTransform = m_useNodeTransform;
    record->blendColor = blendColor();
}

uint8_t RenderBase2D::layerZ() const { return static_cast<uint8_t>(RenderMask::layerZ(m_renderInfo.mask)); }

void RenderBase2D::setLayerZ(uint8_t z) { RenderMask::setLayerZ(m_renderInfo.mask, z); }

const char* RenderBase2D::material() const { return m_material ? m_material->name : m_materialName; }

void RenderBase2D::setMaterial(const char* name)
{
    m_materialName = name;
    m_material = Singleton<MaterialManager>::instance()->get(name);
    RenderMask::setMaterial(m_renderInfo.mask, m_material);
    Singleton<RenderManager>::instance()->registerMask(m_renderInfo.mask, 1000);
}

void RenderBase2D::setUseNodeTransform(bool use)
{
    m_useNodeTransform = use;
    if (owner)
        owner->setDirty();
}

bool RenderBase2D::isOnUILayer() const { return owner && owner->layer() > Layer::front; }

bool RenderBase2D::isInAnyCamera() const
{
    if (!m_visible)
        return false;
    if (!owner || isOnUILayer())
        return true;
    return owner->isInAnyCamera(true);
}

} // namespace VRN

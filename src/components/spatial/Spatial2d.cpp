#include "components/spatial/Spatial2d.h"

#include "core/Node.h"
#include "core/properties/Property.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(Spatial2d, "")

void Spatial2d::staticInitialise()
{
    PropertyTable<Spatial2d>("Spatial2d")
        .readWrite<&Spatial2d::size, &Spatial2d::setSize>(PropertyType::V2f, "size", glm::vec2(0.0f));
}

void Spatial2d::addDefProperties()
{
    PropertyTable<Def>("Spatial2d::Def").member(&Def::size, PropertyType::V2f, "size", glm::vec2(0.0f));
}

void Spatial2d::setSize(const glm::vec2& size)
{
    m_size = size;
    if (owner)
        owner->setLocalBoundingBoxDirty();
}

void Spatial2d::fromDef(const Component::Def* def, bool callInit)
{
    Component::fromDef(def, false);
    setSize(static_cast<const Def*>(def)->size);
    if (callInit)
        init(nullptr, INIT_DEF_APPLIED);
}

void Spatial2d::toDef(Component::Def* def)
{
    Component::toDef(def);
    static_cast<Def*>(def)->size = size();
}

} // namespace VRN

/*
 * Registers the abstract spatial base and gives the node an extent callback, so any Spatial2d
 * subtype reports its own centre and size to the bounding-box code.
 */
#include "components/spatial/Spatial2d.h"

#include "core/Node.h"
#include "componentsystem/ComponentRows.h"

namespace VRN {

VRN_REGISTER_ABSTRACT_COMPONENT(Spatial2d, Component)

void Spatial2d::describe(ComponentRows<Spatial2d>& rows)
{
    rows.bind<&Def::size, &Spatial2d::size, &Spatial2d::setSize>(PropertyType::V2f, "size");
}

namespace {

void extentOf(const Component* component, glm::vec2* center, glm::vec2* size)
{
    const auto* spatial = static_cast<const Spatial2d*>(component);
    *center = spatial->center();
    *size = spatial->size();
}

} // namespace

void Spatial2d::staticInitialise()
{
    // Keyed by type id, so the node calls extentOf for this type and its subtypes' virtual
    // overrides decide the values.
    Node::setSpatialExtent(_info.id, &extentOf);
}


void Spatial2d::setSize(const glm::vec2& size)
{
    m_size = size;
    if (owner)
        owner->setLocalBoundingBoxDirty();
}

} // namespace VRN

/*
 * Lays its node out against a reference area. Once the level has loaded, init fixes that area (the
 * parent's bounding box when the node uses its parent's transform, else the design resolution) and
 * then calls snap; later snap calls reuse the same area. snap resizes the node's Spatial2d
 * components by the per-axis stretch modes, then places the node at direction times the area,
 * shifted for alignment and by offset. staticInitialise registers the two enumerations that the
 * mode and alignment properties use.
 */
#include "components/geometry/Snap.h"

#include "components/spatial/Spatial2d.h"
#include "componentsystem/ComponentRows.h"
#include "core/Node.h"
#include "utils/Enum.h"

#include <cmath>
#include <vector>

namespace VRN {

VRN_REGISTER_COMPONENT(Snap, Component, UPDATE_NONE)

void Snap::describe(ComponentRows<Snap>& rows)
{
    rows.settings<&Snap::m_settings>()
        .bind<&Settings::direction>(PropertyType::V2f, "direction")
        .bind<&Settings::offset>(PropertyType::V2f, "offset")
        .bind<&Settings::padding>(PropertyType::V2f, "padding")
        .bind<&Settings::stretchX>(PropertyType::StretchMode, "stretchX")
        .bind<&Settings::stretchY>(PropertyType::StretchMode, "stretchY")
        .bind<&Settings::alignment>(PropertyType::Alignment, "alignment");
    rows.objectTable().callback<&Snap::snap>("snap");
}

void Snap::staticInitialise()
{
    using namespace Stretch;
    new Enum("StretchMode", PropertyType::StretchMode,
             {{max, "max"}, {fixed, "fixed"}, {half, "half"}, {relative, "relative"}, {none, "none"}});
    new Enum("Alignment", PropertyType::Alignment,
             {{center, "center"}, {left, "left"}, {top, "top"}, {right, "right"}, {bottom, "bottom"}});
}

void Snap::init(void* data, InitStage stage)
{
    Component::init(data, stage);
    if (stage == INIT_ALLOCATED) {
        m_area = glm::vec2(0.0f);
        m_referenceSize = glm::vec2(0.0f);
    } else if (stage == INIT_LEVEL_LOADED) {
        // referenceSize always keeps the design size; only the area is replaced by the parent's
        // box.
        m_referenceSize = glm::vec2(DesignWidth, DesignHeight);
        m_area = m_referenceSize;
        if (owner && owner->parent() && owner->useParentTransform()) {
            const Node::Box& box = owner->parent()->boundingBox();
            m_area = glm::vec2(box.width(), box.height());
        }
        snap();
    }
}

void Snap::deInit() { Component::deInit(); }

void Snap::snap()
{
    if (!owner)
        return;
    stretch();
    place();
}

void Snap::stretch()
{
    using namespace Stretch;
    const bool relativeX = m_settings.stretchX == relative;
    const bool relativeY = m_settings.stretchY == relative;
    // Both axes relative leave no axis to derive from, and both none keep every size; fixed on
    // both still runs and subtracts the padding.
    if (m_settings.stretchX == m_settings.stretchY && (relativeX || m_settings.stretchX == none))
        return;
    std::vector<Component*> spatials;
    owner->getComponentsThatImplement(&spatials, static_cast<unsigned>(Spatial2d::_info.id));
    for (Component* component : spatials) {
        auto* spatial = static_cast<Spatial2d*>(component);
        const glm::vec2 size = spatial->size();
        const float aspect = size.x / size.y;
        // A flat extent has no aspect ratio to keep: its size stays.
        if ((relativeX || relativeY) && !(std::isfinite(aspect) && aspect > 0.0f))
            continue;
        auto stretched = [](int32_t mode, float area, float own) {
            // half takes half the area and max all of it; fixed, relative and none keep the
            // component's own extent before the relative axis is derived. Example: X relative, Y
            // max, area 1920 x 1080, size 200 x 100 gives aspect 2, height 1080 and width 2160,
            // and padding (10, 10) makes it 2150 x 1070.
            return mode == half ? area * 0.5f : mode == max ? area : own;
        };
        float width = stretched(m_settings.stretchX, m_area.x, size.x);
        float height = stretched(m_settings.stretchY, m_area.y, size.y);
        if (relativeX)
            width = height * aspect;
        if (relativeY)
            height = width / aspect;
        spatial->setSize(glm::vec2(width - m_settings.padding.x, height - m_settings.padding.y));
    }
}

void Snap::place()
{
    using namespace Stretch;
    const Node::Box& box = owner->boundingBox();
    // Example: direction (0.5, 0) in a 1920 x 1080 area gives (960, 0); with left alignment and a
    // box reaching 30 left of the node, the node goes to x 990, putting the box's left edge at
    // 960.
    glm::vec2 position = m_area * m_settings.direction;
    // Edge alignment puts the box's edge on the point. The box need not be
    // centred on the node (a label that is not centred starts at its node),
    // so its extent on each side of the node counts, not half its size.
    const glm::vec2 origin = owner->worldPosition();
    const glm::vec2 low(origin.x - box.x0, origin.y - box.y0);
    const glm::vec2 high(box.x1 - origin.x, box.y1 - origin.y);
    const bool extent = box.hasExtent() && std::isfinite(low.x + low.y + high.x + high.y);
    // Without an extent, or with non-finite distances, alignment falls back to center, which
    // leaves the node itself on the point.
    switch (extent ? m_settings.alignment : center) {
    case left: position.x += low.x; break;
    case right: position.x -= high.x; break;
    case top: position.y += low.y; break;
    case bottom: position.y -= high.y; break;
    default: break;
    }
    position += m_settings.offset;
    owner->setPosition(position);
    owner->setDirty();
    owner->setBoundingBoxDirty(true, true);
}

} // namespace VRN

#pragma once
// What the node's camera tests read of a camera: its centre and the
// axis-aligned box around its rotated view. The 2-D camera is one. The
// cameras in use are installed by their owner (the render manager), so the
// scene graph reaches them without depending on the drawing code.
#include "math/AxisAlignedBox2.h"

#include <glm/vec2.hpp>

#include <vector>

namespace VRN {

class CameraView {
public:
    CameraView() = default;
    CameraView(const glm::vec2& position, const AxisAlignedBox2<float>& boundingBox)
        : m_position(position)
        , m_boundingBox(boundingBox)
    {
    }

    const glm::vec2& position() const { return m_position; }
    // x0, y0 = minimum, x1, y1 = maximum.
    const AxisAlignedBox2<float>& boundingBox() const { return m_boundingBox; }

protected:
    glm::vec2 m_position{0.0f, 0.0f};
    AxisAlignedBox2<float> m_boundingBox;
};

using CameraViewList = std::vector<const CameraView*>;

// The active cameras in order; the owner keeps the list alive while it is
// installed and installs null before it goes. Without one the list is empty.
void installActiveCameraViews(const CameraViewList* cameras);
const CameraViewList& activeCameraViews();
// Null when no camera is active.
const CameraView* firstActiveCameraView();

} // namespace VRN

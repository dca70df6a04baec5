// World transform, inverse, bounding boxes, parallax and camera tests of the
// node, and its per-frame hand-over to render components. Everything is
// lazy: setters raise flags, readers recompute what is dirty.
#include "core/Node.h"

#include "componentsystem/Component.h"
#include "componentsystem/ComponentInfo.h"
#include "componentsystem/ComponentManager.h"
#include "core/CameraView.h"
#include "core/Singleton.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <cfloat>
#include <cmath>

namespace VRN {

namespace {

// True only when the component has type info and the component manager reports that its type
// implements typeId. A component without info never matches, so it gets neither render hand-over
// nor spatial extent.
bool componentImplements(const Component* component, uint32_t typeId)
{
    return component->info
        && Singleton<ComponentManager>::instance()->implements(component->info->id, typeId, true);
}

// One shared set of callbacks for every node, filled by setRenderFollow and setSpatialExtent. A
// type stays NONE while its callback is null.
struct Hooks {
    unsigned renderType = ComponentInfo::NONE;
    Node::RenderFollow renderFollow = nullptr;
    unsigned spatialType = ComponentInfo::NONE;
    Node::SpatialExtent spatialExtent = nullptr;
};

// A function-local static, so the hooks exist on first use whatever the order of static
// initialisation.
Hooks& hooks()
{
    static Hooks installed;
    return installed;
}

// Linear blend: factor 0 keeps the point and factor 1 gives the center. For example, point (10,0),
// center (0,0) and factor 0.25 give (7.5,0).
glm::vec2 blend(const glm::vec2& point, const glm::vec2& center, float factor)
{
    return point * (1.0f - factor) + center * factor;
}

// The empty list returned while nothing is installed, so callers can loop over the active views
// without a null check.
const CameraViewList noCameras;
const CameraViewList* installedCameras = nullptr;

} // namespace

// Keeps the pointer, not a copy: the list must stay alive until another list, or null, is
// installed.
void installActiveCameraViews(const CameraViewList* cameras) { installedCameras = cameras; }

const CameraViewList& activeCameraViews() { return installedCameras ? *installedCameras : noCameras; }

const CameraView* firstActiveCameraView()
{
    const CameraViewList& cameras = activeCameraViews();
    return cameras.empty() ? nullptr : cameras.front();
}

// Cached until setDirty raises the flag. The parent's world transform is the base only when there
// is a parent and m_useParentTransform is set; otherwise the base is the identity. The call
// recurses, so a dirty ancestor is recomputed first.
const glm::mat3x2& Node::transformation() const
{
    if (m_transformDirty) {
        glm::mat3x2 parent(1.0f);
        if (m_parent && m_useParentTransform)
            parent = m_parent->transformation();
        m_transform = *localTransformation(&parent);
        m_transformDirty = false;
    }
    return m_transform;
}

// Composes in place: the incoming matrix, times translate(position), times shear with columns
// (1,shear.y) and (shear.x,1), times rotation, times scale. For example, with an identity input,
// rotation 0, no shear and scale (2,3), the columns are (2,0) and (0,3) and the translation is the
// position. The result overwrites *m and the same pointer is returned.
glm::mat3x2* Node::localTransformation(glm::mat3x2* m) const
{
    glm::mat3x2& p = *m;
    const float a = p[0].x, b = p[0].y, c = p[1].x, d = p[1].y;
    const glm::vec2 translation(a * m_position.x + c * m_position.y + p[2].x,
                                b * m_position.x + d * m_position.y + p[2].y);
    const glm::vec2 u(a + c * m_shear.y, b + d * m_shear.y);
    const glm::vec2 v(a * m_shear.x + c, b * m_shear.x + d);
    const float cosR = std::cos(m_rotation);
    const float sinR = std::sin(m_rotation);
    p[0] = (u * cosR + v * sinR) * m_scale.x;
    p[1] = (v * cosR - u * sinR) * m_scale.y;
    p[2] = translation;
    return m;
}

// Reads position from column 2, rotation as atan2(m[0].y, m[1].y) and scale from the lengths of
// the two rows. A pure rotation by θ gives atan2(sin θ, cos θ) = θ. Shear is not taken from the
// matrix and keeps its current value.
void Node::setTransformation(const glm::mat3x2& m)
{
    setPosition(m[2]);
    setRotation(std::atan2(m[0].y, m[1].y));
    setScale(glm::vec2(std::sqrt(m[0].x * m[0].x + m[1].x * m[1].x), std::sqrt(m[0].y * m[0].y + m[1].y * m[1].y)));
}

// The third row of the 3x3 matrix is dropped; only its upper two rows are used.
void Node::setTransformation(const glm::mat3& m)
{
    setTransformation(glm::mat3x2(glm::vec2(m[0]), glm::vec2(m[1]), glm::vec2(m[2])));
}

// The same row lengths that setTransformation reads, taken from the world matrix.
glm::vec2 Node::worldScale() const
{
    const glm::mat3x2& w = transformation();
    return glm::vec2(std::sqrt(w[0].x * w[0].x + w[1].x * w[1].x), std::sqrt(w[0].y * w[0].y + w[1].y * w[1].y));
}

// The 2x3 world matrix is widened with the row (0,0,1) so it can be inverted. The result is cached
// under its own flag, which setDirty raises with the others.
const glm::mat3& Node::inverseTransformation() const
{
    if (m_inverseDirty) {
        const glm::mat3x2& w = transformation();
        // A zero scale leaves non-finite entries.
        m_inverse = glm::inverse(glm::mat3(glm::vec3(w[0], 0.0f), glm::vec3(w[1], 0.0f), glm::vec3(w[2], 1.0f)));
        m_inverseDirty = false;
    }
    return m_inverse;
}

glm::vec2 Node::globalToLocal(const glm::vec2& point) const
{
    return glm::vec2(inverseTransformation() * glm::vec3(point, 1.0f));
}

glm::vec2 Node::localToGlobal(const glm::vec2& point) const
{
    return transformation() * glm::vec3(point, 1.0f);
}

// Factor 0 means no parallax. Otherwise the position is pulled toward the first active camera's
// position by the factor; with no camera it is left unshifted.
glm::vec2 Node::parallaxedWorldPosition() const
{
    const float factor = Layer::parallaxFactor(m_layer);
    if (factor == 0.0f)
        return worldPosition();
    const CameraView* camera = firstActiveCameraView();
    return camera ? blend(worldPosition(), camera->position(), factor) : worldPosition();
}

// Without a pivot node, the node's own world position is used.
glm::vec2 Node::pivotWorldPosition() const
{
    const Node* pivotNode = pivot();
    return pivotNode ? pivotNode->worldPosition() : worldPosition();
}

// ---- Dirty flags --------------------------------------------------------------

void Node::setDirty()
{
    // The recursion covers the whole subtree, because each child's world transform is built on
    // this node's transform.
    m_transformDirty = true;
    m_renderDirty = true;
    m_inverseDirty = true;
    for (Node* child : m_children) {
        if (child)
            child->setDirty();
    }
}

// Marks this node, every descendant and every ancestor for a world box rebuild.
void Node::setLocalBoundingBoxDirty()
{
    m_localBoxDirty = true;
    setBoundingBoxDirty(true, true);
}

// Children are called with parents=false, so the chain of ancestors is walked only once, from the
// node that started the call. Ancestors get their own flag only, not their other children's.
void Node::setBoundingBoxDirty(bool children, bool parents)
{
    m_worldBoxDirty = true;
    if (children) {
        for (Node* child : m_children) {
            if (child)
                child->setBoundingBoxDirty(true, false);
        }
    }
    if (parents) {
        for (Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
            ancestor->m_worldBoxDirty = true;
    }
}

// ---- Bounding boxes ---------------------------------------------------------------

const Node::Box& Node::localBoundingBox() const
{
    // Starts inverted so the first grow sets both corners; with no matching component, the box
    // stays at that start. Each extent is a center and a full size: center (1,2) with size (4,2)
    // gives (-1,1) to (3,3).
    if (m_localBoxDirty) {
        m_localBox = Box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        const Hooks& installed = hooks();
        for (const Component* component : m_components) {
            if (!installed.spatialExtent || !componentImplements(component, installed.spatialType))
                continue;
            glm::vec2 center(0.0f);
            glm::vec2 size(0.0f);
            installed.spatialExtent(component, &center, &size);
            const glm::vec2 half = size * 0.5f;
            m_localBox.grow(center.x - half.x, center.y - half.y);
            m_localBox.grow(center.x + half.x, center.y + half.y);
        }
        m_localBoxDirty = false;
    }
    return m_localBox;
}

// The local box is read first because it may need a rebuild of its own.
const Node::Box& Node::boundingBox() const
{
    const Box& local = localBoundingBox();
    if (!m_worldBoxDirty)
        return m_worldBox;
    bool hasBox = local.hasExtent();
    if (hasBox) {
        // All four corners are transformed, because rotation and shear can turn the box; the world
        // box is the axis-aligned bounds of those corners.
        const glm::mat3x2& w = transformation();
        const glm::vec2 corners[4] = {
            w * glm::vec3(local.x0, local.y0, 1.0f),
            w * glm::vec3(local.x1, local.y0, 1.0f),
            w * glm::vec3(local.x0, local.y1, 1.0f),
            w * glm::vec3(local.x1, local.y1, 1.0f),
        };
        m_worldBox = Box(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
        for (const glm::vec2& corner : corners)
            m_worldBox.grow(corner.x, corner.y);
    } else {
        m_worldBox = Box();
    }
    // A child drawn on a screen layer (a world node's marker in the view's
    // pixels) lies in another space: it is no part of a world node's extent.
    const bool world = m_layer != Layer::none && !Layer::isScreenLayer(m_layer);
    // Children's boxes are already in world space, so they merge directly; inactive children are
    // skipped.
    for (const Node* child : m_children) {
        if (!child || !child->m_active || (world && Layer::isScreenLayer(child->m_layer)))
            continue;
        const Box& childBox = child->boundingBox();
        if (!childBox.hasExtent())
            continue;
        if (hasBox) {
            m_worldBox.grow(childBox);
        } else {
            m_worldBox = childBox;
            hasBox = true;
        }
    }
    m_worldBoxDirty = false;
    return m_worldBox;
}

// Both corners are blended toward the camera. With factor 0.5, the camera at (0,0) and the box
// (10,10)-(20,20), the result is (5,5)-(10,10). A null camera gives the plain world box.
Node::Box Node::parallaxedBoundingBox(const CameraView* camera) const
{
    const Box& box = boundingBox();
    const float factor = Layer::parallaxFactor(m_layer);
    if (factor == 0.0f || !camera)
        return box;
    const glm::vec2 low = blend(glm::vec2(box.x0, box.y0), camera->position(), factor);
    const glm::vec2 high = blend(glm::vec2(box.x1, box.y1), camera->position(), factor);
    return Box(low.x, low.y, high.x, high.y);
}

// ---- Camera and box tests -------------------------------------------------------------

namespace {

// The node passes when its world position lies in the view (useBox false)
// or its parallaxed box overlaps it.
bool passes(const Node& node, const Node::Box& view, const CameraView* camera, bool useBox)
{
    if (!useBox) {
        const glm::vec2 position = node.worldPosition();
        return view.contains(position.x, position.y);
    }
    return node.bboxIntersects(view, camera);
}

} // namespace

bool Node::isInCamera(const CameraView* camera, float scale, bool useBox) const
{
    if (!camera)
        return false;
    // The view grows about its center: scale 1 leaves it as it is, and scale 2 on a width of 100
    // moves each side out by 50. A scale below 1 shrinks it.
    Box view = camera->boundingBox();
    const float growX = (scale - 1.0f) * view.width() * 0.5f;
    const float growY = (scale - 1.0f) * view.height() * 0.5f;
    view.x0 -= growX;
    view.x1 += growX;
    view.y0 -= growY;
    view.y1 += growY;
    return passes(*this, view, camera, useBox);
}

bool Node::isInCamera(const CameraView* camera, const glm::vec2& margin, bool useBox) const
{
    if (!camera)
        return false;
    // The margin is added on each side, so the width grows by twice margin.x.
    Box view = camera->boundingBox();
    view.x0 -= margin.x;
    view.y0 -= margin.y;
    view.x1 += margin.x;
    view.y1 += margin.y;
    return passes(*this, view, camera, useBox);
}

bool Node::isInCamera(const CameraView* camera, bool useBox) const
{
    return isInCamera(camera, 1.0f, useBox);
}

bool Node::isInAnyCamera(float scale, bool useBox) const
{
    // True at the first active view that passes; an empty list gives false.
    for (const CameraView* camera : activeCameraViews()) {
        if (isInCamera(camera, scale, useBox))
            return true;
    }
    return false;
}

bool Node::isInAnyCamera(bool useBox) const
{
    return isInAnyCamera(1.0f, useBox);
}

bool Node::bboxIntersects(const Box& box, const CameraView* camera) const
{
    return parallaxedBoundingBox(camera).intersects(box);
}

bool Node::bboxIncludes(const glm::vec2& point, const CameraView* camera) const
{
    return parallaxedBoundingBox(camera).contains(point.x, point.y);
}

bool Node::bboxIncludes(const Box& box, const CameraView* camera) const
{
    return box.contains(parallaxedBoundingBox(camera));
}

// Tests only the world position, with no box and no parallax.
bool Node::isInside(const Box& box) const
{
    const glm::vec2 position = worldPosition();
    return box.contains(position.x, position.y);
}

// ---- Render hand-over ------------------------------------------------------------------

void Node::update()
{
    // Runs only after setDirty. The flag is cleared even when no render hook is installed, so a
    // hook installed later sees this node only after its next setDirty.
    if (!m_renderDirty)
        return;
    const Hooks& installed = hooks();
    if (installed.renderFollow) {
        for (Component* component : m_components)
            if (componentImplements(component, installed.renderType))
                installed.renderFollow(component, *this);
    }
    m_renderDirty = false;
}

// A null callback resets the type to NONE. There is one hook for all nodes, and each call replaces
// the previous one.
void Node::setRenderFollow(unsigned typeId, RenderFollow follow)
{
    hooks().renderType = follow ? typeId : ComponentInfo::NONE;
    hooks().renderFollow = follow;
}

void Node::setSpatialExtent(unsigned typeId, SpatialExtent extent)
{
    hooks().spatialType = extent ? typeId : ComponentInfo::NONE;
    hooks().spatialExtent = extent;
}

} // namespace VRN

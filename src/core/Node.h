#pragma once
// The scene-graph node: a name and a path name, a parent and ordered
// children, the components in attachment order, a 2-D local transform, a
// draw layer and an active flag that reaches the whole subtree. World
// transform, inverse and bounding boxes are computed on demand.
//
// Nodes live in the node manager's pool (slots are constructed once and
// reused); code keeps pointers within a frame and handles across frames.

#include "componentsystem/ComponentList.h"
#include "componentsystem/ComponentTypes.h"
#include "core/EventHandle.h"
#include "core/Layer.h"
#include "core/properties/PropertyType.h"
#include "core/properties/ValueTypeFits.h"
#include "math/AxisAlignedBox2.h"
#include "memory/PoolHandle.h"

#include <glm/mat3x2.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <list>
#include <vector>

class TiXmlElement;

namespace VRN {

class CameraView;
class Component;
class PropertyBase;
struct ValueSource;

class Node {
public:
    using ComponentList = VRN::ComponentList;
    using Box = AxisAlignedBox2<float>;

    // A node's settings as data gives them. A null name leaves the node's
    // name unchanged.
    struct Def {
        const char* name = nullptr;
        glm::vec2 position{0.0f, 0.0f};
        glm::vec2 scale{1.0f, 1.0f};
        glm::vec2 shear{0.0f, 0.0f};
        float rotation = 0.0f;
        bool useParentTransform = true;
        bool active = true;
        Layer::Value layer = Layer::none;
    };

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Slot index (bits 0-13) and allocation generation (bits 16-25).
    PoolHandle handle = 0;

    // ---- Identity and names ------------------------------------------------

    const char* givenName() const { return m_givenName; }
    // Full name in the tree: "parentPath.name", a root's name, or the slot
    // text in place of a missing name.
    const char* pathName() const { return m_pathName; }
    // The slot index as decimal text.
    const char* idText() const { return m_idText; }
    // Interns the text (blank gives no name) and renames the whole subtree.
    void setName(const char* name);
    // Name of the template the node was made from, or null.
    const char* templateName() const;
    // Emits "<scope>.<name>" where the scope is the given name, or the slot
    // text for an unnamed node (not the path name).
    void sendEvent(const char* name, void* data) const;
    // The same event resolved once, for a sender that sends it every frame;
    // resolve again after renaming the node.
    EventHandle event(const char* name) const;
    void sendEvent(const EventHandle& event, void* data) const;
    // The scope of the node's events, interned when the name is set.
    const char* scopeSymbol() const { return scopeText(); }

    // Registry lookups of the node manager.
    static Node* find(const char* name);
    static Node* get(const char* name);
    static Node* getNode(PoolHandle handle);

    // ---- Hierarchy ----------------------------------------------------------

    // Appends without setting the child's parent (a stale handle appends null).
    void addChild(PoolHandle child);
    // Sets the parent pointer only; the parent's children are not touched.
    void setParent(PoolHandle parent);
    void setParent(Node* parent);
    // Removes the first child whose handle matches in its low 32 bits.
    void removeChild(PoolHandle child);
    // Clears the parent pointer; the former parent keeps the child listed.
    void orphan();
    Node* parent() const { return m_parent; }
    Node* root();
    const std::vector<Node*>& children() const { return m_children; }
    // Appends every descendant in pre-order.
    void getDescendants(std::vector<Node*>* out) const;
    // First direct child named by the symbol; with recursive, all direct
    // children are tested before any grandchild.
    Node* getChildBySymbol(const char* symbol, bool recursive) const;
    Node* getAssertedChildBySymbol(const char* symbol, bool recursive) const
    {
        return getChildBySymbol(symbol, recursive);
    }
    // The node at "<pathName>.<relative>".
    Node* getChildByPath(const char* relative) const;
    Node* pivot() const;
    bool hasPhysicalChild() const;

    // ---- Components -----------------------------------------------------------

    ComponentList& components() { return m_components; }
    const ComponentList& components() const { return m_components; }

    Component* getComponent(unsigned typeId) const;
    Component* getAssertedComponent(unsigned typeId) const { return getComponent(typeId); }
    Component* getComponentThatImplements(unsigned typeId) const;
    Component* getAssertedComponentThatImplements(unsigned typeId) const { return getComponentThatImplements(typeId); }
    Component* getComponentThatImplements(unsigned typeId, const char* name) const;
    Component* getAssertedComponentThatImplements(unsigned typeId, const char* name) const
    {
        return getComponentThatImplements(typeId, name);
    }
    Component* getComponentThatImplements(const char* typeName, const char* name) const;
    Component* getAssertedComponentThatImplements(const char* typeName, const char* name) const
    {
        return getComponentThatImplements(typeName, name);
    }
    Component* getAssertedComponentThatImplements(const char* typeName) const;
    // Exact type by its name symbol (compared by address, not interned).
    Component* getComponentBySymbol(const char* typeNameSymbol) const;
    Component* getAssertedComponentBySymbol(const char* typeNameSymbol) const
    {
        return getComponentBySymbol(typeNameSymbol);
    }
    // Exact type and name; without a match and with lastOfType, the last
    // component of the type.
    Component* getComponent(const char* typeName, const char* name, bool lastOfType) const;
    Component* getComponentBySymbol(unsigned typeId, const char* nameSymbol, bool lastOfType) const;
    Component* getAssertedComponentBySymbol(unsigned typeId, const char* nameSymbol, bool lastOfType) const
    {
        return getComponentBySymbol(typeId, nameSymbol, lastOfType);
    }
    void getComponents(std::vector<Component*>* out, unsigned typeId) const;
    void getComponentsThatImplement(std::vector<Component*>* out, unsigned typeId) const;
    // The last component of this node with the name, else the first answer
    // of the children in order (depth first).
    Component* findComponent(const char* name) const;
    Component* findComponent(unsigned typeId) const;
    // When includeSelf, this node's matches; then per child: with recursive
    // its children's collection, then the child's own matches.
    void getComponentsOfChildren(std::vector<Component*>* out, unsigned typeId, bool recursive, bool includeSelf) const;
    void getComponentsOfChildrenThatImplement(std::vector<Component*>* out, unsigned typeId, bool recursive,
                                              bool includeSelf) const
    {
        getComponentsOfChildren(out, typeId, recursive, includeSelf);
    }
    bool hasAnyComponent(const std::vector<const char*>& typeNameSymbols) const;

    template <class T>
    T* getComponent() const
    {
        return static_cast<T*>(getComponent(static_cast<unsigned>(T::_info.id)));
    }
    template <class T>
    T* getComponentThatImplements() const
    {
        return static_cast<T*>(getComponentThatImplements(static_cast<unsigned>(T::_info.id)));
    }

    // Allocates a component for this node, appended and initialised at
    // stage 0; null (logged) when the type is unknown or its pool is full.
    Component* addComponent(const char* typeName, void* arg);
    Component* addComponent(unsigned typeId, void* arg);
    void addComponent(Component* component);
    // Brings a component added at run time to the current loading stage.
    void initComponent(Component* component);
    // Frees the component, or only detaches it when free is false.
    void removeComponent(Component* component, bool free);
    void removeComponent(unsigned typeId);
    void removeComponent(const char* typeName);
    void removeComponent(unsigned typeId, PoolHandle component);

    // ---- Initialisation, activation, layers ------------------------------------

    // Children first, then the own components; at stage 2 an inactive node
    // then deactivates its subtree.
    void callInit(void* arg, InitStage stage);
    // Forces the flag on the whole subtree and every component in it.
    void setActive(bool active);
    bool active() const { return m_active; }
    // "none" takes the parent's layer: setting a layer passes it down to
    // children whose layer is "none".
    void setLayer(Layer::Value layer);
    Layer::Value layer() const { return m_layer; }
    // Gives the whole subtree this node's layer.
    void setChildrenLayer();

    // ---- Local transform -------------------------------------------------------

    const glm::vec2& position() const { return m_position; }
    void setPosition(const glm::vec2& position);
    const glm::vec2& scale() const { return m_scale; }
    void setScale(const glm::vec2& scale);
    float rotation() const { return m_rotation; }
    void setRotation(float radians);
    // Position and rotation together, the subtree marked once; a pose equal
    // to the current one marks nothing (a resting body's node stays clean).
    void setPose(const glm::vec2& position, float radians);
    const glm::vec2& shear() const { return m_shear; }
    void setShear(const glm::vec2& shear);
    bool useParentTransform() const { return m_useParentTransform; }
    void setUseParentTransform(bool use);

    // ---- World transform and bounding boxes (NodeTransform.cpp) ------------------

    // Parent · T(position) · H(shear) · R(rotation) · S(scale).
    const glm::mat3x2& transformation() const;
    // Multiplies m on the right by the local transform; returns m.
    glm::mat3x2* localTransformation(glm::mat3x2* m) const;
    // Position, rotation and row-length scale of the matrix; shear kept.
    // Exact for uniform scale only.
    void setTransformation(const glm::mat3x2& m);
    void setTransformation(const glm::mat3& m);
    glm::vec2 worldScale() const;
    glm::vec2 worldPosition() const { return transformation()[2]; }
    const glm::mat3& inverseTransformation() const;
    glm::vec2 globalToLocal(const glm::vec2& point) const;
    glm::vec2 localToGlobal(const glm::vec2& point) const;
    // The world position blended with the first active camera's centre by
    // the layer's parallax factor; the plain world position when no camera
    // is active.
    glm::vec2 parallaxedWorldPosition() const;
    // World position of the direct child "pivot", else of this node.
    glm::vec2 pivotWorldPosition() const;

    // Transform, render and inverse flags of the node and its subtree.
    void setDirty();
    void setLocalBoundingBoxDirty();
    void setBoundingBoxDirty(bool children, bool parents);
    bool isRenderDirty() const { return m_renderDirty; }

    // World box of the node's spatial components and its active subtree;
    // (0, 0, 0, 0) when there is nothing with an extent.
    const Box& boundingBox() const;
    const Box& localBoundingBox() const;
    // The camera is read only on parallax layers; without one the world box
    // is used unshifted.
    Box parallaxedBoundingBox(const CameraView* camera) const;
    // Against the camera's view box scaled about its centre (1 the view box,
    // 2 twice its size), or grown by a margin on every side. With useBox the
    // (parallaxed) box must overlap it, else the world position lie in it.
    // All bounds inclusive; a null camera sees nothing.
    bool isInCamera(const CameraView* camera, float scale, bool useBox) const;
    bool isInCamera(const CameraView* camera, const glm::vec2& margin, bool useBox) const;
    bool isInCamera(const CameraView* camera, bool useBox) const;
    // The same against each active camera in turn; false when none is active.
    bool isInAnyCamera(float scale, bool useBox) const;
    bool isInAnyCamera(bool useBox) const;
    // All bounds inclusive, with the box parallaxed for the camera.
    bool bboxIntersects(const Box& box, const CameraView* camera) const;
    bool bboxIncludes(const glm::vec2& point, const CameraView* camera) const;
    // The node's (parallaxed) box lies inside the given box.
    bool bboxIncludes(const Box& box, const CameraView* camera) const;
    bool isInside(const Box& box) const;

    // Hands the node's changes (layer, world transform) to its render
    // components through the installed render follow, when the node moved
    // or changed layer.
    void update();

    // The component families above the core install how they take a node's
    // changes when they register: the type id (subtypes included) and the
    // call. Until then nothing follows and nothing has an extent.
    // Render components: given the node's layer and world transform.
    using RenderFollow = void (*)(Component* render, const Node& node);
    static void setRenderFollow(unsigned typeId, RenderFollow follow);
    // Spatial components: their box in node space, read when the local
    // bounding box is rebuilt.
    using SpatialExtent = void (*)(const Component* spatial, glm::vec2* center, glm::vec2* size);
    static void setSpatialExtent(unsigned typeId, SpatialExtent extent);

    // ---- Loading and property access (NodeLoading.cpp) -------------------------

    // Children first, then the node's definition, then its components; the
    // root of what was loaded then initialises the whole tree.
    void loadFromXml(const TiXmlElement* element, const char* scope);
    // The element's attributes into the record, each through the door every
    // value from data passes (CheckedParse): one that does not read as its
    // type or is not finite keeps the record's value, with one line naming
    // `source` (a node, or a node template; its row the element's).
    static void xmlToDef(Def* def, const TiXmlElement* element);
    static void xmlToDef(Def* def, const TiXmlElement* element, const ValueSource& source);
    // The definition property an attribute names, or null.
    static PropertyBase* defProperty(const char* attributeName);
    void fromDef(const Def* def);
    void toDef(Def* def) const;

    // A property of the first component implementing the named type (and
    // carrying the name, in the second forms). False when the type, the
    // property or the component is missing. The value's type must be one the
    // property holds (a property copies its whole size): a mismatch is
    // refused with one log line naming the node, and nothing is read or
    // written.
    template <class T>
    bool getPropertyValue(const char* typeName, const char* propertyName, T* out) const
    {
        static_assert(!std::is_void_v<T>, "read into a typed value");
        return readProperty(typeName, nullptr, false, propertyName, &valueTypeFits<T>, out);
    }
    template <class T>
    bool getPropertyValue(const char* typeName, const char* componentName, const char* propertyName, T* out) const
    {
        static_assert(!std::is_void_v<T>, "read into a typed value");
        return readProperty(typeName, componentName, true, propertyName, &valueTypeFits<T>, out);
    }
    template <class T>
    bool setPropertyValue(const char* typeName, const char* propertyName, const T* value)
    {
        static_assert(!std::is_void_v<T>, "write a typed value");
        return writeProperty(typeName, nullptr, false, propertyName, &valueTypeFits<T>, value);
    }
    template <class T>
    bool setPropertyValue(const char* typeName, const char* componentName, const char* propertyName, const T* value)
    {
        static_assert(!std::is_void_v<T>, "write a typed value");
        return writeProperty(typeName, componentName, true, propertyName, &valueTypeFits<T>, value);
    }
    template <class T>
    bool setProperty(const char* typeName, const char* propertyName, T value)
    {
        return setPropertyValue(typeName, propertyName, &value);
    }
    bool triggerPropertyCallback(const char* typeName, const char* propertyName);
    bool triggerPropertyCallback(const char* typeName, const char* componentName, const char* propertyName);
    // Whether components of the named type have the property and it holds T
    // values; otherwise logs what is wrong, naming the node (may be null).
    template <class T>
    static bool propertyHolds(const char* typeName, const char* propertyName, const Node* where)
    {
        return propertyFits(typeName, propertyName, &valueTypeFits<T>, where);
    }

    // ---- Life cycle (node manager only) ----------------------------------------

    // A node made under a parent is named by its path from the start: its
    // bare name is never registered.
    void create(PoolHandle handle, const char* name, const char* scope, Node* parent = nullptr);
    // Cleans up the children, last first, then frees the components in order.
    void destroy(bool flag);
    bool isBeingDestroyed() const { return m_destroying; }

    static void preMain();

private:
    void updatePathName();
    // Registers this subtree's unchanged path names again, in the order
    // updatePathName would.
    void renewNameRegistration();
    void applyActive(bool on);
    // The first component implementing the type (and, with byName, carrying
    // the component name) and the type's property; null when either is missing.
    Component* propertyTarget(const char* typeName, const char* componentName, bool byName,
                              const char* propertyName, PropertyBase** property) const;
    using ValueFits = bool (*)(PropertyType);
    bool readProperty(const char* typeName, const char* componentName, bool byName, const char* propertyName,
                      ValueFits fits, void* out) const;
    bool writeProperty(const char* typeName, const char* componentName, bool byName, const char* propertyName,
                       ValueFits fits, const void* value);
    static bool propertyFits(const char* typeName, const char* propertyName, ValueFits fits, const Node* where);
    const char* scopeText() const { return m_scope ? m_scope : m_idText; }
    void transformChanged();

    char m_idText[8] = {};
    const char* m_givenName = nullptr;
    const char* m_pathName = nullptr;
    // The given name, or the slot text interned.
    const char* m_scope = nullptr;
    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    bool m_active = true;
    glm::vec2 m_position{0.0f, 0.0f};
    glm::vec2 m_scale{1.0f, 1.0f};
    float m_rotation = 0.0f;
    glm::vec2 m_shear{0.0f, 0.0f};
    mutable glm::mat3x2 m_transform{1.0f};
    mutable bool m_transformDirty = true;
    bool m_renderDirty = true;
    mutable bool m_localBoxDirty = true;
    mutable bool m_worldBoxDirty = true;
    mutable Box m_localBox;
    mutable Box m_worldBox;
    bool m_useParentTransform = true;
    Layer::Value m_layer = Layer::none;
    ComponentList m_components;
    mutable glm::mat3 m_inverse{1.0f};
    mutable bool m_inverseDirty = true;
    bool m_destroying = false;
};

} // namespace VRN

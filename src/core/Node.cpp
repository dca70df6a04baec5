/*
 * Implements the scene node: its reflected properties, its reset when a pool slot is reused,
 * naming and name registration, the parent/child tree, component lookups, the initialisation and
 * activation passes, layers and the local transform setters. Names flow from create or setName
 * into updatePathName, which builds "parent.scope" path symbols, registers them with the
 * NodeManager and recurses into the children. Component lookups use ComponentManager type ids; a
 * type given by name must already be a fixed symbol. Every transform setter goes through
 * transformChanged, which marks the transform and the bounding boxes dirty.
 */
#include "core/Node.h"

#include "componentsystem/Component.h"
#include "componentsystem/ComponentManager.h"
#include "core/EventManager.h"
#include "core/Initializer.h"
#include "core/NodeManager.h"
#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "core/properties/Property.h"
#include "platform/Logger.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace VRN {

namespace {

NodeManager* nodes() { return Singleton<NodeManager>::instance(); }
ComponentManager* componentManager() { return Singleton<ComponentManager>::instance(); }

// Registered type names are fixed symbols; a text that is none names no type.
uint32_t typeIdOf(const char* typeName)
{
    // A null text, or one that is no fixed symbol, yields ComponentInfo::NONE, which every caller
    // here treats as no such type, returning null or logging.
    const char* symbol = typeName ? FindFixedSymbol(typeName) : nullptr;
    return symbol ? componentManager()->typeSafe(Symbol::interned(symbol)) : ComponentInfo::NONE;
}

uint32_t typeOf(const Component* component)
{
    // A component without info reports NONE, so it matches no exact type id.
    return component->info ? component->info->id : ComponentInfo::NONE;
}

bool implementsType(const Component* component, uint32_t typeId)
{
    return componentManager()->implements(typeOf(component), typeId, true);
}

} // namespace

void Node::preMain()
{
    // Node and Node::Def get the same eight properties with the same names, types and defaults,
    // and these defaults equal the values create resets a reused slot to.
    PropertyTable<Node>("Node")
        .readWrite<&Node::active, &Node::setActive>(PropertyType::boolType, "active", true)
        .readWrite<&Node::givenName, &Node::setName>(PropertyType::objectName, "name", nullptr)
        .readWrite<&Node::position, &Node::setPosition>(PropertyType::V2f, "position", glm::vec2(0.0f))
        .readWrite<&Node::rotation, &Node::setRotation>(PropertyType::f32, "rotation", 0.0f, "step=0.1 ")
        .readWrite<&Node::scale, &Node::setScale>(PropertyType::V2f, "scale", glm::vec2(1.0f))
        .readWrite<&Node::shear, &Node::setShear>(PropertyType::V2f, "shear", glm::vec2(0.0f))
        .readWrite<&Node::useParentTransform, &Node::setUseParentTransform>(PropertyType::boolType,
            "useParentTransform", true)
        .readWrite<&Node::layer, &Node::setLayer>(PropertyType::Layer, "layer", Layer::none);
    PropertyTable<Def>("Node::Def")
        .member(&Def::active, PropertyType::boolType, "active", true)
        .member(&Def::name, PropertyType::objectName, "name", nullptr)
        .member(&Def::position, PropertyType::V2f, "position", glm::vec2(0.0f))
        .member(&Def::rotation, PropertyType::f32, "rotation", 0.0f, "step=0.1 ")
        .member(&Def::scale, PropertyType::V2f, "scale", glm::vec2(1.0f))
        .member(&Def::shear, PropertyType::V2f, "shear", glm::vec2(0.0f))
        .member(&Def::useParentTransform, PropertyType::boolType, "useParentTransform", true)
        .member(&Def::layer, PropertyType::Layer, "layer", Layer::none);
}

// ---- Life cycle -------------------------------------------------------------

void Node::create(PoolHandle newHandle, const char* name, const char* /*scope*/, Node* parent)
{
    // to_chars may use all but the last byte of m_idText, which keeps room for the terminator.
    // Slot 42 gives "42"; if the number does not fit, the id text becomes empty.
    handle = newHandle;
    // The slot in decimal without printf: every node of a level passes here.
    const auto written =
        std::to_chars(m_idText, m_idText + sizeof m_idText - 1, unsigned(NodeManager::slotOf(newHandle)));
    *(written.ec == std::errc() ? written.ptr : m_idText) = '\0';
    m_givenName = Symbolize(name);
    m_children.clear();
    m_parent = parent;
    if (parent) {
        // What the slot's earlier node was called is no name of this one.
        m_pathName = nullptr;
        updatePathName();
    } else {
        // A root named "level" gets the path "level" and is registered under it. An unnamed root
        // in slot 7 gets the path "7" and is not registered.
        m_pathName = m_givenName ? m_givenName : Symbolize(m_idText);
        m_scope = m_givenName ? m_givenName : m_pathName;
        if (m_givenName)
            nodes()->setNodeName(this, m_givenName);
    }
    // A reused slot starts from the definition defaults, not from what its
    // previous node held.
    m_active = true;
    m_position = glm::vec2(0.0f);
    m_scale = glm::vec2(1.0f);
    m_rotation = 0.0f;
    m_shear = glm::vec2(0.0f);
    m_useParentTransform = true;
    m_layer = Layer::none;
    m_transformDirty = true;
    m_renderDirty = true;
    m_localBoxDirty = true;
    m_worldBoxDirty = true;
    m_inverseDirty = true;
    m_destroying = false;
    // Every dirty flag is already set above; a child also runs transformChanged, which
    // additionally marks the bounding boxes through setBoundingBoxDirty.
    if (parent)
        transformChanged();
}

const char* Node::templateName() const
{
    // Null both without a TemplateManager and for a node that has no template link.
    if (!Singleton<TemplateManager>::exists())
        return nullptr;
    const TemplateLinkInfo* info = Singleton<TemplateManager>::instance()->getLinkInfo(this);
    return info ? info->templateBase->templateName : nullptr;
}

void Node::destroy(bool flag)
{
    m_destroying = true;
    NodeManager* manager = nodes();
    // Each pass either cleans the last child, which takes it out of the list, or pops it; the
    // check below pops only an entry still at the back. So no child is removed twice, and null
    // entries are dropped too.
    while (!m_children.empty()) {
        Node* child = m_children.back();
        // Cleaning a child removes it from this list through its parent link;
        // a child listed here that belongs to another parent (orphaned or
        // moved) is only dropped from the list, never destroyed by us.
        if (child && child->m_parent == this)
            manager->cleanupNode(child, flag);
        if (!m_children.empty() && m_children.back() == child)
            m_children.pop_back();
    }
    // Components are freed only after the whole child subtree is gone.
    componentManager()->freeChain(m_components);
    m_children.clear();
    if (Singleton<TemplateManager>::exists())
        Singleton<TemplateManager>::instance()->removeLinkInfo(this);
}

// ---- Names ------------------------------------------------------------------

void Node::setName(const char* name)
{
    // Renaming rebuilds the path names and registrations of this node's whole subtree.
    m_givenName = Symbolize(name);
    updatePathName();
}

void Node::updatePathName()
{
    m_scope = m_givenName ? m_givenName : Symbolize(m_idText);
    NodeManager* manager = nodes();
    if (m_parent) {
        // Put together on the stack: symbols keep 511 bytes of a text. A path
        // that does not fit is no path: cut, it would name another node.
        char path[512];
        const char* parentPath = m_parent->m_pathName ? m_parent->m_pathName : m_parent->m_idText;
        const std::size_t parentLength = strnlen(parentPath, sizeof path);
        const std::size_t scopeLength = strnlen(scopeText(), sizeof path);
        // strnlen caps each length at 512, so an overlong parent path still trips this test.
        // Example: a 300-byte parent path plus a 211-byte scope needs 512 bytes and falls back; a
        // 210-byte scope fits, with the terminator at index 511.
        if (parentLength + 1 + scopeLength >= sizeof path) {
            VRN_LOG(Warning, "Node %s: its path under \"%.40s...\" is longer than %u bytes; it is known by its id only",
                    m_idText, parentPath, static_cast<unsigned>(sizeof path - 1));
            // Dropping the registration keeps lookups by the old path from finding this node.
            manager->removeNodeName(this);
            m_pathName = Symbolize(m_idText);
        } else {
            std::memcpy(path, parentPath, parentLength);
            path[parentLength] = '.';
            std::memcpy(path + parentLength + 1, scopeText(), scopeLength);
            path[parentLength + 1 + scopeLength] = '\0';
            // Example: parent path "level" and scope "door" give "level.door".
            const char* symbol = Symbolize(path);
            manager->updateNodeName(this, symbol);
            m_pathName = symbol;
        }
    } else if (m_givenName) {
        manager->updateNodeName(this, m_givenName);
        m_pathName = m_givenName;
    } else {
        // An unnamed root is not registered.
        manager->removeNodeName(this);
        m_pathName = Symbolize(m_idText);
    }
    // The children are rebuilt after this node's path is final, because they read their parent's
    // m_pathName.
    for (Node* child : m_children) {
        if (child)
            child->updatePathName();
    }
}

void Node::renewNameRegistration()
{
    // As updatePathName registers, with the names it would compute again.
    NodeManager* manager = nodes();
    // Reuses the stored m_pathName without building it again. Only a child or a named root gets
    // registered.
    if (m_parent || m_givenName)
        manager->updateNodeName(this, m_pathName);
    else
        manager->removeNodeName(this);
    for (Node* child : m_children) {
        if (child)
            child->renewNameRegistration();
    }
}

void Node::sendEvent(const char* name, void* data) const
{
    // Events go out under the node's scope text, not under its full path.
    Singleton<EventManager>::instance()->emitEvent(scopeText(), name, data);
}

EventHandle Node::event(const char* name) const
{
    return Singleton<EventManager>::instance()->resolveEvent(scopeText(), name);
}

void Node::sendEvent(const EventHandle& event, void* data) const
{
    Singleton<EventManager>::instance()->emitEvent(event, data);
}

Node* Node::find(const char* name) { return nodes()->getNamedNode(name); }
Node* Node::get(const char* name) { return nodes()->getNode(name); }
Node* Node::getNode(PoolHandle nodeHandle) { return nodes()->getNode(nodeHandle); }

// ---- Hierarchy ----------------------------------------------------------------

void Node::addChild(PoolHandle child)
{
    // A stale handle resolves to null. Only this list changes: the child's own parent link is set
    // by setParent.
    Node* node = nodes()->getNode(child);
    if (!node) {
        VRN_LOG(Warning, "Node %s: addChild with a stale handle ignored", m_pathName ? m_pathName : m_idText);
        return;
    }
    m_children.push_back(node);
}

void Node::setParent(PoolHandle parentHandle)
{
    setParent(nodes()->getNode(parentHandle));
}

void Node::setParent(Node* newParent)
{
    // Only the link and the names change here; the children lists of the old and new parent are
    // kept by addChild and removeChild.
    m_parent = newParent;
    updatePathName();
    // The world transform and the boxes now build on another parent.
    transformChanged();
}

void Node::removeChild(PoolHandle child)
{
    // From the back: a parent being destroyed cleans its children last first.
    // A slot is one node, so any entry of it is the same pointer.
    const uint64_t key = child & 0xFFFFFFFFu;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (*it && ((*it)->handle & 0xFFFFFFFFu) == key) {
            // std::next(it).base() is the forward iterator of the same element the reverse
            // iterator points at.
            m_children.erase(std::next(it).base());
            return;
        }
    }
}

void Node::orphan()
{
    // The node becomes a root, so its path becomes its given name, or its id text when it has
    // none.
    m_parent = nullptr;
    updatePathName();
    transformChanged();
}

Node* Node::root()
{
    Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

void Node::getDescendants(std::vector<Node*>* out) const
{
    // Pre-order: each child comes before its own descendants. Entries are appended, and `out` is
    // not cleared first.
    for (Node* child : m_children) {
        if (!child)
            continue;
        out->push_back(child);
        child->getDescendants(out);
    }
}

Node* Node::getChildBySymbol(const char* symbol, bool recursive) const
{
    // Symbols are compared by pointer. All direct children are tried before any deeper search, so
    // a direct child wins over a grandchild with the same name.
    for (Node* child : m_children) {
        if (child && child->m_givenName == symbol)
            return child;
    }
    if (!recursive)
        return nullptr;
    for (Node* child : m_children) {
        if (!child)
            continue;
        if (Node* found = child->getChildBySymbol(symbol, true))
            return found;
    }
    return nullptr;
}

Node* Node::getChildByPath(const char* relative) const
{
    // Example: "level" with "door.handle" looks up "level.door.handle"; an unnamed node starts
    // from its id text.
    std::string path(m_pathName ? m_pathName : m_idText);
    path += '.';
    path += relative ? relative : "";
    return nodes()->getNode(path.c_str());
}

Node* Node::pivot() const
{
    // Only direct children are searched.
    return Symbols::pivot ? getChildBySymbol(Symbols::pivot, false) : nullptr;
}

bool Node::hasPhysicalChild() const
{
    for (Node* child : m_children) {
        if (!child)
            continue;
        for (Component* component : child->m_components) {
            // Looks only at direct children, and only at the exact Box2dBody type symbol.
            if (component->info && component->info->name == Symbols::Box2dBody)
                return true;
        }
    }
    return false;
}

// ---- Component lookups ----------------------------------------------------------

Component* Node::getComponent(unsigned typeId) const
{
    // Compares ids exactly. The getComponentThatImplements variants also accept types that
    // implement typeId.
    for (Component* component : m_components) {
        if (typeOf(component) == typeId)
            return component;
    }
    return nullptr;
}

Component* Node::getComponentThatImplements(unsigned typeId) const
{
    for (Component* component : m_components) {
        if (implementsType(component, typeId))
            return component;
    }
    return nullptr;
}

Component* Node::getComponentThatImplements(unsigned typeId, const char* name) const
{
    const char* symbol = Symbolize(name);
    for (Component* component : m_components) {
        if (component->name() == symbol && implementsType(component, typeId))
            return component;
    }
    return nullptr;
}

Component* Node::getComponentThatImplements(const char* typeName, const char* name) const
{
    uint32_t typeId = typeIdOf(typeName);
    return typeId == ComponentInfo::NONE ? nullptr : getComponentThatImplements(typeId, name);
}

Component* Node::getAssertedComponentThatImplements(const char* typeName) const
{
    uint32_t typeId = typeIdOf(typeName);
    return typeId == ComponentInfo::NONE ? nullptr : getComponentThatImplements(typeId);
}

Component* Node::getComponentBySymbol(const char* typeNameSymbol) const
{
    if (!typeNameSymbol)
        return nullptr;
    for (Component* component : m_components) {
        if (component->info && component->info->name == typeNameSymbol)
            return component;
    }
    return nullptr;
}

Component* Node::getComponent(const char* typeName, const char* name, bool lastOfType) const
{
    uint32_t typeId = typeIdOf(typeName);
    if (typeId == ComponentInfo::NONE)
        return nullptr;
    return getComponentBySymbol(typeId, Symbolize(name), lastOfType);
}

Component* Node::getComponentBySymbol(unsigned typeId, const char* nameSymbol, bool lastOfType) const
{
    // Returns the first component of the type that has the name. Failing that, and with
    // lastOfType, it returns the last one of the type: for T(a), T(b), T(c) and name "x", that is
    // T(c).
    Component* last = nullptr;
    for (Component* component : m_components) {
        if (typeOf(component) != typeId)
            continue;
        if (component->name() == nameSymbol)
            return component;
        last = component;
    }
    return lastOfType ? last : nullptr;
}

void Node::getComponents(std::vector<Component*>* out, unsigned typeId) const
{
    // Collects implementers rather than exact types, the same as getComponentsThatImplement.
    getComponentsThatImplement(out, typeId);
}

void Node::getComponentsThatImplement(std::vector<Component*>* out, unsigned typeId) const
{
    for (Component* component : m_components) {
        if (implementsType(component, typeId))
            out->push_back(component);
    }
}

Component* Node::findComponent(const char* name) const
{
    const char* symbol = Symbolize(name);
    // Among this node's own components the last one with the name wins. Otherwise the children are
    // searched depth-first, and the first match found is returned.
    Component* found = nullptr;
    for (Component* component : m_components) {
        if (component->name() == symbol)
            found = component;
    }
    if (found)
        return found;
    for (Node* child : m_children) {
        if (!child)
            continue;
        if (Component* inChild = child->findComponent(name))
            return inChild;
    }
    return nullptr;
}

Component* Node::findComponent(unsigned typeId) const
{
    // This node's first implementer comes first; otherwise the children are searched depth-first
    // in list order.
    if (Component* own = getComponentThatImplements(typeId))
        return own;
    for (Node* child : m_children) {
        if (!child)
            continue;
        if (Component* inChild = child->findComponent(typeId))
            return inChild;
    }
    return nullptr;
}

void Node::getComponentsOfChildren(std::vector<Component*>* out, unsigned typeId, bool recursive,
    bool includeSelf) const
{
    // For each child, its descendants' components come before its own. Example: self S, child A
    // and grandchild G give S, G, A.
    if (includeSelf)
        getComponentsThatImplement(out, typeId);
    for (Node* child : m_children) {
        if (!child)
            continue;
        if (recursive)
            child->getComponentsOfChildren(out, typeId, true, false);
        child->getComponentsThatImplement(out, typeId);
    }
}

bool Node::hasAnyComponent(const std::vector<const char*>& typeNameSymbols) const
{
    for (Component* component : m_components) {
        if (!component->info)
            continue;
        for (const char* symbol : typeNameSymbols) {
            // Type names are compared as symbol pointers, so the list must hold symbols.
            if (component->info->name == symbol)
                return true;
        }
    }
    return false;
}

// ---- Adding and removing components -------------------------------------------------

Component* Node::addComponent(const char* typeName, void* arg)
{
    uint32_t typeId = typeIdOf(typeName);
    // An unknown type name logs a warning and adds nothing.
    if (typeId == ComponentInfo::NONE) {
        VRN_LOG(Warning, "Node %s: no component type \"%s\"", m_pathName ? m_pathName : m_idText,
            typeName ? typeName : "");
        return nullptr;
    }
    return addComponent(typeId, arg);
}

Component* Node::addComponent(unsigned typeId, void* arg)
{
    return componentManager()->allocateFor(typeId, this, arg);
}

void Node::addComponent(Component* component)
{
    // Only the owner link is set; nothing is allocated.
    if (component)
        component->setOwner(this);
}

void Node::initComponent(Component* component)
{
    if (!component)
        return;
    component->init(nullptr, INIT_TREE_BUILT);
    // At scene state 1 or above the component also goes through the level-loaded and level-started
    // stages, in that order.
    if (nodes()->sceneState() >= 1) {
        component->init(nullptr, INIT_LEVEL_LOADED);
        component->init(nullptr, INIT_LEVEL_STARTED);
    }
}

void Node::removeComponent(Component* component, bool free)
{
    if (!component)
        return;
    // With free the manager releases the component and updates this node's list; without it the
    // component is only detached.
    if (free)
        componentManager()->freeComponent(typeOf(component), component->handle, &m_components);
    else
        component->setOwner(nullptr);
}

void Node::removeComponent(unsigned typeId)
{
    if (Component* component = getComponent(typeId))
        removeComponent(component, true);
}

void Node::removeComponent(const char* typeName)
{
    // Matches the exact type symbol only, the first such component; an unknown name removes
    // nothing.
    const char* symbol = typeName ? FindFixedSymbol(typeName) : nullptr;
    if (Component* component = getComponentBySymbol(symbol))
        removeComponent(component, true);
}

void Node::removeComponent(unsigned typeId, PoolHandle component)
{
    componentManager()->freeComponent(typeId, component, &m_components);
}

// ---- Initialisation, activation, layers ----------------------------------------------

void Node::callInit(void* arg, InitStage stage)
{
    // Indexes and saved iterators: initialisation may add children or components.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // Children are initialised before this node's components. The size is read again on every
        // pass, so children added during the loop are visited too.
        if (Node* child = m_children[i])
            child->callInit(arg, stage);
    }
    for (auto it = m_components.begin(); it != m_components.end();) {
        Component* component = *it++;
        component->init(arg, stage);
    }
    // After the tree-built stage, an inactive node applies setActive(false) again, pushing it down
    // the subtree and to its components.
    if (stage == INIT_TREE_BUILT && !m_active)
        setActive(false);
}

void Node::setActive(bool on)
{
    // The subtree is changed by applyActive; only the top node marks its parent's box.
    applyActive(on);
    // The parent's box leaves inactive children out.
    if (m_parent)
        m_parent->setBoundingBoxDirty(false, true);
}

void Node::applyActive(bool on)
{
    m_active = on;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        if (Node* child = m_children[i])
            child->applyActive(on);
    }
    for (auto it = m_components.begin(); it != m_components.end();) {
        Component* component = *it++;
        component->setActive(on);
    }
}

void Node::setLayer(Layer::Value value)
{
    m_layer = value;
    m_renderDirty = true;
    // Layer::none is not passed down. Any other layer fills only children still at none, so a
    // child with its own layer keeps it, and so does its subtree.
    if (value == Layer::none)
        return;
    for (Node* child : m_children) {
        if (child && child->m_layer == Layer::none)
            child->setLayer(value);
    }
}

void Node::setChildrenLayer()
{
    for (Node* child : m_children) {
        if (!child)
            continue;
        // Unlike setLayer, this overwrites every descendant's layer, whatever it held before.
        child->setLayer(m_layer);
        child->setChildrenLayer();
    }
}

// ---- Local transform setters ------------------------------------------------------------

void Node::transformChanged()
{
    setDirty();
    setBoundingBoxDirty(true, true);
}

void Node::setPosition(const glm::vec2& position)
{
    m_position = position;
    transformChanged();
}

void Node::setScale(const glm::vec2& scale)
{
    m_scale = scale;
    transformChanged();
}

void Node::setRotation(float radians)
{
    m_rotation = radians;
    transformChanged();
}

void Node::setPose(const glm::vec2& position, float radians)
{
    // Unlike the other setters, this one skips unchanged input; the floats are compared exactly.
    if (position == m_position && radians == m_rotation)
        return;
    m_position = position;
    m_rotation = radians;
    transformChanged();
}

void Node::setShear(const glm::vec2& shear)
{
    m_shear = shear;
    transformChanged();
}

void Node::setUseParentTransform(bool use)
{
    m_useParentTransform = use;
    transformChanged();
}

} // namespace VRN

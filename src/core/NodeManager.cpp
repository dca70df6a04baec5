#include "core/NodeManager.h"

#include <cstring>

#include "core/Singleton.h"
#include "core/Symbols.h"
#include "core/TemplateManager.h"
#include "platform/Logger.h"

#include <tinyxml.h>

namespace VRN {

NodeManager::~NodeManager()
{
    m_registry.clear();
    m_destroyQueue.clear();
    m_pool.cleanup();
}

void NodeManager::initScene(unsigned capacity)
{
    if (capacity > MAX_NODES) {
        VRN_LOG(Warning, "NodeManager: %u node slots requested; node handles address %u, so the pool holds %u",
            capacity, MAX_NODES, MAX_NODES);
        capacity = MAX_NODES;
    }
    m_registry.clear();
    m_destroyQueue.clear();
    m_pool.setSize(capacity);
    m_saidFull = false;
}

void NodeManager::getActiveElementArray(std::vector<Node*>* out)
{
    m_pool.getActiveElementArray(*out);
}

Node* NodeManager::create(const char* name, const char* scope) { return createChild(nullptr, name, scope); }

Node* NodeManager::createChild(Node* parent, const char* name, const char* scope)
{
    if (m_pool.full()) {
        ++m_notCreated;
        // The first refusal is said, with where the node was to go; the
        // rest of a level's are counted.
        if (m_saidFull)
            return nullptr;
        m_saidFull = true;
        const char* state = m_pool.capacity() == 0 ? "no node pool (initScene has not run)" : "the node pool is full";
        const char* under = parent ? (parent->pathName() ? parent->pathName() : parent->idText()) : nullptr;
        VRN_LOG(Warning, "NodeManager: %s (%u nodes); node%s%s%s not created%s%s%s, nor is any later one until the "
                         "next level",
            state, m_pool.count(), name ? " \"" : "", name ? name : "", name ? "\"" : "", under ? " (under \"" : "",
            under ? under : "", under ? "\")" : "");
        return nullptr;
    }
    uint32_t slot = m_pool.allocateObject();
    Node& node = m_pool.object(slot);
    node.create(makeHandle(slot, m_pool.generation()), name, scope, parent);
    if (parent)
        parent->addChild(node.handle);
    return &node;
}

Node* NodeManager::createFromXml(const TiXmlElement* element, const char* scope)
{
    // Named from the start: the subtree's path names are made once, not
    // again when the node's own values name it, and what components resolve
    // by path while they load (event scopes) is the final path.
    Node* node = create(element ? element->Attribute("name") : nullptr, scope);
    if (node)
        node->loadFromXml(element, scope);
    return node;
}

Node* NodeManager::createFromTemplate(const char* templateName, const char* name, const char* scope)
{
    NodeTemplate* nodeTemplate = Singleton<TemplateManager>::instance()->getAssertedNodeTemplate(templateName);
    return nodeTemplate ? nodeTemplate->createObject(name, scope) : nullptr;
}

bool NodeManager::owns(const Node* node) const
{
    if (!node || m_pool.capacity() == 0)
        return false;
    uint32_t slot = slotOf(node->handle);
    return slot < m_pool.capacity() && &m_pool.object(slot) == node && m_pool.positionOf(slot) < m_pool.count();
}

void NodeManager::destroy(Node* node, bool flag)
{
    cleanupNode(node, flag);
}

void NodeManager::delayedDestroy(Node* node, bool flag)
{
    if (!owns(node))
        return;
    auto [it, inserted] = m_destroyQueue.try_emplace(node, QueueEntry{node->handle, flag});
    // An entry left by an earlier node of this slot is stale: this node takes it over.
    if (!inserted && it->second.handle != node->handle)
        it->second = QueueEntry{node->handle, flag};
}

void NodeManager::cleanupNode(Node* node, bool flag)
{
    // A freed node, a node of another pool, or one whose destruction is
    // already running (a component's deInit destroying its own node).
    if (!owns(node) || node->isBeingDestroyed())
        return;
    node->destroy(flag);
    if (Node* parent = node->parent())
        parent->removeChild(node->handle);
    removeNodeName(node);
    // Freeing ends every handle of the node: lookups test that the slot is live.
    m_pool.freeObject(slotOf(node->handle));
}

void NodeManager::deleteAll()
{
    std::vector<PoolHandle> roots;
    for (uint32_t i = 0; i < m_pool.count(); ++i) {
        Node& node = m_pool.objectAt(i);
        if (!node.parent())
            roots.push_back(node.handle);
    }
    for (PoolHandle root : roots) {
        if (Node* node = getNode(root))
            cleanupNode(node, false);
    }
    m_registry.clear();
    // Every queued node is gone now.
    m_destroyQueue.clear();
}

void NodeManager::update()
{
    if (!m_destroyQueue.empty()) {
        // Entries queued while this batch runs wait for the next update.
        std::map<Node*, QueueEntry> batch;
        batch.swap(m_destroyQueue);
        for (const auto& entry : batch) {
            // Skips nodes destroyed earlier, through an ancestor or by deleteAll.
            if (Node* node = getNode(entry.second.handle))
                cleanupNode(node, entry.second.flag);
        }
    }
    for (uint32_t i = 0; i < m_pool.count(); ++i)
        m_pool.objectAt(i).update();
}

Node* NodeManager::getNode(PoolHandle handle)
{
    return isValid(handle) ? &m_pool.object(slotOf(handle)) : nullptr;
}

bool NodeManager::isValid(PoolHandle handle) const
{
    uint32_t slot = slotOf(handle);
    if (slot >= m_pool.capacity() || m_pool.positionOf(slot) >= m_pool.count())
        return false;
    return Handle::generation(m_pool.object(slot).handle) == Handle::generation(handle);
}

namespace {
// Symbols keep the first 511 bytes of a text: a longer name could only find
// a node with another name, so it finds none.
const char* lookupName(const char* name)
{
    return name && strnlen(name, 512) < 512 ? Symbolize(name) : nullptr;
}
} // namespace

Node* NodeManager::getNamedNode(const char* name) const
{
    return getNodeBySymbol(lookupName(name));
}

Node* NodeManager::getNode(const char* name)
{
    const char* symbol = lookupName(name);
    if (!symbol)
        return nullptr;
    if (Node* node = getNodeBySymbol(symbol))
        return node;
    for (uint32_t i = 0; i < m_pool.count(); ++i) {
        Node& node = m_pool.objectAt(i);
        if (node.pathName() == symbol)
            return &node;
    }
    return nullptr;
}

Node* NodeManager::getNodeBySymbol(const char* symbol) const
{
    Node* const* node = m_registry.find(symbol);
    return node ? *node : nullptr;
}

void NodeManager::setNodeName(Node* node, const char* symbol)
{
    if (node && symbol)
        m_registry.insert(symbol, node);
}

void NodeManager::updateNodeName(Node* node, const char* symbol)
{
    // Registered once, last under this very name: taking the entry out and
    // putting it back would leave the registry as it is.
    if (node && symbol && node->pathName() == symbol) {
        unsigned entries = 0;
        Node* last = nullptr;
        m_registry.forEach(symbol, [&](Node* entry) {
            entries += entry == node;
            last = entry;
            return true;
        });
        if (entries == 1 && last == node)
            return;
    }
    removeNodeName(node);
    setNodeName(node, symbol);
}

void NodeManager::removeNodeName(Node* node)
{
    if (node && node->pathName())
        m_registry.erase(node->pathName(), node);
}

void NodeManager::getNodesAtPosition(const glm::vec2& position, std::vector<Node*>* out,
    const std::vector<Node*>* candidates, const CameraView* camera)
{
    out->reserve(16);
    if (candidates) {
        for (Node* node : *candidates) {
            if (node && node->bboxIncludes(position, camera))
                out->push_back(node);
        }
        return;
    }
    for (uint32_t i = 0; i < m_pool.count(); ++i) {
        Node& node = m_pool.objectAt(i);
        if (node.bboxIncludes(position, camera))
            out->push_back(&node);
    }
}

void NodeManager::getNodesInsideAABB(const Node::Box& box, std::vector<Node*>* out, const CameraView* camera)
{
    out->reserve(16);
    for (uint32_t i = 0; i < m_pool.count(); ++i) {
        Node& node = m_pool.objectAt(i);
        if (node.bboxIncludes(box, camera))
            out->push_back(&node);
    }
}

void NodeManager::getNodesIntersectingAABB(const Node::Box& box, std::vector<Node*>* out,
    const CameraView* camera)
{
    out->reserve(16);
    for (uint32_t i = 0; i < m_pool.count(); ++i) {
        Node& node = m_pool.objectAt(i);
        if (node.bboxIntersects(box, camera))
            out->push_back(&node);
    }
}

} // namespace VRN

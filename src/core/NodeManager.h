#pragma once

#include "core/Node.h"
#include "memory/AddressTable.h"
#include "memory/ObjectPool.h"
#include "memory/PoolHandle.h"

#include <cstdint>
#include <map>
#include <vector>

class TiXmlElement;

namespace VRN {

// Owner of every node of the running scene: one fixed pool, handle lookups,
// the name registry (named roots under their name, every other registered
// node under its path name), queued destruction and the per-frame update.
class NodeManager {
public:
    // Node handles carry no type bits, so their slot index takes bits 0-13
    // (bits 12-15 are unused by every handle): 16384 slots stay apart in
    // handles, id texts and paths. The pool never holds more.
    static constexpr uint32_t SLOT_BITS = 14;
    static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
    static constexpr unsigned MAX_NODES = 1u << SLOT_BITS;
    static constexpr uint32_t slotOf(PoolHandle handle) { return static_cast<uint32_t>(handle & SLOT_MASK); }
    static constexpr PoolHandle makeHandle(uint32_t slot, uint32_t generation)
    {
        return (static_cast<uint64_t>(generation) & Handle::GENERATION_MASK) << Handle::GENERATION_SHIFT
            | (static_cast<uint64_t>(slot) & SLOT_MASK);
    }

    NodeManager() = default;
    ~NodeManager();
    NodeManager(const NodeManager&) = delete;
    NodeManager& operator=(const NodeManager&) = delete;

    // Replaces the pool by `capacity` free slots (at most MAX_NODES; a larger
    // request is capped and logged). Nodes still alive are dropped with
    // the old pool, so the registry and the queue are emptied too.
    void initScene(unsigned capacity);
    unsigned capacity() const { return static_cast<unsigned>(m_pool.capacity()); }
    unsigned count() const { return m_pool.count(); }
    // Nodes refused so far because the pool was full (or never sized).
    uint64_t notCreated() const { return m_notCreated; }
    // Appends every live node in the pool's dense order.
    void getActiveElementArray(std::vector<Node*>* out);

    // Null (logged) when the pool is full or was never sized.
    Node* create(const char* name, const char* scope);
    // The same, made as the parent's last child (a null parent: a root).
    Node* createChild(Node* parent, const char* name, const char* scope);
    Node* createFromXml(const TiXmlElement* element, const char* scope);
    // A node made by the node template of that name; null (logged) when
    // there is no such template or the pool is full.
    Node* createFromTemplate(const char* templateName, const char* name, const char* scope);

    // At once: the children last to first, then the components in order.
    void destroy(Node* node, bool flag);
    // At the start of the next update; a node already queued keeps its
    // first entry and flag.
    void delayedDestroy(Node* node, bool flag);
    void cleanupNode(Node* node, bool flag);
    // Destroys every tree and empties the registry (scene unload).
    void deleteAll();

    // Queued destructions, then every live node's render hand-over.
    void update();

    Node* getNode(PoolHandle handle);
    bool isValid(PoolHandle handle) const;

    // Registry only.
    Node* getNamedNode(const char* name) const;
    // Registry, then the live nodes' path names (finds unnamed roots by
    // their slot text).
    Node* getNode(const char* name);
    Node* getAssertedNode(const char* name) const { return getNamedNode(name); }
    Node* getNodeBySymbol(const char* symbol) const;
    Node* getAssertedNodeBySymbol(const char* symbol) const { return getNodeBySymbol(symbol); }
    void setNodeName(Node* node, const char* symbol);
    void updateNodeName(Node* node, const char* symbol);
    // Removes the node's entry under its current path name, if any.
    void removeNodeName(Node* node);

    // Over all live nodes (or the candidates) in pool order; results are
    // appended. Boxes of nodes on parallax layers are shifted for the camera.
    void getNodesAtPosition(const glm::vec2& position, std::vector<Node*>* out, const std::vector<Node*>* candidates,
                            const CameraView* camera);
    void getNodesInsideAABB(const Node::Box& box, std::vector<Node*>* out, const CameraView* camera);
    void getNodesIntersectingAABB(const Node::Box& box, std::vector<Node*>* out, const CameraView* camera);

    template <class T>
    bool getPropertyValue(const char* nodeName, const char* typeName, const char* propertyName, T* out)
    {
        Node* node = getNode(nodeName);
        return node && node->getPropertyValue(typeName, propertyName, out);
    }
    template <class T>
    bool setPropertyValue(const char* nodeName, const char* typeName, const char* propertyName, const T* value)
    {
        Node* node = getNode(nodeName);
        return node && node->setPropertyValue(typeName, propertyName, value);
    }

    // The scene manager's state (0 loading, 1 loaded, 2 unloaded): trees
    // built while it is above 0 get init stages 3 and 4 at once. The scene
    // manager reports it here.
    uint32_t sceneState() const { return m_sceneState; }
    void setSceneState(uint32_t state) { m_sceneState = state; }

    // Diagnostics for tests and tools.
    std::size_t queuedCount() const { return m_destroyQueue.size(); }
    std::size_t registrySize() const { return m_registry.size(); }

private:
    struct QueueEntry {
        PoolHandle handle; // to skip nodes destroyed before their turn
        bool flag;
    };

    // The live node behind the pointer (not a freed or foreign object).
    bool owns(const Node* node) const;

    ObjectPool<Node> m_pool;
    uint64_t m_notCreated = 0;
    // The pool's first refusal since initScene was logged.
    bool m_saidFull = false;
    std::map<Node*, QueueEntry> m_destroyQueue; // by address, that is by slot
    // By symbol address; twins (same path name) in the order they came.
    AddressTable<Node*> m_registry;
    uint32_t m_sceneState = 0;
};

} // namespace VRN

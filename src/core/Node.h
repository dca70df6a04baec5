#pragma once
// The scene-graph node as far as components reach it; the full node (names,
// transforms, hierarchy, loading) builds on this.

#include "memory/PoolHandle.h"

#include <list>

namespace VRN {

class Component;

class Node {
public:
    using ComponentList = std::list<Component*>;

    bool active() const { return m_active; }
    void setActive(bool active) { m_active = active; }

    ComponentList& components() { return m_components; }
    const ComponentList& components() const { return m_components; }

    PoolHandle handle = 0;

private:
    ComponentList m_components;
    bool m_active = true;
};

} // namespace VRN

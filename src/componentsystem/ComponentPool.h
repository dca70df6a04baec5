#pragma once

#include "componentsystem/Component.h"
#include "memory/ObjectPool.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace VRN {

// Type-erased access to one component type's pool.
class IComponentPool {
public:
    virtual ~IComponentPool() = default;
    virtual Component* allocateBase(void* data, Node* owner) = 0;
    virtual Component* getComponentBase(PoolHandle handle) = 0;
    virtual void freeComponentBase(PoolHandle handle) = 0;
    virtual bool isValid(PoolHandle handle) const = 0;
    virtual void initComponents(InitStage stage) = 0;
    virtual void updateComponents(UpdateStage stage) = 0;
    virtual void recreate(unsigned capacity) = 0;
    // Makes the components of the next `count` slots never handed out, in
    // a pool that is in use, so that components made while the level runs
    // (a spawned object's) find theirs made, with the room their
    // constructors reserve.
    virtual void constructAhead(unsigned count) = 0;
    // Appends the allocated components in pool order.
    virtual void getActiveComponents(std::vector<Component*>& out) = 0;
    // The same as a new array owned by the caller, its length in *count;
    // null when there are none.
    std::unique_ptr<Component*[]> getActiveComponents(unsigned* count)
    {
        std::vector<Component*> list;
        getActiveComponents(list);
        if (count)
            *count = static_cast<unsigned>(list.size());
        if (list.empty())
            return nullptr;
        auto array = std::make_unique<Component*[]>(list.size());
        std::copy(list.begin(), list.end(), array.get());
        return array;
    }
    virtual unsigned numActiveComponents() const = 0;
    virtual Component::Def* createDef(const Component::Def* from) = 0;
    // The same copy built in `storage` (destroy it with ~Def, not delete);
    // null when the type's record does not fit `size` and `align`.
    virtual Component::Def* copyDefInto(void* storage, std::size_t size, std::size_t align,
                                        const Component::Def* from) = 0;
    // The element's attributes into the record, through the door every value
    // passes; `source` names the values' holder and place in its lines.
    virtual void xmlToDef(const TiXmlElement* element, Component::Def* def, const ValueSource& source) = 0;
    virtual void defToXml(const Component::Def* def, TiXmlElement* element) = 0;
    virtual uint64_t capacity() const = 0;
};

namespace detail {
// Counts a refused allocation (the pool is full); the first of a pool's
// sizing is logged, naming the type and the node that asked for it, the
// others are only counted.
void logPoolFull(const char* typeName, uint64_t capacity, const Node* owner, bool first);
} // namespace detail

template <typename T>
class ComponentPool final : public IComponentPool {
public:
    Component* allocateBase(void* data, Node* owner) override
    {
        if (m_pool.capacity() < m_capacity)
            build();
        if (m_pool.full()) {
            detail::logPoolFull(T::_info.name, m_capacity, owner, !m_saidFull);
            m_saidFull = true;
            return nullptr;
        }
        uint32_t slot = m_pool.allocateObject();
        T& component = slotObject(slot);
        component.info = &T::_info;
        component.handle = Handle::make(slot, m_pool.generation(), T::_info.id);
        component.setOwner(owner);
        component.init(data, INIT_ALLOCATED);
        component.state = Component::ACTIVE;
        return &component;
    }

    Component* getComponentBase(PoolHandle handle) override
    {
        return isValid(handle) ? &slotObject(Handle::slot(handle)) : nullptr;
    }

    // The handle's generation is not tested: the component at its slot is freed.
    void freeComponentBase(PoolHandle handle) override
    {
        uint32_t slot = Handle::slot(handle);
        // A slot not made yet holds a free component.
        if (slot >= m_pool.constructed())
            return;
        T& component = m_pool.object(slot);
        if (component.state == Component::FREE)
            return;
        component.deInit();
        component.state = Component::FREE;
        component.setOwner(nullptr);
        m_pool.freeObject(slot);
    }

    bool isValid(PoolHandle handle) const override
    {
        uint32_t slot = Handle::slot(handle);
        if (slot >= m_pool.capacity())
            return false;
        // A slot not made yet holds a fresh component, whose handle is 0.
        const PoolHandle current = slot < m_pool.constructed() ? m_pool.object(slot).handle : 0;
        return Handle::generation(current) == Handle::generation(handle);
    }

    // The count is read again before every step: components allocated during
    // the walk are visited; a free swaps the last one into the freed place.
    void initComponents(InitStage stage) override
    {
        for (uint32_t i = 0; i < m_pool.count(); ++i) {
            T& component = m_pool.objectAt(i);
            if (component.state == Component::ACTIVE)
                component.init(nullptr, stage);
        }
    }

    void updateComponents(UpdateStage stage) override
    {
        for (uint32_t i = 0; i < m_pool.count(); ++i) {
            T& component = m_pool.objectAt(i);
            if (component.state == Component::ACTIVE)
                component.update(stage);
        }
    }

    // Frees every object; the storage for the new capacity is taken by the
    // first allocation, so a level pays only for the types it uses. A type
    // the last level used keeps its storage at an unchanged capacity (a level
    // loaded again, or its like, uses it again); its objects are made anew.
    void recreate(unsigned capacity) override
    {
        const bool keep = capacity != 0 && capacity == m_pool.capacity() && m_pool.constructed() > 0;
        m_pool.setSize(keep ? capacity : 0);
        m_capacity = capacity;
        m_saidFull = false;
    }

    using IComponentPool::getActiveComponents;
    void getActiveComponents(std::vector<Component*>& out) override
    {
        out.reserve(out.size() + m_pool.count());
        for (uint32_t i = 0; i < m_pool.count(); ++i)
            out.push_back(&m_pool.objectAt(i));
    }

    unsigned numActiveComponents() const override { return m_pool.count(); }

    Component::Def* createDef(const Component::Def* from) override
    {
        using Def = typename T::Def;
        if (from)
            return new Def(*static_cast<const Def*>(from));
        return new Def(*static_cast<const Def*>(prototype().defaultDef()));
    }

    Component::Def* copyDefInto(void* storage, std::size_t size, std::size_t align,
                                const Component::Def* from) override
    {
        using Def = typename T::Def;
        if (!storage || sizeof(Def) > size || alignof(Def) > align)
            return nullptr;
        return new (storage) Def(*static_cast<const Def*>(from ? from : prototype().defaultDef()));
    }

    void xmlToDef(const TiXmlElement* element, Component::Def* def, const ValueSource& source) override
    {
        prototype().xmlToDef(element, def, source);
    }

    void defToXml(const Component::Def* def, TiXmlElement* element) override
    {
        prototype().defToXml(def, element);
    }

    uint64_t capacity() const override { return m_capacity; }

private:
    // The storage only: a slot's component is constructed when the slot is
    // first reached, so a level pays for the components it makes, not for
    // the pool's capacity.
    void build() { m_pool.setSize(m_capacity); }

    void constructAhead(unsigned count) override
    {
        if (m_pool.capacity() == 0 || m_pool.count() == 0)
            return;
        const uint64_t target = std::min<uint64_t>(m_pool.capacity(), uint64_t(m_pool.usedSlots()) + count);
        while (m_pool.constructed() < target)
            m_pool.constructNext().info = &T::_info;
    }

    // The slot's component, constructed first (with those of the slots
    // before it) when it has not been yet.
    T& slotObject(uint32_t slot)
    {
        while (m_pool.constructed() <= slot)
            m_pool.constructNext().info = &T::_info;
        return m_pool.object(slot);
    }

    // The reflection calls only need the type's virtual table and info; a
    // pool without a constructed object has no first object, so a spare one
    // is kept.
    T& prototype()
    {
        if (m_pool.constructed() > 0)
            return m_pool.object(0);
        static T spare;
        spare.info = &T::_info;
        return spare;
    }

    LazyObjectPool<T> m_pool;
    unsigned m_capacity = 0;
    // The pool's first refusal since it was sized was logged.
    bool m_saidFull = false;
};

} // namespace VRN

#pragma once
// A node's components in the order they were added. The links live in the
// components themselves, so adding a component to a node, at load or for a
// node spawned while the level runs, allocates nothing. A component is in at
// most one list at a time; removing one that is not in the list does nothing.
#include <cstddef>
#include <iterator>

namespace VRN {

class Component;
class ComponentList;

// The links of one component, a base of Component. A copied component is
// in no list, and assigning one leaves its links alone.
class ComponentListHook {
public:
    ComponentListHook() = default;
    ComponentListHook(const ComponentListHook&) {}
    ComponentListHook& operator=(const ComponentListHook&) { return *this; }

private:
    friend class ComponentList;

    ComponentListHook* m_prev = nullptr;
    ComponentListHook* m_next = nullptr;
    const ComponentList* m_list = nullptr;
};

class ComponentList {
public:
    template <typename Hook>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Component*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Component*;

        Iterator() = default;
        Iterator(Hook* hook, const ComponentList* list)
            : m_hook(hook)
            , m_list(list)
        {
        }
        // Defined with Component (componentsystem/Component.h).
        Component* operator*() const;
        Iterator& operator++()
        {
            m_hook = m_hook->m_next;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        Iterator& operator--()
        {
            m_hook = m_hook ? m_hook->m_prev : m_list->m_last;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_hook == b.m_hook; }
        friend bool operator!=(const Iterator& a, const Iterator& b) { return a.m_hook != b.m_hook; }

    private:
        Hook* m_hook = nullptr;
        const ComponentList* m_list = nullptr;
    };
    using iterator = Iterator<ComponentListHook>;
    using const_iterator = Iterator<const ComponentListHook>;

    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    // Like a standard list's, the destructor leaves the components alone.
    ~ComponentList() = default;

    iterator begin() { return iterator(m_first, this); }
    iterator end() { return iterator(nullptr, this); }
    const_iterator begin() const { return const_iterator(m_first, this); }
    const_iterator end() const { return const_iterator(nullptr, this); }

    bool empty() const { return m_first == nullptr; }
    std::size_t size() const { return m_size; }
    // Defined with Component (componentsystem/Component.h).
    Component* front() const;
    Component* back() const;

    void push_back(ComponentListHook& hook)
    {
        hook.m_prev = m_last;
        hook.m_next = nullptr;
        hook.m_list = this;
        (m_last ? m_last->m_next : m_first) = &hook;
        m_last = &hook;
        ++m_size;
    }
    void remove(ComponentListHook& hook)
    {
        if (hook.m_list != this)
            return;
        (hook.m_prev ? hook.m_prev->m_next : m_first) = hook.m_next;
        (hook.m_next ? hook.m_next->m_prev : m_last) = hook.m_prev;
        hook.m_prev = hook.m_next = nullptr;
        hook.m_list = nullptr;
        --m_size;
    }
    void pop_front()
    {
        if (m_first)
            remove(*m_first);
    }
    void clear()
    {
        while (m_first)
            remove(*m_first);
    }

private:
    ComponentListHook* m_first = nullptr;
    ComponentListHook* m_last = nullptr;
    std::size_t m_size = 0;
};

} // namespace VRN

#pragma once
// A component type of a family above the one that asks for it, which the
// asker may not include (tools/check-layers.sh): the type installs itself
// and the calls the asker needs when it registers (its staticInitialise).
// Until then, and on a node without one, the asker finds none; asked before
// its type has registered, a table says so once in the log.
//
// Every table joins one list as the program starts, so that a test can see
// each of them filled once the game's types have registered.
#include "memory/PoolHandle.h"

namespace VRN {
class Component;
struct ComponentInfo;
class Node;
} // namespace VRN

namespace VarnelGames {

class TypeAboveEntry {
public:
    TypeAboveEntry(const TypeAboveEntry&) = delete;
    TypeAboveEntry& operator=(const TypeAboveEntry&) = delete;

    // The registered name of the type asked for.
    const char* typeName() const { return m_typeName; }
    bool installed() const { return m_info != nullptr; }
    // Installed, and with every call given.
    virtual bool filled() const = 0;

    // The node's component of the type, as the node's getComponent finds it.
    VRN::Component* on(const VRN::Node* node) const;
    // The component of the type kept by its handle; null once it is gone.
    VRN::Component* byHandle(VRN::PoolHandle handle) const;

    // Every table of the program, in no particular order.
    static const TypeAboveEntry* first() { return s_first; }
    const TypeAboveEntry* next() const { return m_next; }

protected:
    explicit TypeAboveEntry(const char* typeName);
    // Leaves the list.
    ~TypeAboveEntry();

    // The type once it has registered; before that null, said once in the log.
    const VRN::ComponentInfo* type() const;

    const VRN::ComponentInfo* m_info = nullptr;

private:
    const char* m_typeName;
    TypeAboveEntry* m_next;
    mutable bool m_reported = false;
    static inline TypeAboveEntry* s_first = nullptr;
};

// Calls: a struct of function pointers, each taking the component found,
// whose `bool filled() const` says that none is missing.
template <class Calls>
class TypeAbove final : public TypeAboveEntry {
public:
    explicit TypeAbove(const char* typeName)
        : TypeAboveEntry(typeName)
    {
    }

    void install(const VRN::ComponentInfo& info, const Calls& with)
    {
        m_info = &info;
        m_calls = with;
    }
    bool filled() const override { return installed() && m_calls.filled(); }

    // The calls; all null before the type registered.
    const Calls& calls() const
    {
        type();
        return m_calls;
    }

private:
    Calls m_calls{};
};

} // namespace VarnelGames

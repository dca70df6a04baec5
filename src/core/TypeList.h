#pragma once
// The ordered list of everything that registers at start-up: component
// types, action classes and the kernel's own records. The order in which
// entries are added is the order their registration functions run, which for
// component types is their id order and so their update order within a stage.
// The engine fills it from src/EngineTypes.cpp, the game from its
// registerTypes; nothing registers from a static initialiser.
//
//     void boxTypes(VRN::TypeList& list)
//     {
//         list.add<Box2dBody>();
//         list.add<Box2dFixture>();
//     }
#include "core/Initializer.h"

#include <cstddef>
#include <vector>

namespace VRN {

namespace Actions {
// Names the action class and gives it the action manager's next class id
// (core/actions/ActionBase.h).
template <class T>
void registerClassOf();
} // namespace Actions

class TypeList {
public:
    // Adds T::preMain (component types, nodes, layers, managers' property
    // tables ...).
    template <class T>
    TypeList& add()
    {
        // Component types (VRN_COMPONENT) have a pool and a name.
        if constexpr (requires { T::_pool; T::_info.name; })
            return add(&T::preMain, T::_info.name);
        else
            return add(&T::preMain);
    }
    // Adds the registration of the action class T.
    template <class T>
    TypeList& addAction()
    {
        return add(&Actions::registerClassOf<T>);
    }
    // Adds the function; one added before keeps its first place. `type` is
    // the component type's name, for a component type.
    TypeList& add(Initializer::Function registration, const char* type = nullptr);

    struct Entry {
        Initializer::Function registration;
        const char* type; // the component type's name; null for other entries
    };
    // In the order added.
    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    // Hands every entry, in order, to the initializer, which runs them at
    // Initializer::Initialize.
    void queue() const;

private:
    std::vector<Entry> m_entries;
};

} // namespace VRN

#pragma once
// Resets exactly the engine managers a suite names, through their entries in
// the engine's manager table, when the scope begins and again when it ends:
//
//     TestSupport::ManagerScope managers{"NodeManager", "EventManager"};
#include "EngineManagers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace TestSupport {

class ManagerScope {
public:
    ManagerScope(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const VRN::EngineManager* manager = VRN::findEngineManager(name);
            if (!manager || !manager->reset) {
                ADD_FAILURE() << "no engine manager \"" << name << "\" with a reset";
                continue;
            }
            m_managers.push_back(manager);
        }
        reset();
    }
    ~ManagerScope() { reset(); }

    ManagerScope(const ManagerScope&) = delete;
    ManagerScope& operator=(const ManagerScope&) = delete;

    // In the order named.
    void reset() const
    {
        for (const VRN::EngineManager* manager : m_managers)
            manager->reset();
    }

private:
    std::vector<const VRN::EngineManager*> m_managers;
};

} // namespace TestSupport

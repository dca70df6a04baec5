#pragma once

#include "core/Initializer.h"

namespace VRN {

// Process-wide object created on first use. Its destruction is queued as a
// terminator by the first translation unit that names Singleton<T> (through the
// static guard), so terminators run in the order static initialisation met
// each type.
template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* instance()
    {
        (void)&guard; // odr-use: every unit that asks for the instance defines the guard
        if (!m_instance)
            m_instance = new T();
        return m_instance;
    }

    static bool exists() { return m_instance != nullptr; }

    static void postMain()
    {
        delete m_instance;
        m_instance = nullptr;
    }

private:
    struct Guard {
        Guard()
        {
            if (!postMainRegistered) {
                postMainRegistered = true;
                Initializer::AddTerminator(&Singleton<T>::postMain);
            }
        }
    };

    static inline constinit T* m_instance = nullptr;
    static inline constinit bool postMainRegistered = false;
    static inline Guard guard;
};

} // namespace VRN

/*
 * Keeps registration functions in first-added order, without nulls or repeats, and queues them
 * with the initializer in that order.
 */
#include "core/TypeList.h"

namespace VRN {

TypeList& TypeList::add(Initializer::Function registration, const char* type)
{
    if (!registration)
        return *this;
    // Linear scan by function address; a repeat leaves the first entry's place and type name as
    // they were.
    for (const Entry& entry : m_entries)
        if (entry.registration == registration)
            return *this;
    m_entries.push_back({registration, type});
    return *this;
}

void TypeList::queue() const
{
    for (const Entry& entry : m_entries)
        Initializer::AddInitializer(entry.registration);
}

} // namespace VRN

/*
 * Component type tables for families that cannot include the type's own header. Each table puts
 * itself at the head of one global list when it is built and unlinks itself when it is destroyed.
 * Lookups go through the type's registered info, and a lookup made before the type has installed
 * itself is logged once.
 */
#include "session/TypeAbove.h"

#include "componentsystem/ComponentInfo.h"
#include "componentsystem/ComponentManager.h"
#include "core/Node.h"
#include "core/Singleton.h"
#include "platform/Logger.h"

namespace VarnelGames {

using namespace VRN;

TypeAboveEntry::TypeAboveEntry(const char* typeName)
    : m_typeName(typeName)
    , m_next(s_first)
{
    // Pushes at the head, so the list runs newest first.
    s_first = this;
}

TypeAboveEntry::~TypeAboveEntry()
{
    // Walks by pointer-to-link, so unlinking the head and an inner entry are handled alike.
    for (TypeAboveEntry** at = &s_first; *at; at = &(*at)->m_next)
        if (*at == this) {
            *at = m_next;
            break;
        }
}

const VRN::ComponentInfo* TypeAboveEntry::type() const
{
    if (!m_info && !m_reported) {
        // Set before the log line, so each table warns at most once.
        m_reported = true;
        VRN_LOG(Warning, "%s is asked for before its type has registered; no node is found to have one", m_typeName);
    }
    return m_info;
}

VRN::Component* TypeAboveEntry::on(const VRN::Node* node) const
{
    // A null node yields null without asking for the type, so it is never logged.
    const VRN::ComponentInfo* info = node ? type() : nullptr;
    return info ? node->getComponent(static_cast<unsigned>(info->id)) : nullptr;
}

VRN::Component* TypeAboveEntry::byHandle(VRN::PoolHandle handle) const
{
    // Handle 0 yields null without asking for the type, so it is never logged.
    const VRN::ComponentInfo* info = handle ? type() : nullptr;
    return info ? VRN::Singleton<VRN::ComponentManager>::instance()->getComponent(static_cast<uint32_t>(info->id),
                                                                                  handle)
                : nullptr;
}

} // namespace VarnelGames

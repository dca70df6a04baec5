#pragma once
// The area sensor: turns its node's fixtures into sensors, counts the contacts
// of every other node that touches them, and sends "onEnter", "onLeave" and
// (on request) "onStay" from its update after the physics step, so that their
// listeners may create and destroy bodies and nodes. Other nodes are known by
// handle: one destroyed meanwhile is skipped and forgotten.
#include "componentsystem/ComponentRegistration.h"
#include "core/EventHandle.h"
#include "memory/PoolHandle.h"

#include <glm/vec2.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

class b2Contact;

namespace VRN {

class Box2dBody;
class Box2dFixture;

class Trigger : public Component {
    VRN_COMPONENT(Trigger)
public:
    struct Settings {
        // The fixture whose contacts count; none: every fixture of the body.
        const char* useSpecificFixture = nullptr;
        bool onlyReactOnCenter = false;
        bool sendStayEvent = false;
        // Custom event names as configured; none: the node's own events.
        const char* enterEventName = nullptr;
        const char* leaveEventName = nullptr;
    };
    struct Def : Component::Def, Settings {};

    // Nodes a trigger holds at once before its lists grow.
    static constexpr std::size_t ContactRoom = 16;

    struct NodeInsideInfo {
        // Open contacts with that node; wide enough never to wrap.
        uint32_t count = 0;
        bool centerInside = false;
        // When it began to touch, by the trigger's own count of arrivals.
        uint64_t since = 0;
    };

    void init(void* data, InitStage stage) override;
    // Leaves the fixtures' contact events: contacts still end while the
    // level's bodies are destroyed.
    void deInit() override;
    // The trigger's own flag: off filters its fixtures out of every
    // collision, on restores their configured filter. The component keeps
    // its update either way.
    void setActive(bool active) override;
    bool active() const override { return m_active; }
    // The record names the events as configured (none for the node's own).
    void toDef(Component::Def* def) override;
    void update(UpdateStage) { updateContacts(); }

    // Sends the events due after the step: leaves, then enters, then stays.
    void updateContacts();

    // Empties the list, then appends the nodes that count as inside.
    uint32_t nodesInside(std::vector<Node*>& out) const;
    bool isCenterInside(const Node* node) const;
    // Of the nodes that count as inside, the one touching longest; null for none.
    Node* firstNodeInside() const;

    // Handlers of the fixtures' "onBeginContact" and "onEndContact"; the
    // payload is a ContactInfo.
    void onBeginContact(void* data);
    void onEndContact(void* data);

    Box2dBody* getOtherBody(b2Contact* contact) const;
    Box2dFixture* getOtherFixture(b2Contact* contact) const;
    Box2dFixture* getMyFixture(b2Contact* contact) const;
    void removeFixture(Box2dFixture*) {}

    // Custom names make the events global; none gives "<prefix>.onEnter" and
    // "<prefix>.onLeave". The getters return the full name of the event in use.
    void setEnterEventName(const char* name);
    const char* enterEventName() const;
    void setLeaveEventName(const char* name);
    const char* leaveEventName() const;
    // "<node path>" or "<node path>.<component name>".
    std::string eventNamePrefix() const;

    // The fixture components in use, those still alive.
    std::vector<Box2dFixture*> fixtures() const;
    std::size_t contactEntries() const { return m_contacts.size(); }

    const Settings& settings() const { return m_settings; }

private:
    EventHandle resolve(const char* custom, const char* event) const;
    // Sends the event for each node of the list still alive; false when a
    // listener freed this component meanwhile.
    bool sendAll(std::vector<PoolHandle>& nodes, const EventHandle& event, bool fixturePayload);
    bool stillMe(PoolHandle self) const;

    Settings m_settings;
    bool m_active = true;
    // Handles: the events may be unregistered while the level runs.
    EventHandle m_enter;
    EventHandle m_leave;
    EventHandle m_stay;
    PoolHandle m_body = 0;
    std::vector<PoolHandle> m_fixtures;
    // By node handle, in handle order as a map keeps it, in one array
    // reserved at allocation: contacts that come and go allocate nothing.
    class Contacts {
    public:
        using Entry = std::pair<PoolHandle, NodeInsideInfo>;
        using iterator = std::vector<Entry>::iterator;
        using const_iterator = std::vector<Entry>::const_iterator;
        iterator begin() { return m_entries.begin(); }
        iterator end() { return m_entries.end(); }
        const_iterator begin() const { return m_entries.begin(); }
        const_iterator end() const { return m_entries.end(); }
        std::size_t size() const { return m_entries.size(); }
        void clear() { m_entries.clear(); }
        void reserve(std::size_t n) { m_entries.reserve(n); }
        iterator find(PoolHandle key)
        {
            const iterator at = lowerBound(key);
            return at != m_entries.end() && at->first == key ? at : m_entries.end();
        }
        std::pair<iterator, bool> try_emplace(PoolHandle key)
        {
            const iterator at = lowerBound(key);
            if (at != m_entries.end() && at->first == key)
                return {at, false};
            return {m_entries.insert(at, Entry(key, NodeInsideInfo())), true};
        }
        iterator erase(iterator at) { return m_entries.erase(at); }

    private:
        iterator lowerBound(PoolHandle key)
        {
            return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                    [](const Entry& entry, PoolHandle k) { return entry.first < k; });
        }
        std::vector<Entry> m_entries;
    };
    Contacts m_contacts;
    uint64_t m_arrivals = 0;
    // Each node at most once; kept between ticks so that steady ticks
    // allocate nothing.
    std::vector<PoolHandle> m_entered;
    std::vector<PoolHandle> m_left;
    std::vector<PoolHandle> m_stayed;
};

} // namespace VRN

#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace VRN {

namespace detail {

// One connection, or the stack marker of a running emit (null thunk). The
// records form a ring anchored in the signal: anchor.next is the oldest
// connection, anchor.prev the newest.
template <typename Thunk>
struct SignalLink {
    SignalLink* prev = this;
    SignalLink* next = this;
    void* receiver = nullptr;
    Thunk thunk = nullptr;

    void unlink()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
    // Inserts this record directly on the older side of `at`.
    void insertBefore(SignalLink* at)
    {
        prev = at->prev;
        next = at;
        at->prev->next = this;
        at->prev = this;
    }
};

// Multicast callback with the emit walk that tolerates connects, disconnects,
// nested emits and the destruction of the signal from inside a listener.
template <typename... Args>
class SignalBase {
public:
    using Thunk = void (*)(void* receiver, Args... args);
    using Link = SignalLink<Thunk>;

    SignalBase() = default;
    SignalBase(const SignalBase&) = delete;
    SignalBase& operator=(const SignalBase&) = delete;

    ~SignalBase()
    {
        for (Link* link : m_receivers) {
            link->unlink();
            delete link;
        }
        m_receivers.clear();
        while (m_spare) {
            Link* next = m_spare->next;
            delete m_spare;
            m_spare = next;
        }
        // Running emits keep their markers in the ring; cut them loose and
        // tell them the signal is gone so they stop walking.
        while (m_anchor.next != &m_anchor)
            m_anchor.next->unlink();
        for (Emit* e = m_emits; e; e = e->outer)
            e->destroyed = true;
    }

    // Method may be declared in a base class of C; the receiver is keyed by
    // the C pointer, so disconnect(this) from C finds it.
    template <typename C, auto Method>
    void connectMethod(C* receiver)
    {
        static_assert(std::is_invocable_v<decltype(Method), C*, Args...>, "Method cannot be called on C with the signal's arguments");
        if (!receiver)
            return;
        auto at = find(receiver);
        if (at != m_receivers.end() && (*at)->receiver == receiver)
            return;
        Link* link = takeLink();
        link->receiver = receiver;
        link->thunk = [](void* r, Args... args) { (static_cast<C*>(r)->*Method)(args...); };
        link->insertBefore(&m_anchor); // newest end
        m_receivers.insert(at, link);
    }

    void disconnect(void* receiver)
    {
        auto it = find(receiver);
        if (it == m_receivers.end() || (*it)->receiver != receiver)
            return;
        Link* link = *it;
        m_receivers.erase(it);
        link->unlink();
        // Kept for the next connect: listeners that join and leave as their
        // state changes allocate nothing once the signal has held them all.
        link->receiver = nullptr;
        link->thunk = nullptr;
        link->next = m_spare;
        m_spare = link;
    }

    // Drops every connection, keeping the records and the room for the next
    // connects. Only while no emit of the signal runs.
    void disconnectAll()
    {
        for (Link* link : m_receivers) {
            link->unlink();
            link->receiver = nullptr;
            link->thunk = nullptr;
            link->next = m_spare;
            m_spare = link;
        }
        m_receivers.clear();
    }

    // Room for `count` more connections than there are now, made ahead so
    // that connecting them later allocates nothing.
    void reserve(std::size_t count)
    {
        m_receivers.reserve(m_receivers.size() + count);
        std::size_t spare = 0;
        for (const Link* link = m_spare; link && spare < count; link = link->next)
            ++spare;
        for (; spare < count; ++spare) {
            Link* link = new Link;
            link->next = m_spare;
            m_spare = link;
        }
    }

    bool isConnected(const void* receiver) const
    {
        auto it = std::lower_bound(m_receivers.begin(), m_receivers.end(), receiver,
                                   [](const Link* link, const void* r) { return std::less<const void*>()(link->receiver, r); });
        return it != m_receivers.end() && (*it)->receiver == receiver;
    }
    std::size_t connectionCount() const { return m_receivers.size(); }
    // Emits of this signal running on the stack, counted up to `limit`.
    unsigned runningEmits(unsigned limit) const
    {
        unsigned count = 0;
        for (const Emit* e = m_emits; e && count < limit; e = e->outer)
            ++count;
        return count;
    }

    void emit(Args... args)
    {
        Emit state(*this);
        Link* current = m_anchor.prev; // newest first
        while (current != &m_anchor) {
            if (!current->thunk) {
                current = current->prev;
                continue;
            }
            state.marker.insertBefore(current);
            current->thunk(current->receiver, args...);
            if (state.destroyed)
                return; // the signal died inside the listener; touch nothing of it
            current = state.marker.prev;
            state.marker.unlink();
        }
    }

private:
    // The first connection whose receiver is not below `receiver` (the
    // connections are kept ordered by receiver address).
    typename std::vector<Link*>::iterator find(const void* receiver)
    {
        return std::lower_bound(m_receivers.begin(), m_receivers.end(), receiver,
                                [](const Link* link, const void* r) { return std::less<const void*>()(link->receiver, r); });
    }

    Link* takeLink()
    {
        if (!m_spare)
            return new Link;
        Link* link = m_spare;
        m_spare = link->next;
        link->prev = link->next = link;
        return link;
    }

    // A running emit: its place in the ring and its link in the chain of
    // running emits. Unwinding (a listener threw) takes both out again, so
    // the ring never keeps a marker of a finished emit.
    struct Emit {
        explicit Emit(SignalBase& signal)
            : signal(signal)
            , outer(signal.m_emits)
        {
            signal.m_emits = this;
        }
        ~Emit()
        {
            if (destroyed)
                return;
            marker.unlink();
            signal.m_emits = outer;
        }
        Emit(const Emit&) = delete;
        Emit& operator=(const Emit&) = delete;

        SignalBase& signal;
        Emit* outer;
        Link marker;
        bool destroyed = false;
    };

    Link m_anchor;
    // The connections ordered by receiver, for the lookups of connect and
    // disconnect; its room is kept when connections go.
    std::vector<Link*> m_receivers;
    // Links of connections that went, chained through next.
    Link* m_spare = nullptr;
    Emit* m_emits = nullptr;
};

} // namespace detail

// The family of signals with zero to four arguments; R is always void.
template <typename R>
class Signal0 : public detail::SignalBase<> {};
template <typename R, typename A1>
class Signal1 : public detail::SignalBase<A1> {
public:
    // Set only for the named events of the event manager.
    const char* name = nullptr;
};
template <typename R, typename A1, typename A2>
class Signal2 : public detail::SignalBase<A1, A2> {};
template <typename R, typename A1, typename A2, typename A3>
class Signal3 : public detail::SignalBase<A1, A2, A3> {};
template <typename R, typename A1, typename A2, typename A3, typename A4>
class Signal4 : public detail::SignalBase<A1, A2, A3, A4> {};

} // namespace VRN

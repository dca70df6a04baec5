#pragma once
// The bases of every action: small timed objects built in code, composed
// into trees and run once per frame by the action manager. A finite-time
// action has a duration over which its progress runs from 0 to 1; a one-shot
// does one thing in the first update it gets.
#include <cstddef>
#include <cstdint>
#include <new>

namespace VRN::Actions {

// Actions are made and dropped while a level runs (a splash, a fade on an
// event): their storage, and their child lists', comes from blocks set
// aside once, so that doing so allocates nothing. Larger requests, and
// requests once the blocks are taken, go to the heap.
void* allocateActionStorage(std::size_t size);
void freeActionStorage(void* storage) noexcept;
// Sets the blocks aside (again a no-op); the first action does it too.
void reserveActionStorage();
// Blocks taken now, of those set aside.
std::size_t actionStorageInUse();

// For the lists of child actions.
template <class T>
struct ActionStorageAllocator {
    using value_type = T;
    ActionStorageAllocator() = default;
    template <class U>
    ActionStorageAllocator(const ActionStorageAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateActionStorage(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { freeActionStorage(p); }
    template <class U>
    bool operator==(const ActionStorageAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Name and id of an action class; the ids are given in registration order
// at start-up. Nothing reads them but the log and the tests.
struct ActionClassInfo {
    uint32_t id = 0;
    const char* name = nullptr;
};

// The record's name becomes a fixed symbol and it takes the action
// manager's next class id. Run from the type list at start-up
// (TypeList::addAction).
void registerActionClass(ActionClassInfo* info);

template <class T>
void registerClassOf()
{
    registerActionClass(&T::_info);
}

class ActionBase {
public:
    static ActionClassInfo _info;

    ActionBase();
    virtual ~ActionBase() = default;

    static void* operator new(std::size_t size) { return allocateActionStorage(size); }
    static void operator delete(void* storage) noexcept { freeActionStorage(storage); }
    ActionBase(const ActionBase&) = delete;
    ActionBase& operator=(const ActionBase&) = delete;

    virtual void step(float t) = 0;
    virtual void update(float dt) = 0;
    virtual bool isDone() const { return finished; }
    virtual void reverse() { reversed = !reversed; }
    virtual bool isReversed() const { return reversed; }
    virtual void start() = 0;
    virtual void stop() = 0;
    // Back to the state before the first update: the next update starts the
    // action again from the beginning.
    virtual void reset();
    // Stops where it is and stays done until the next reset, also when it
    // has not started yet: a kept (preserved) action its owner no longer
    // wants run, left in the manager's lists.
    void halt();
    virtual void preserve(bool keep) { preserved = keep; }
    virtual bool isPreserved() const { return preserved; }
    virtual float duration() const { return 0.0f; }

    // Never reused, unlike the address: tells a live action from one that
    // took a deleted one's place.
    uint64_t serial() const { return m_serial; }

    bool needsStart = true;
    bool preserved = false;
    bool marked = false;   // queued for deletion by the manager
    bool realtime = false; // advanced with real time
    bool reversed = false;
    bool finished = false;

private:
    uint64_t m_serial;
};

class FiniteTimeAction : public ActionBase {
public:
    static ActionClassInfo _info;

    explicit FiniteTimeAction(float duration);

    // Finishes the action once t reaches 1. Leaf actions call it first, then
    // apply their value at t.
    void step(float t) override;
    // Starts when needed, adds dt to the elapsed time and, for a positive dt,
    // steps with the progress limited to 0..1.
    void update(float dt) override;
    bool isDone() const override;
    void start() override;
    void stop() override;
    float duration() const override { return m_duration; }
    virtual void finish() { finished = true; }
    virtual float elapsed() const { return m_elapsed; }

protected:
    float m_duration;
    float m_elapsed = 0.0f;
};

class Oneshot : public ActionBase {
public:
    static ActionClassInfo _info;

    // Triggers once, whatever the delta (also 0, while the game is paused).
    void step(float t) override;
    void update(float dt) override;
    void reverse() override {}
    void start() override { finished = false; }
    void stop() override { finished = true; }
    // The one thing the one-shot does.
    virtual void trigger() = 0;
};

} // namespace VRN::Actions

// In the source of an action class (inside namespace VRN::Actions), once per
// class that declares `static ActionClassInfo _info;`; the class then joins
// the action list (src/components/actions/ActionsTypes.cpp).
#define VRN_REGISTER_ACTION(T) ::VRN::Actions::ActionClassInfo T::_info{0, #T};

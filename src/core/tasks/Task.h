#pragma once
// Tasks: a member function of a receiver bound with up to three argument
// values, run by the task manager at a game time. Create with new; the
// constructor registers the task with the manager, which owns it from then
// on and deletes it in kill, killAll or after completion. Keep the handle,
// not the pointer.
#include "componentsystem/Component.h"
#include "memory/PoolHandle.h"

#include <map>
#include <tuple>
#include <type_traits>
#include <utility>

namespace VRN {

class TaskManager;

class TaskBase : public PooledObject {
public:
    TaskBase();
    ~TaskBase() override = default;
    TaskBase(const TaskBase&) = delete;
    TaskBase& operator=(const TaskBase&) = delete;

    // Tasks of up to TaskManager::RecycledTaskSize bytes take their storage
    // from blocks that deleted tasks gave back (and that
    // TaskManager::reserveSpares made ahead): making a task while the level
    // runs allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* storage, std::size_t size) noexcept;

    // Runs the callback.
    virtual void complete() = 0;
    // The component the callback belongs to, when its receiver is one: the
    // manager's lines name it.
    virtual const Component* receiverComponent() const { return nullptr; }

    // Invalid (never resolves) when the pool was full at construction.
    PoolHandle handle() const { return m_handle; }

    float duration = 0; // the last delay given to addTask; also the repeat interval
    bool repeat = false;
    bool killWhenDone = true; // ignored while repeat is set

private:
    friend class TaskManager;
    using Schedule = std::multimap<float, TaskBase*>;

    PoolHandle m_handle = 0;
    Schedule::iterator m_entry{};
    // The schedule's entry while the task waits for no time: scheduling it
    // again reuses it, so a task moved every frame allocates nothing.
    Schedule::node_type m_spareEntry;
    bool m_pending = false;
    // A delay without a number was said once for this task.
    bool m_toldNoNumber = false;
};

// The bound call. Arguments are stored by value; the receiver must outlive
// the task or kill it first.
template <typename C, typename R, typename... Params>
class MethodTask : public TaskBase {
public:
    using Method = R (C::*)(Params...);

    MethodTask(C* receiver, Method method, std::decay_t<Params>... args)
        : m_receiver(receiver)
        , m_method(method)
        , m_args(std::move(args)...)
    {
    }

    void complete() override
    {
        std::apply([this](auto&... args) { (void)(m_receiver->*m_method)(args...); }, m_args);
    }

    const Component* receiverComponent() const override
    {
        if constexpr (std::is_base_of_v<Component, C>)
            return m_receiver;
        else
            return nullptr;
    }

private:
    C* m_receiver;
    Method m_method;
    std::tuple<std::decay_t<Params>...> m_args;
};

// Task0..Task3 by the number of bound arguments. With class template
// argument deduction: new Task1(this, &Spawner::killNode, handle).
template <typename C, typename R = void>
class Task0 : public MethodTask<C, R> {
public:
    using MethodTask<C, R>::MethodTask;
};
template <typename C, typename A1, typename R = void>
class Task1 : public MethodTask<C, R, A1> {
public:
    using MethodTask<C, R, A1>::MethodTask;
};
template <typename C, typename A1, typename A2, typename R = void>
class Task2 : public MethodTask<C, R, A1, A2> {
public:
    using MethodTask<C, R, A1, A2>::MethodTask;
};
template <typename C, typename A1, typename A2, typename A3, typename R = void>
class Task3 : public MethodTask<C, R, A1, A2, A3> {
public:
    using MethodTask<C, R, A1, A2, A3>::MethodTask;
};

// The receiver is not deduced, so a derived object can be bound to a method
// declared in its base class.
template <typename C, typename R>
Task0(std::type_identity_t<C>*, R (C::*)()) -> Task0<C, R>;
template <typename C, typename R, typename A1>
Task1(std::type_identity_t<C>*, R (C::*)(A1), std::type_identity_t<std::decay_t<A1>>) -> Task1<C, A1, R>;
template <typename C, typename R, typename A1, typename A2>
Task2(std::type_identity_t<C>*, R (C::*)(A1, A2), std::type_identity_t<std::decay_t<A1>>,
      std::type_identity_t<std::decay_t<A2>>) -> Task2<C, A1, A2, R>;
template <typename C, typename R, typename A1, typename A2, typename A3>
Task3(std::type_identity_t<C>*, R (C::*)(A1, A2, A3), std::type_identity_t<std::decay_t<A1>>,
      std::type_identity_t<std::decay_t<A2>>, std::type_identity_t<std::decay_t<A3>>) -> Task3<C, A1, A2, A3, R>;

} // namespace VRN

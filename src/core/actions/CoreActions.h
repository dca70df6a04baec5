#pragma once
// The general-purpose actions: waiting, composing, repeating, warping time,
// acting at a moment, and slowing the whole game for a while. Composites own
// their children.
#include "core/actions/ActionBase.h"
#include "memory/PoolHandle.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace VRN {
class Node;
}

namespace VRN::Actions {

// A composite's children, in the actions' own storage.
using ActionList = std::vector<ActionBase*, ActionStorageAllocator<ActionBase*>>;

class Delay : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    explicit Delay(float duration);
    void reverse() override {}
};

// Draws its duration between the two at every start.
class RandomDelay : public Delay {
public:
    static ActionClassInfo _info;
    RandomDelay(float minDuration, float maxDuration);
    void start() override;

private:
    float m_minDuration;
    float m_maxDuration;
};

// The children one after the other; a child that finishes hands the rest of
// the frame to the next, so several can finish in one update.
class Sequence : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    // The children up to the terminating null pointer.
    explicit Sequence(ActionBase* first, ...);
    Sequence(ActionBase* first, va_list rest);
    ~Sequence() override;

    void update(float dt) override;
    void start() override;
    void stop() override;
    void reset() override;
    void reverse() override;
    const ActionList& actions() const { return m_actions; }

private:
    void collect(ActionBase* first, va_list rest);

    ActionList m_actions;
    ActionBase* m_current = nullptr;
    std::size_t m_index = 0;
    float m_finishedDuration = 0.0f;
    bool m_warned = false;
};

// The children side by side; done when the longest one is.
class Parallel : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    explicit Parallel(ActionBase* first, ...);
    ~Parallel() override;

    void update(float dt) override;
    void start() override;
    void stop() override;
    void reset() override;
    void reverse() override;
    void append(ActionBase* action);

private:
    ActionList m_actions;
};

// An open-ended sequence that can be fed while it runs; it deletes its
// children whenever it runs out of them.
class Queue : public ActionBase {
public:
    static ActionClassInfo _info;
    Queue();
    explicit Queue(ActionBase* first, ...);
    ~Queue() override;

    void step(float) override {}
    void update(float dt) override;
    void start() override;
    void stop() override;
    void reset() override;
    void reverse() override;
    // Stops and deletes every child.
    void clear();
    void append(ActionBase* action);
    std::size_t size() const { return m_actions.size(); }

private:
    ActionList m_actions;
    ActionBase* m_current = nullptr;
    std::size_t m_index = 0;
    float m_queueElapsed = 0.0f;
    float m_finishedDuration = 0.0f;
};

class Repeat : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    // Its own time covers the repetitions.
    Repeat(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void update(float dt) override;
    void start() override;
    void stop() override;
    void reset() override;
    void reverse() override;

private:
    FiniteTimeAction* m_action;
    unsigned m_times;
    unsigned m_count = 0;
};

// Restarts its child whenever it is done, carrying at most 1 s of overshoot
// into the next round; never done.
class RepeatForever : public ActionBase {
public:
    static ActionClassInfo _info;
    explicit RepeatForever(FiniteTimeAction* action);
    ~RepeatForever() override;

    void step(float) override {}
    void update(float dt) override;
    bool isDone() const override { return false; }
    void start() override;
    void stop() override;
    void reset() override;
    void reverse() override;

private:
    FiniteTimeAction* m_action;
};

// The child at speedFactor times the pace; its own time is the child's
// divided by the factor.
class Speed : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Speed(FiniteTimeAction* action, float speedFactor);
    ~Speed() override;

    void update(float dt) override;
    bool isDone() const override { return m_action->isDone(); }
    void start() override;
    void stop() override;
    void reverse() override;

private:
    FiniteTimeAction* m_action;
    float m_speedFactor;
};

// Hands the child the frame's time weighted by the curve's factor at the
// ease's progress (evaluated past 1 as well). The rate does not enter the
// curves.
class Ease : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Ease(ActionBase* action, float rate);
    ~Ease() override;

    void update(float dt) override;
    void stop() override;
    void reverse() override;

protected:
    virtual float factor(float t) const = 0;

    ActionBase* m_action;
    float m_rate;
};

class EaseIn : public Ease {
public:
    static ActionClassInfo _info;
    using Ease::Ease;

protected:
    float factor(float t) const override;
};

class EaseOut : public Ease {
public:
    static ActionClassInfo _info;
    using Ease::Ease;

protected:
    float factor(float t) const override;
};

class EaseInOut : public Ease {
public:
    static ActionClassInfo _info;
    using Ease::Ease;

protected:
    float factor(float t) const override;
};

// Hands a task of the task manager over to run once at its next update.
// The task is not owned; with deleteTask the task manager deletes it after
// its run.
class Task : public Oneshot {
public:
    static ActionClassInfo _info;
    Task(PoolHandle task, bool deleteTask);
    void trigger() override;

private:
    PoolHandle m_task;
    bool m_deleteTask;
    bool m_warned = false;
};

// Logs the text with the game time.
class Print : public Oneshot {
public:
    static ActionClassInfo _info;
    explicit Print(const char* text);
    void trigger() override;

private:
    std::string m_text;
};

// Emits "<node path>.<name>" with info; without a node, the global event
// of that name.
class SendEvent : public Oneshot {
public:
    static ActionClassInfo _info;
    SendEvent(Node* node, const char* name, void* info);
    SendEvent(const char* name, void* info);
    void trigger() override;
    const char* eventName() const { return m_eventName; }

private:
    const char* m_eventName = nullptr;
    void* m_info;
};

// Moves a float the caller owns from its value at the start to the target;
// the field must outlive the action.
class Lerp : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    Lerp(float* field, float duration, float target);
    void start() override;
    void step(float t) override;

private:
    float* m_field;
    float m_from = 0.0f;
    float m_target;
};

// Requests the one-frame time-scale factor from..to while it steps; run it
// in real time so that it does not slow itself.
class ChangeTimeScale : public FiniteTimeAction {
public:
    static ActionClassInfo _info;
    ChangeTimeScale(float duration, float fromScale, float toScale);
    void start() override;
    void step(float t) override;
    void reverse() override;

private:
    float m_scaleDelta;
    float m_toScale;
    float m_fromScale;
};

// Applies an action's end state at once. Not an action itself; owns it.
class Command {
public:
    explicit Command(ActionBase* action);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    void trigger();
    void reverse();

private:
    ActionBase* m_action;
};

} // namespace VRN::Actions

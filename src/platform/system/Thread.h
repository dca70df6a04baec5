#pragma once
// A thread object with an overridable body, over the window library's thread
// class. Threads are never killed: a body that loops checks stopRequested()
// and returns, and the destructor waits for it. Nothing in the game uses it.
#include <atomic>
#include <memory>

namespace VRN {

class Thread {
public:
    Thread();
    // The thread body; the base does nothing.
    virtual void run();
    // Asks the body to stop and waits for it. A subclass whose run() uses its
    // own members must call stop() in its destructor: by the time this one
    // runs, those members are gone.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs run() on a new thread; waits for a previous run to end first.
    void start();
    // Waits until run() has returned (at once when it is not running).
    void wait();
    // requestStop, then wait.
    void stop();
    void requestStop() { m_stopRequested.store(true); }
    bool stopRequested() const { return m_stopRequested.load(); }
    bool isRunning() const { return m_running.load(); }

private:
    class SfThreadChild;
    std::unique_ptr<SfThreadChild> m_thread;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
};

} // namespace VRN

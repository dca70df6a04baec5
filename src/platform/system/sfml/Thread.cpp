#include "platform/system/Thread.h"

#include "platform/Logger.h"

#include <SFML/System/Thread.hpp>

namespace VRN {

// The library's thread, pointing back to its owner. Its terminate() cancels
// the thread outright (no unwinding, locks left held), so it is never used.
class Thread::SfThreadChild : public sf::Thread {
public:
    explicit SfThreadChild(VRN::Thread* owner)
        : sf::Thread(&SfThreadChild::Run, this)
        , m_owner(owner)
    {
    }

private:
    void Run()
    {
        m_owner->run();
        m_owner->m_running.store(false);
    }

    VRN::Thread* m_owner;
};

Thread::Thread()
    : m_thread(std::make_unique<SfThreadChild>(this))
{
}

Thread::~Thread()
{
    if (isRunning())
        VRN_LOG(Warning, "Thread: destroyed while its body runs; asking it to stop and waiting");
    stop();
}

void Thread::run() {}

void Thread::start()
{
    wait();
    m_stopRequested.store(false);
    m_running.store(true);
    m_thread->launch();
}

void Thread::wait()
{
    m_thread->wait();
}

void Thread::stop()
{
    requestStop();
    wait();
}

} // namespace VRN

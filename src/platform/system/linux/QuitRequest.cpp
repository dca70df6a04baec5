/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag. install sets the handler with sigaction, an empty
 * mask and no flags. uninstall restores the default actions. consume reads the flag and clears it.
 */
#include "platform/system/QuitRequest.h"

#include <csignal>

namespace VRN::QuitRequest {

namespace {
// A volatile sig_atomic_t is the type a signal handler may portably write.
volatile std::sig_atomic_t requested = 0;

extern "C" void onQuitSignal(int) { requested = 1; }
} // namespace

void install()
{
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void uninstall()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
}

bool consume()
{
    if (!requested)
        return false;
    requested = 0;
    return true;
}

bool pending() { return requested != 0; }

void raise() { requested = 1; }

} // namespace VRN::QuitRequest

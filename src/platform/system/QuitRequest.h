#pragma once

namespace VRN {

// The operating system's request to end the program (SIGINT, SIGTERM, and
// SIGHUP when the terminal closes). The handler only records the request;
// the input step of the next frame turns it into InputEvents::OnQuit, so the
// normal shut-down runs once, on the main thread. The handler stays in place
// until the program ends: a further signal during shut-down is only recorded.
namespace QuitRequest {

void install();
void uninstall();
// True once after a request arrived; clears it.
bool consume();
// True while a request waits to be consumed; long work (a level load)
// looks here between its steps and stops early.
bool pending();
// Records a request as the handler does (tests, tools).
void raise();

} // namespace QuitRequest
} // namespace VRN

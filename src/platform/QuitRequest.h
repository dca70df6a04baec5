#pragma once

namespace VRN {

// The operating system's request to end the program (SIGINT, SIGTERM). The
// handler only records the request; the input step of the next frame turns it
// into InputEvents::OnQuit, so the normal shut-down runs on the main thread.
namespace QuitRequest {

void install();
void uninstall();
// True once after a request arrived; clears it.
bool consume();
// Records a request as the handler does (tests, tools).
void raise();

} // namespace QuitRequest
} // namespace VRN

#pragma once
// SIGINT and SIGTERM end the program as Escape does, between two frames: the exit actions run
// (the desktop gets its display mode back, the audio device closes), then the process ends by
// the signal itself. Left to SDL, they would become a close request, which the program ignores,
// and the program could not be stopped. A second signal before the first was acted on ends the
// process at once.
#include <csignal>

// Installs the handlers for signals that are not ignored, and keeps SDL from installing its own.
// Call before SDL starts a subsystem.
void CatchStopSignals();
// The signal caught and not yet acted on, or 0.
int PendingStopSignal();
// Runs the exit actions, then ends the process by `signal`.
[[noreturn]] void EndBySignal(int signal);

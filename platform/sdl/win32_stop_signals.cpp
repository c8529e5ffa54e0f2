// Windows' stop requests: Ctrl-C and Ctrl-Break, the console window closed, log-off and shut-down
// (a console's control events) end the program as Escape does, between two frames, through the
// exit actions. The events arrive on a thread of their own; for close, log-off and shut-down the
// system ends the process as soon as the handler returns, so the handler waits (a bounded time)
// until the main loop has run the exit actions. A second Ctrl-C before the first was acted on
// ends the process at once.
#include "platform/sdl/stop_signals.h"

#include <SDL.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "support/exit_actions.h"

namespace {

volatile LONG pending = 0;
HANDLE finished = nullptr;  // set once the exit actions have run

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const int signal = (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ? SIGINT : SIGTERM;
  if (InterlockedCompareExchange(&pending, signal, 0) != 0) return FALSE;  // asked twice: the default ends it
  if (signal == SIGTERM && finished) WaitForSingleObject(finished, 4000);
  return TRUE;
}

}  // namespace

void CatchStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!finished) finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Installing again would call the handler twice; remove first.
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int PendingStopSignal() { return static_cast<int>(pending); }

void EndBySignal(int signal) {
  RunExitActions();
  std::fflush(nullptr);
  SDL_Quit();
  if (finished) SetEvent(finished);
  // The code cmd.exe shows for a program ended by Ctrl-C; 1 for the other requests.
  ExitProcess(signal == SIGINT ? 0xC000013AU : 1U);
}

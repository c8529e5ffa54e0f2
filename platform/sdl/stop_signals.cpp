#include "platform/sdl/stop_signals.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "support/exit_actions.h"

namespace {

volatile std::sig_atomic_t pending = 0;

extern "C" void OnStopSignal(int signal) {
  if (pending != 0) {
    // Asked twice: the program is not getting to it; the default action ends it now.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  pending = signal;
}

}  // namespace

void CatchStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Installing again is harmless, so there is no flag to go stale if someone else resets one.
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old{};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;  // e.g. nohup
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
}

int PendingStopSignal() { return pending; }

void EndBySignal(int signal) {
  RunExitActions();
  std::fflush(nullptr);
  SDL_Quit();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);  // a signal whose default action does not end the process
}

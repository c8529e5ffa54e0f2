#include "platform/sdl/win32_session.h"

#include <SDL_syswm.h>
#include <windows.h>
#include <mmsystem.h>  // the timer resolution

#include <csignal>

#include "platform/sdl/stop_signals.h"
#include "support/exit_actions.h"

namespace {

constexpr wchar_t kPreviousProc[] = L"intro.previous_window_proc";

// Windows sends the end of the session straight to the window procedure and ends the process
// once it returns: SDL's event queue would see it too late.
LRESULT CALLBACK SessionWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, kPreviousProc));
  if (message == WM_ENDSESSION && wParam) EndBySignal(SIGTERM);
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RaiseTimerResolution() {
  static bool raised = false;
  if (raised || timeBeginPeriod(1) != TIMERR_NOERROR) return;
  raised = true;
  AddExitAction([] {
    timeEndPeriod(1);
    raised = false;
  });
}

void EndWithTheSession(SDL_Window* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return;
  HWND window = info.info.win.window;
  if (GetPropW(window, kPreviousProc)) return;
  const LONG_PTR previous = GetWindowLongPtrW(window, GWLP_WNDPROC);
  SetPropW(window, kPreviousProc, reinterpret_cast<HANDLE>(previous));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SessionWindowProc));
}

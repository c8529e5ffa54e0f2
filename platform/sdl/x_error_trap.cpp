#include "platform/sdl/x_error_trap.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<unsigned long> errors{0};

// Only counts: an error handler must not talk to the server.
int CountError(Display*, XErrorEvent*) {
  ++errors;
  return 0;
}

// libX11 as SDL loaded it; null when it is not in the process.
void* LoadedX11() {
  static void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  return handle;
}

}  // namespace

void TrapXErrors() {
  void* x11 = LoadedX11();
  if (!x11) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) set(CountError);
}

unsigned long SyncedXErrorCount(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  void* x11 = LoadedX11();
  if (x11 && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    using Sync = int (*)(Display*, Bool);
    if (auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"))) sync(info.info.x11.display, False);
  }
  return errors.load();
}

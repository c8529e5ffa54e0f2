#include "platform/sdl/x_display_loss.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "support/exit_actions.h"

namespace {

int OnDisplayLost(Display* display) {
  // The display's name comes from the client side of the connection, so it is still there.
  const char* name = display ? DisplayString(display) : nullptr;
  // Named as the program is ("intro: ..."), as its other one-line failures are.
  std::fprintf(stderr, "%s: lost the connection to the display %s\n", program_invocation_short_name,
               name && *name ? name : "(unknown)");
  std::fflush(stderr);
  RunExitActionsWithoutDisplay();
  std::fflush(nullptr);
  // Static destructors and SDL's own clean-up would talk to the dead server again.
  _exit(1);
}

}  // namespace

void CatchXDisplayLoss() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(OnDisplayLost);
  dlclose(x11);
}

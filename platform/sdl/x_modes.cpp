/*
 * Checks a display mode against the X server's present RandR lists before it is used. The size and
 * rate are compared with the screen's modes, and a match counts only if an output lists that mode
 * too. Where the question cannot be put to the server, the answer is true, so the check never
 * blocks a switch there.
 */
#include "platform/sdl/x_modes.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dlfcn.h>

#include <cmath>

namespace {

// libXrandr as SDL loaded it, or null.
struct RandR {
  using Get = XRRScreenResources* (*)(Display*, Window);
  using Free = void (*)(XRRScreenResources*);
  using GetOutput = XRROutputInfo* (*)(Display*, XRRScreenResources*, RROutput);
  using FreeOutput = void (*)(XRROutputInfo*);
  Get get = nullptr;
  Free free = nullptr;
  GetOutput getOutput = nullptr;
  FreeOutput freeOutput = nullptr;
  RandR() {
    void* lib = dlopen("libXrandr.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return;
    get = reinterpret_cast<Get>(dlsym(lib, "XRRGetScreenResourcesCurrent"));
    free = reinterpret_cast<Free>(dlsym(lib, "XRRFreeScreenResources"));
    getOutput = reinterpret_cast<GetOutput>(dlsym(lib, "XRRGetOutputInfo"));
    freeOutput = reinterpret_cast<FreeOutput>(dlsym(lib, "XRRFreeOutputInfo"));
  }
  bool Usable() const { return get && free && getOutput && freeOutput; }
};

// Whether some output of the screen lists `mode`.
bool OnAnOutput(const RandR& randr, Display* display, XRRScreenResources* res, RRMode mode) {
  for (int o = 0; o < res->noutput; ++o) {
    XRROutputInfo* output = randr.getOutput(display, res, res->outputs[o]);
    if (!output) continue;
    bool listed = false;
    for (int m = 0; m < output->nmode && !listed; ++m) listed = output->modes[m] == mode;
    // The mode list belongs to `output`, so the result is taken before this frees it.
    randr.freeOutput(output);
    if (listed) return true;
  }
  return false;
}

// Rounded as SDL rounds it.
int Rate(const XRRModeInfo& m) {
  if (m.hTotal == 0 || m.vTotal == 0) return 0;
  // A dot clock of 148,500,000 over 2200 × 1125 gives 60; 59.94 Hz also rounds to 60. Multiplying
  // as doubles keeps the product from wrapping.
  return static_cast<int>(std::round(static_cast<double>(m.dotClock) / (double(m.hTotal) * m.vTotal)));
}

}  // namespace

bool XServerOffersMode(SDL_Window* window, int width, int height, int hertz) {
  static const RandR randr;
  if (!randr.Usable()) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // The Current call returns the configuration the server already holds, without probing the
  // monitors again.
  XRRScreenResources* res = randr.get(display, DefaultRootWindow(display));
  if (!res) return true;
  bool offered = false;
  for (int i = 0; i < res->nmode && !offered; ++i) {
    const XRRModeInfo& m = res->modes[i];
    // The plain comparisons come first because OnAnOutput sends the server a request per output it
    // looks at.
    offered = int(m.width) == width && int(m.height) == height && (hertz == 0 || Rate(m) == hertz) &&
              OnAnOutput(randr, display, res, m.id);
  }
  // `m` points into `res`, so this waits until the loop is done.
  randr.free(res);
  return offered;
}

/*
 * Asks the X server which window holds the keyboard focus and sorts the answer into ours,
 * elsewhere or unknown. Xlib's entries are looked up once, in the library already loaded, and any
 * missing entry gives Unknown. Since the focus may sit on a descendant of SDL's window, the search
 * climbs from the focused window through its parents.
 */
#include "platform/sdl/x_focus.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

// Xlib as SDL loaded it; the entries are null where it is not in the process.
struct Xlib {
  using GetInputFocus = int (*)(Display*, Window*, int*);
  using QueryTree = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
  using Free = int (*)(void*);
  GetInputFocus getInputFocus = nullptr;
  QueryTree queryTree = nullptr;
  Free free = nullptr;

  Xlib() {
    void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return;
    getInputFocus = reinterpret_cast<GetInputFocus>(dlsym(handle, "XGetInputFocus"));
    queryTree = reinterpret_cast<QueryTree>(dlsym(handle, "XQueryTree"));
    free = reinterpret_cast<Free>(dlsym(handle, "XFree"));
  }
  bool Loaded() const { return getInputFocus && queryTree && free; }
};

// True when `inner` is `outer` or lies inside it.
bool Inside(const Xlib& x, Display* display, Window inner, Window outer) {
  // Each step asks the server again, so the climb stops after 16 windows; a focus nested deeper
  // counts as outside.
  for (int depth = 0; inner != None && depth < 16; ++depth) {
    if (inner == outer) return true;
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!x.queryTree(display, inner, &root, &parent, &children, &count)) return false;
    // Xlib allocates the child list even though only the parent is wanted.
    if (children) x.free(children);
    if (parent == root) return false;
    inner = parent;
  }
  return false;
}

}  // namespace

XFocus XFocusOf(SDL_Window* window) {
  static const Xlib x;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!x.Loaded() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return XFocus::Unknown;
  Display* display = info.info.x11.display;
  Window focus = None;
  int revert = 0;
  x.getInputFocus(display, &focus, &revert);
  // PointerRoot is a special value, not a window, so it must be sorted out before the climb.
  if (focus == PointerRoot) return XFocus::Unknown;
  if (focus == None) return XFocus::Elsewhere;
  return Inside(x, display, focus, info.info.x11.window) ? XFocus::Ours : XFocus::Elsewhere;
}

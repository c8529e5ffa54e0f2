// A small X client for the end-to-end scripts: it provokes what a desktop does to a full-screen
// program and reads back what the X server shows.
//   x_control mode                 the screen's current mode, "800x600@60", or "off"
//   x_control add-mode W H RATE    offers a mode of that size and refresh rate on every output
//   x_control remove-mode W H RATE takes it back (it must not be in use)
//   x_control close WINDOW         the window's close button: a WM_DELETE_WINDOW request
//   x_control take-focus           maps a window of its own, gives it the focus, prints
//                                  "focused" and stays until it is killed
//   x_control focus WINDOW         gives the focus to WINDOW
//   x_control mapped WINDOW        "viewable" or "unmapped"
//   x_control park-pointer X Y     moves the pointer to (X, Y) of the screen
//   x_control cursor               "hidden" when the cursor on the screen shows no pixel, else
//                                  "visible W H" (its size)
// Exit code 0 on success, 1 with one line on stderr otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "x_control: %s\n", why.c_str());
  return 1;
}

struct CloseDisplay {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
struct FreeResources {
  void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct FreeCrtc {
  void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;
using ResourcesPtr = std::unique_ptr<XRRScreenResources, FreeResources>;
using CrtcPtr = std::unique_ptr<XRRCrtcInfo, FreeCrtc>;

// Refresh rate of a mode line, rounded to whole hertz.
int Rate(const XRRModeInfo& m) {
  if (m.hTotal == 0 || m.vTotal == 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(m.dotClock) / (double(m.hTotal) * m.vTotal)));
}

Window ParseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

int PrintMode(Display* d) {
  ResourcesPtr res(XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d)));
  if (!res) return Fail("the server has no screen resources");
  for (int i = 0; i < res->ncrtc; ++i) {
    CrtcPtr crtc(XRRGetCrtcInfo(d, res.get(), res->crtcs[i]));
    if (!crtc || crtc->mode == None) continue;
    for (int m = 0; m < res->nmode; ++m) {
      if (res->modes[m].id != crtc->mode) continue;
      std::printf("%ux%u@%d\n", res->modes[m].width, res->modes[m].height, Rate(res->modes[m]));
      return 0;
    }
  }
  // No output lit: a mode switch broke off half-way.
  std::printf("off\n");
  return 0;
}

int AddMode(Display* d, unsigned width, unsigned height, int rate) {
  if (width == 0 || height == 0 || rate <= 0) return Fail("add-mode needs a width, a height and a rate");
  ResourcesPtr res(XRRGetScreenResources(d, DefaultRootWindow(d)));
  if (!res || res->noutput == 0) return Fail("the server has no outputs");
  const std::string name = std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(rate);
  XRRModeInfo info{};
  info.width = width;
  info.height = height;
  // Blanking in the proportions of common monitor timings; the clock makes the rate exact.
  info.hSyncStart = width + 40;
  info.hSyncEnd = width + 168;
  info.hTotal = width + 256;
  info.vSyncStart = height + 1;
  info.vSyncEnd = height + 5;
  info.vTotal = height + 28;
  info.dotClock = static_cast<unsigned long>(rate) * info.hTotal * info.vTotal;
  info.name = const_cast<char*>(name.c_str());
  info.nameLength = static_cast<unsigned>(name.size());
  const RRMode mode = XRRCreateMode(d, DefaultRootWindow(d), &info);
  if (mode == None) return Fail("the server refused the mode " + name);
  for (int i = 0; i < res->noutput; ++i) XRRAddOutputMode(d, res->outputs[i], mode);
  // A mode belongs to the client that made it: keep it when this one goes.
  XSetCloseDownMode(d, RetainPermanent);
  XSync(d, False);
  return 0;
}

int RemoveMode(Display* d, unsigned width, unsigned height, int rate) {
  ResourcesPtr res(XRRGetScreenResources(d, DefaultRootWindow(d)));
  if (!res) return Fail("the server has no screen resources");
  for (int m = 0; m < res->nmode; ++m) {
    const XRRModeInfo& info = res->modes[m];
    if (info.width != width || info.height != height || Rate(info) != rate) continue;
    for (int i = 0; i < res->noutput; ++i) XRRDeleteOutputMode(d, res->outputs[i], info.id);
    XRRDestroyMode(d, info.id);
    XSync(d, False);
    return 0;
  }
  return Fail("no such mode");
}

int Close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(d, w, False, NoEventMask, &e)) return Fail("cannot send to the window");
  XSync(d, False);
  return 0;
}

int TakeFocus(Display* d) {
  const int screen = DefaultScreen(d);
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = WhitePixel(d, screen);
  attrs.event_mask = StructureNotifyMask | FocusChangeMask;
  const Window w = XCreateWindow(d, RootWindow(d, screen), 10, 10, 64, 64, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
  XMapRaised(d, w);
  for (XEvent e;;) {
    XNextEvent(d, &e);
    if (e.type == MapNotify && e.xmap.window == w) break;
  }
  XSetInputFocus(d, w, RevertToNone, CurrentTime);
  for (XEvent e;;) {
    XNextEvent(d, &e);
    if (e.type == FocusIn && e.xfocus.window == w) break;
  }
  std::printf("focused\n");
  std::fflush(stdout);
  // Stays, holding the window, until the script ends it.
  for (XEvent e;;) XNextEvent(d, &e);
}

int Focus(Display* d, Window w) {
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
  return 0;
}

int Mapped(Display* d, Window w) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(d, w, &attrs)) return Fail("no such window");
  std::printf("%s\n", attrs.map_state == IsViewable ? "viewable" : "unmapped");
  return 0;
}

int ParkPointer(Display* d, int x, int y) {
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
  XSync(d, False);
  return 0;
}

int PrintCursor(Display* d) {
  int event = 0, error = 0;
  if (!XFixesQueryExtension(d, &event, &error)) return Fail("the server has no XFIXES extension");
  XFixesCursorImage* image = XFixesGetCursorImage(d);
  if (!image) return Fail("no cursor image");
  bool shown = false;
  // ARGB in unsigned longs; any pixel with some alpha is seen.
  for (size_t i = 0; i < size_t(image->width) * image->height; ++i) shown = shown || (image->pixels[i] >> 24) != 0;
  if (shown)
    std::printf("visible %u %u\n", image->width, image->height);
  else
    std::printf("hidden\n");
  XFree(image);
  return 0;
}

int ExitOnXError(Display*, XErrorEvent* e) {
  char text[256];
  XGetErrorText(e->display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "x_control: X error: %s\n", text);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: x_control mode|add-mode W H RATE|remove-mode W H RATE|close W|take-focus|focus W|mapped W|"
                "park-pointer X Y|cursor");
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return Fail("cannot open the display");
  XSetErrorHandler(ExitOnXError);
  Display* d = display.get();
  const std::string command = argv[1];
  if (command == "mode") return PrintMode(d);
  if (command == "add-mode" && argc == 5)
    return AddMode(d, std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10), std::atoi(argv[4]));
  if (command == "remove-mode" && argc == 5)
    return RemoveMode(d, std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10), std::atoi(argv[4]));
  if (command == "close" && argc == 3) return Close(d, ParseWindow(argv[2]));
  if (command == "take-focus") return TakeFocus(d);
  if (command == "focus" && argc == 3) return Focus(d, ParseWindow(argv[2]));
  if (command == "mapped" && argc == 3) return Mapped(d, ParseWindow(argv[2]));
  if (command == "park-pointer" && argc == 4) return ParkPointer(d, std::atoi(argv[2]), std::atoi(argv[3]));
  if (command == "cursor") return PrintCursor(d);
  return Fail("unknown command " + command);
}

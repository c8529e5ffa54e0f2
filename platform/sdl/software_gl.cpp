#include "platform/sdl/software_gl.h"

#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <X11/Xlib.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

#if defined(__linux__)
// A GPU driver reaches an X server through DRI3 or DRI2 (or the vendor's own GLX extension);
// a server with none of them (Xvfb, a VNC server) only ever gets a software renderer. Xlib is
// used as SDL loaded it, on a connection of its own.
bool XServerHasDirectRendering() {
  void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return true;  // cannot tell: let the GL renderer's name decide
  const auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
  const auto query = reinterpret_cast<Bool (*)(Display*, const char*, int*, int*, int*)>(dlsym(lib, "XQueryExtension"));
  const auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
  Display* display = open && query && close ? open(nullptr) : nullptr;
  if (!display) return true;
  bool found = false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query(display, extension, &opcode, &event, &error)) found = true;
  }
  close(display);
  return found;
}

bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind("renderD", 0) == 0 && access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) found = true;
  }
  closedir(dir);
  return found;
}
#endif

}  // namespace

bool OnlySoftwareGLFor(const char* videoDriver) {
  if (Set("LIBGL_ALWAYS_SOFTWARE")) return true;
  if (const char* g = std::getenv("GALLIUM_DRIVER"); g && (!std::strcmp(g, "llvmpipe") || !std::strcmp(g, "softpipe")))
    return true;
#if defined(__linux__)
  if (videoDriver && std::strcmp(videoDriver, "x11") == 0) return !XServerHasDirectRendering();
  return !HasRenderNode();
#else
  (void)videoDriver;
  return false;
#endif
}

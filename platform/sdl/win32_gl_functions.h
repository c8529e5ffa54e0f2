#pragma once
// OpenGL beyond 1.1 on Windows. opengl32.dll exports only OpenGL 1.1; the framebuffer functions
// the scaled full screen uses come from the driver, looked up through SDL on first use (a
// context is current wherever they are called). Each gl* name below becomes a call through the
// looked-up pointer, so the code that uses them reads the same on every system.
#include <SDL.h>

#include "platform/gl_api.h"

template <typename Function>
Function LoadedGlFunction(const char* name) {
  return reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
}

#define INTRO_GL_FUNCTION(type, name)                           \
  inline type name##Loaded() {                                  \
    static const type f = LoadedGlFunction<type>(#name);        \
    return f;                                                   \
  }
INTRO_GL_FUNCTION(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)
INTRO_GL_FUNCTION(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)
INTRO_GL_FUNCTION(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)
INTRO_GL_FUNCTION(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)
INTRO_GL_FUNCTION(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)
INTRO_GL_FUNCTION(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)
INTRO_GL_FUNCTION(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)
INTRO_GL_FUNCTION(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)
INTRO_GL_FUNCTION(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)
INTRO_GL_FUNCTION(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)
#undef INTRO_GL_FUNCTION

// Whether the driver has framebuffer objects (Windows' own GL 1.1 renderer has none): without
// them there is no scaled full screen.
inline bool GlFramebuffersAvailable() {
  return glGenFramebuffersLoaded() && glDeleteFramebuffersLoaded() && glBindFramebufferLoaded() &&
         glGenRenderbuffersLoaded() && glDeleteRenderbuffersLoaded() && glBindRenderbufferLoaded() &&
         glRenderbufferStorageLoaded() && glFramebufferRenderbufferLoaded() && glCheckFramebufferStatusLoaded() &&
         glBlitFramebufferLoaded();
}

#define glGenFramebuffers glGenFramebuffersLoaded()
#define glDeleteFramebuffers glDeleteFramebuffersLoaded()
#define glBindFramebuffer glBindFramebufferLoaded()
#define glGenRenderbuffers glGenRenderbuffersLoaded()
#define glDeleteRenderbuffers glDeleteRenderbuffersLoaded()
#define glBindRenderbuffer glBindRenderbufferLoaded()
#define glRenderbufferStorage glRenderbufferStorageLoaded()
#define glFramebufferRenderbuffer glFramebufferRenderbufferLoaded()
#define glCheckFramebufferStatus glCheckFramebufferStatusLoaded()
#define glBlitFramebuffer glBlitFramebufferLoaded()

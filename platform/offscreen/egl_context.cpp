/*
 * Makes a desktop OpenGL context with no surface and gives it a framebuffer object to draw into,
 * as such a context has no default framebuffer. Create builds everything and leaves the context
 * current and the framebuffer bound. ReadPixels reads whatever is current and bound, so call
 * MakeCurrent first if another context or framebuffer has been in use.
 */
#include "platform/offscreen/egl_context.h"

#define EGL_EGLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace {

EGLDisplay SurfacelessDisplay() {
  // eglGetDisplay(EGL_DEFAULT_DISPLAY) fails on a machine with no display server; ask for
  // Mesa's surfaceless platform directly.
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // A missing entry point and a refused platform both fall through to the default display.
  if (getPlatformDisplay) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY) return d;
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::Create(int width, int height, std::string& why) {
  // Owned from the start, so each early return runs the destructor, which undoes just the parts
  // whose fields are set.
  std::unique_ptr<EglOffscreenContext> ctx(new EglOffscreenContext());
  ctx->width_ = width;
  ctx->height_ = height;

  EGLDisplay display = SurfacelessDisplay();
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    why = "no EGL display (surfaceless platform unavailable)";
    return nullptr;
  }
  // Stored only once initialisation succeeded; until then the destructor has nothing to do.
  ctx->display_ = display;
  // Must come before eglCreateContext, which makes a context for the bound API; EGL starts out
  // with OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    why = "EGL cannot bind the desktop OpenGL API";
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // The surfaceless platform may offer no configs; a context without one is fine.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) config = EGL_NO_CONFIG_KHR;
  const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                   EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    why = "EGL cannot create an OpenGL compatibility context";
    return nullptr;
  }
  ctx->context_ = context;
  // The GL calls below need a current context, and with no surface to draw on they build their own
  // target.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    why = "EGL cannot make the offscreen context current";
    return nullptr;
  }

  glGenFramebuffers(1, &ctx->framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, ctx->framebuffer_);
  glGenRenderbuffers(1, &ctx->colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, ctx->colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ctx->colorBuffer_);
  glGenRenderbuffers(1, &ctx->depthBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, ctx->depthBuffer_);
  // Depth and stencil share one packed buffer, so a single renderbuffer serves both through the
  // combined attachment point.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ctx->depthBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    why = "the offscreen framebuffer is incomplete";
    return nullptr;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // GL takes its first viewport from the surface; with none it would be empty and drawing would be
  // clipped away.
  glViewport(0, 0, width, height);
  return ctx;
}

EglOffscreenContext::~EglOffscreenContext() {
  if (!display_) return;
  if (context_) {
    // GL names belong to a context, so this one must be current or the deletes could hit another
    // context's objects. Afterwards the thread has no current context, and a caller using another
    // one must make it current again.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // The display is left initialised: other contexts of the process may still use it.
}

void EglOffscreenContext::MakeCurrent() {
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void EglOffscreenContext::ReleaseCurrent() {
  // Asks the thread for its display, so no instance is needed; it lets go of whichever context is
  // current there, not a particular one.
  EGLDisplay d = eglGetCurrentDisplay();
  if (d != EGL_NO_DISPLAY) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<uint8_t> EglOffscreenContext::ReadPixels() {
  std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * 4);
  glFinish();
  // Packs rows without gaps to match the buffer's size; a row length left over from other code
  // could make GL write past its end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; the picture's row 0 is the top. Turned over in place.
  const size_t row = static_cast<size_t>(width_) * 4;
  // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2 stays
  // put.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels.begin() + ptrdiff_t(top * row), pixels.begin() + ptrdiff_t((top + 1) * row),
                     pixels.begin() + ptrdiff_t(bottom * row));
  return pixels;
}

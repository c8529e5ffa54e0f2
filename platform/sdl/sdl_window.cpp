#include "platform/sdl/sdl_window.h"

#include "platform/sdl/x_error_trap.h"
#include "platform/sdl/x_modes.h"
#include "platform/presentation.h"

#ifdef _WIN32
#include "platform/sdl/win32_gl_functions.h"
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Restores the GL context that was current before, on leaving a scope.
struct KeepCurrent {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  ~KeepCurrent() {
    if (context) SDL_GL_MakeCurrent(window, context);
  }
};

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowRequest& request, std::string& why) {
  if (!request.withGL) {
    // X11 and Windows give a window plain pixels of its own: the window surface must be those,
    // never the texture of one of SDL's renderers (which would load a GL library). A window
    // system without that path (Wayland) has a surface only as such a texture, allowed there
    // since a window that can show nothing is no display at all. SDL reads this once, at the
    // first window surface it makes, so it is settled before.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool plainPixels = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, plainPixels ? "0" : "1");
  }
  const int flags = request.flags;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (flags & 2) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, (flags & 4) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (flags & 8) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, (flags & 16) ? 1 : 0);
  const int accum = (flags & 32) ? 1 : 0;
  for (auto a : {SDL_GL_ACCUM_RED_SIZE, SDL_GL_ACCUM_GREEN_SIZE, SDL_GL_ACCUM_BLUE_SIZE}) SDL_GL_SetAttribute(a, accum);

  auto w = std::make_unique<SdlWindow>();
  w->width_ = request.width;
  w->height_ = request.height;
  Uint32 windowFlags = (request.withGL ? SDL_WINDOW_OPENGL : 0) | SDL_WINDOW_SHOWN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (request.fullScreen) {
    windowFlags |= SDL_WINDOW_BORDERLESS;
    x = y = 0;
  } else if (SDL_Rect desktop{}; SDL_GetDisplayBounds(0, &desktop) == 0) {
    // Centred by halving each size on its own: SDL's own centring halves the difference,
    // which lands one pixel further left or up for an odd size on an even desktop.
    x = desktop.x + desktop.w / 2 - request.width / 2;
    y = desktop.y + desktop.h / 2 - request.height / 2;
  }
  w->window_ = SDL_CreateWindow(request.title.c_str(), x, y, request.width, request.height, windowFlags);
  if (!w->window_) {
    why = std::string("cannot create a window: ") + SDL_GetError();
    return nullptr;
  }
  if (!request.withGL) {
    SDL_ClearError();
    if (!SDL_GetWindowSurface(w->window_)) {
      const char* error = SDL_GetError();
      why = std::string("the window has no surface to show frames") + (*error ? std::string(": ") + error : "");
      return nullptr;
    }
    return w;
  }
  KeepCurrent keep;
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    why = std::string("cannot create an OpenGL context: ") + SDL_GetError();
    return nullptr;
  }
  return w;
}

SdlWindow::~SdlWindow() {
  if (context_) {
    if (SDL_GL_GetCurrentContext() == context_) {
      SDL_GL_MakeCurrent(window_, nullptr);
    }
    if (framebuffer_) {
      KeepCurrent keep;
      SDL_GL_MakeCurrent(window_, context_);
      glDeleteFramebuffers(1, &framebuffer_);
      glDeleteRenderbuffers(1, &colorBuffer_);
      glDeleteRenderbuffers(1, &depthBuffer_);
      SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(context_);
  }
  if (picture_) SDL_FreeSurface(picture_);
  // Destroying a full-screen window gives the desktop its mode back.
  if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::MakeCurrent() {
  if (!context_) return;
  SDL_GL_MakeCurrent(window_, context_);
  if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void SdlWindow::ReleaseCurrent() {
  if (context_ && SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
}

void SdlWindow::WindowPixels(int& w, int& h) const {
  if (context_)
    SDL_GL_GetDrawableSize(window_, &w, &h);
  else
    SDL_GetWindowSizeInPixels(window_, &w, &h);
}

void SdlWindow::PictureRect(int& x, int& y, int& w, int& h) const {
  int dw = 0, dh = 0;
  WindowPixels(dw, dh);
  // The largest picture of the same shape that fits, centred.
  if (static_cast<int64_t>(dw) * height_ <= static_cast<int64_t>(dh) * width_) {
    w = dw;
    h = static_cast<int>(static_cast<int64_t>(dw) * height_ / width_);
  } else {
    h = dh;
    w = static_cast<int>(static_cast<int64_t>(dh) * width_ / height_);
  }
  x = (dw - w) / 2;
  y = (dh - h) / 2;
}

void SdlWindow::ToPicture(int& x, int& y) const {
  if (!scaled_) return;
  int px, py, pw, ph;
  PictureRect(px, py, pw, ph);
  if (pw <= 0 || ph <= 0) return;
  x = (x - px) * width_ / pw;
  y = (y - py) * height_ / ph;
}

void SdlWindow::FromPicture(int& x, int& y) const {
  if (!scaled_ || width_ <= 0 || height_ <= 0) return;
  int px, py, pw, ph;
  PictureRect(px, py, pw, ph);
  x = px + x * pw / width_;
  y = py + y * ph / height_;
}

void SdlWindow::SetPixels(const uint8_t* rgba, int width, int height, int pitch) {
  if (context_) throw PresentError("a GL window cannot show a frame drawn in memory");
  if (width != width_ || height != height_)
    throw PresentError("a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                       " cannot be shown in a window of " + std::to_string(width_) + " x " + std::to_string(height_));
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) throw PresentError(std::string("the window has no surface to show the frame: ") + SDL_GetError());
  int x, y, w, h;
  PictureRect(x, y, w, h);
  if (x == 0 && y == 0 && w == width && h == height && screen->w == width && screen->h == height) {
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, screen->format->format, screen->pixels,
                      screen->pitch);
    return;
  }
  // Scaled: the picture in the screen's format first, then stretched with linear filtering.
  if (!picture_ || picture_->format->format != screen->format->format) {
    if (picture_) SDL_FreeSurface(picture_);
    picture_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, screen->format->format);
    if (!picture_) throw PresentError(std::string("cannot make the scaled picture: ") + SDL_GetError());
  }
  SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, picture_->format->format, picture_->pixels,
                    picture_->pitch);
  // Black bars: only around the picture, which the stretch covers entirely.
  const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
  const SDL_Rect bars[4] = {{0, 0, screen->w, y}, {0, y + h, screen->w, screen->h - y - h}, {0, y, x, h},
                            {x + w, y, screen->w - x - w, h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(screen, &bar, black);
  SDL_Rect to{x, y, w, h};
  if (SDL_SoftStretchLinear(picture_, nullptr, screen, &to) != 0) SDL_BlitScaled(picture_, nullptr, screen, &to);
}

void SdlWindow::Swap() {
  if (!context_) {
    if (SDL_UpdateWindowSurface(window_) != 0)
      throw PresentError(std::string("cannot show the window's surface: ") + SDL_GetError());
    return;
  }
  if (!framebuffer_) {
    SDL_GL_SwapWindow(window_);
    return;
  }
  // Scale the picture onto the window with black bars; the drawing state is left as found.
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDrawBuffer(GL_BACK);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // A viewport over the whole window while it is bound: some GL drivers notice a resized
  // window (after the switch to full screen) only then.
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  int x, y, w, h;
  PictureRect(x, y, w, h);
  // GL rows run bottom-up; the picture's top stays at the top.
  glBlitFramebuffer(0, 0, width_, height_, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  SDL_GL_SwapWindow(window_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

bool SdlWindow::SetSwapInterval(int interval) {
  interval_ = interval;
  if (!context_) return false;  // a window surface has no swap control
  const bool ok = SDL_GL_SetSwapInterval(interval) == 0;
  if (interval == 1 && !ok) intervalFailed_ = true;
  return ok;
}

void SdlWindow::ClientSize(int& width, int& height) {
  // Scaled or not, the picture keeps its size.
  if (scaled_) {
    width = width_;
    height = height_;
    return;
  }
  SDL_GetWindowSize(window_, &width, &height);
}

bool SdlWindow::SetDisplayMode(int width, int height, int /*depth*/, int hertz) {
  SDL_RestoreWindow(window_);
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool canSwitch = driver && std::strcmp(driver, "wayland") != 0;
  if (canSwitch && !scaled_) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, width, height, hertz, nullptr};
    SDL_DisplayMode got{};
    if (SDL_GetClosestDisplayMode(display, &want, &got) && got.w == width && got.h == height &&
        XServerOffersMode(window_, got.w, got.h, got.refresh_rate)) {
      // A mode at another rate is a refusal of the rate; the caller asks again without it.
      if (hertz != 0 && got.refresh_rate != hertz) return false;
      const unsigned long errorsBefore = SyncedXErrorCount(window_);
      const bool switched =
          SDL_SetWindowDisplayMode(window_, &got) == 0 && SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
      // SDL lists the modes once; one that has left the server since is refused by an X error.
      if (switched && SyncedXErrorCount(window_) == errorsBefore) {
        fullScreen_ = true;
        return true;
      }
      SDL_SetWindowFullscreen(window_, 0);
    }
  }
  return EnterScaledFullScreen(hertz);
}

bool SdlWindow::EnterScaledFullScreen(int hertz) {
  if (hertz != 0) {
    SDL_DisplayMode desktop{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0 || desktop.refresh_rate != hertz) return false;
  }
  if (context_ && !framebuffer_ && !MakeScaledFramebuffer()) return false;
  scaled_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    // Desktop full screen on X asks the window manager; with none running the window would
    // keep its size while SDL reports the desktop's. Cover the display ourselves first.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0) {
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
  }
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
  fullScreen_ = true;
  return true;
}

bool SdlWindow::MakeScaledFramebuffer() {
  KeepCurrent keep;
  if (SDL_GL_MakeCurrent(window_, context_) != 0) return false;
#ifdef _WIN32
  if (!GlFramebuffersAvailable()) return false;
#endif
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glGenRenderbuffers(1, &depthBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colorBuffer_);
    glDeleteRenderbuffers(1, &depthBuffer_);
    framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
    return false;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glViewport(0, 0, width_, height_);
  return true;
}

void SdlWindow::RestoreDesktopMode() {
  if (!fullScreen_) return;
  SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
}

void SdlWindow::Minimize() { SDL_MinimizeWindow(window_); }

bool SdlWindow::VerticalBlankIs60Hz() {
  // The reported rate proves nothing (a virtual X server reports one and never waits): the
  // display times presented frames instead.
  return false;
}

bool SdlWindow::VerticalBlankMayBe60Hz() {
  // A window surface has no swap control, so nothing ever waits for its blank.
  if (!context_ || intervalFailed_) return false;
  SDL_DisplayMode mode{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 && SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
  return mode.refresh_rate == 0 || (mode.refresh_rate >= 59 && mode.refresh_rate <= 61);
}

void SdlWindow::ClearBackBuffer() {
  if (!context_) {
    if (SDL_Surface* screen = SDL_GetWindowSurface(window_)) SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    return;
  }
  // Into whatever drawing goes to (the scaled picture's framebuffer, which Swap shows); the
  // drawing state is left as found.
  GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

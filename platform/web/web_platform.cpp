#include "platform/web/web_platform.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/presentation.h"
#include "platform/sdl/sdl_events.h"
#include "platform/web/page_status.h"

namespace {

// A 60 Hz schedule on the page's clock; an animation frame this much early still counts, since
// the page's frames come with a little jitter.
constexpr double kFrameMillis = 1000.0 / 60.0;
constexpr double kEarlyMillis = 4.0;

// The page's canvas through SDL's window surface. Its pixels are 32-bit BGR888, which in
// WebAssembly's little-endian memory are the bytes R, G, B and one unused: the RGBA frame's own
// order, so a frame is copied row by row (SDL sets the canvas's alpha itself when it shows it).
// The copy is ours rather than SDL_ConvertPixels, whose general converter would bring all of
// SDL's blitters into the page for one format the page never needs to convert.
class CanvasWindow : public PlatformWindow {
 public:
  CanvasWindow(SDL_Window* window, int width, int height) : window_(window), width_(width), height_(height) {}
  ~CanvasWindow() override { SDL_DestroyWindow(window_); }

  void MakeCurrent() override {}
  void Swap() override {
    if (SDL_UpdateWindowSurface(window_) != 0)
      throw PresentError(std::string("cannot show the frame on the canvas: ") + SDL_GetError());
  }
  // Nothing to set: the page shows each frame at its next animation frame.
  bool SetSwapInterval(int) override { return true; }
  void ClientSize(int& width, int& height) override {
    width = width_;
    height = height_;
  }
  // The page puts the canvas in full screen and scales it; the canvas keeps its size.
  bool SetDisplayMode(int, int, int, int) override { return true; }
  void RestoreDesktopMode() override {}
  void Minimize() override {}
  bool VerticalBlankIs60Hz() override { return true; }
  void SetPixels(const uint8_t* rgba, int width, int height, int pitch) override {
    if (width != width_ || height != height_)
      throw PresentError("a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                         " cannot be shown on a canvas of " + std::to_string(width_) + " x " + std::to_string(height_));
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) throw PresentError(std::string("the canvas has no surface to show the frame: ") + SDL_GetError());
    const Uint32 format = screen->format->format;
    if (format != SDL_PIXELFORMAT_BGR888 && format != SDL_PIXELFORMAT_ABGR8888)
      throw PresentError(std::string("the canvas's surface has pixels of a format this page cannot fill: ") +
                         SDL_GetPixelFormatName(format));
    auto* row = static_cast<uint8_t*>(screen->pixels);
    for (int y = 0; y < height; ++y, rgba += pitch, row += screen->pitch) std::memcpy(row, rgba, size_t(width) * 4);
  }
  void ClearBackBuffer() override {
    if (SDL_Surface* screen = SDL_GetWindowSurface(window_)) SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
  }

 private:
  SDL_Window* window_;
  int width_, height_;
};

}  // namespace

WebPlatform::WebPlatform(int32_t bootMillis) : bootMillis_(bootMillis) {}

WebPlatform::~WebPlatform() { StopFrames(); }

int32_t WebPlatform::Millis() {
  int64_t elapsed = virtualElapsed_;
  if (realClock_) elapsed += static_cast<int64_t>(emscripten_get_now() - realStart_);
  // The counter wraps like a 32-bit register.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(bootMillis_) + elapsed));
}

void WebPlatform::Sleep(int32_t) {}

std::unique_ptr<PlatformWindow> WebPlatform::CreateWindow(const WindowRequest& request, std::string& why) {
  if (request.withGL) {
    why = "a browser page has no OpenGL 1.1: only frames drawn in memory can be shown";
    return nullptr;
  }
  if (!videoStarted_) {
    // The canvas must show SDL's own pixels, never a WebGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = std::string("cannot use the page's canvas: ") + SDL_GetError();
      return nullptr;
    }
    videoStarted_ = true;
  }
  const int width = request.width > 0 ? request.width : 800;
  const int height = request.height > 0 ? request.height : 600;
  SDL_Window* window = SDL_CreateWindow(request.title.c_str(), 0, 0, width, height, 0);
  if (!window) {
    why = std::string("cannot use the page's canvas: ") + SDL_GetError();
    return nullptr;
  }
  if (!SDL_GetWindowSurface(window)) {
    why = std::string("the canvas has no surface to show frames: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::make_unique<CanvasWindow>(window, width, height);
}

void WebPlatform::PollEvents(const std::function<void(const PlatformEvent&)>& emit) {
  if (!videoStarted_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) TranslateSdlEvent(e, emit);
}

void WebPlatform::WaitEvents(const std::function<void(const PlatformEvent&)>& emit) { PollEvents(emit); }

void WebPlatform::MoveMouse(int, int) {}

void WebPlatform::SetCursorVisible(bool visible) {
  if (videoStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WebPlatform::FramePresented() {
  if (holding_ || realClock_) return;
  // 16, 17, 17: fifty milliseconds for every three frames.
  virtualElapsed_ += (presented_ % 3 == 0) ? 16 : 17;
  ++presented_;
}

void WebPlatform::ExitProcess(int code) {
  StopFrames();
  ReportPageState(PageState::Ended);
  throw ProgramExit{code};
}

void WebPlatform::StartRealClock() {
  if (realClock_) return;
  realStart_ = emscripten_get_now();
  nextDue_ = realStart_;
  realClock_ = true;
}

void WebPlatform::RunFrames(std::function<void()> frame) {
  StopFrames();
  frame_ = std::move(frame);
  running_ = true;
  emscripten_set_main_loop_arg(&WebPlatform::AnimationFrame, this, 0, 0);
}

void WebPlatform::StopFrames() {
  if (!running_) return;
  running_ = false;
  emscripten_cancel_main_loop();
}

void WebPlatform::AnimationFrame(void* self) {
  auto& p = *static_cast<WebPlatform*>(self);
  if (!p.running_) return;
  if (p.realClock_) {
    const double now = emscripten_get_now();
    if (now < p.nextDue_ - kEarlyMillis) return;
    // A late frame (or a page shown again) starts the schedule from now.
    p.nextDue_ = std::max(p.nextDue_, now - kFrameMillis) + kFrameMillis;
  }
  p.frame_();
}

std::unique_ptr<Platform> MakeWebPlatform() {
  // intro-capture's first frame reads 3 600 000 ms; start-up's two cleared frames come before it.
  constexpr int32_t kFirstFrameMillis = 3'600'000;
  constexpr int32_t kStartupMillis = 33;
  return std::make_unique<WebPlatform>(kFirstFrameMillis - kStartupMillis);
}

// SDL's mouse driver for the page registers a cursor maker that converts its picture with
// SDL_ConvertSurfaceFormat, and that one reference links SDL's whole family of blitters and pixel
// converters: 210 kB of the page's code. The page makes no cursor (it only hides the pointer), so
// the link sends that call here (--wrap, platform/CMakeLists.txt), and a cursor made from a
// picture fails as any SDL call does, with a null and SDL_GetError.
extern "C" SDL_Surface* __wrap_SDL_ConvertSurfaceFormat(SDL_Surface*, Uint32, Uint32) {
  SDL_SetError("this page converts no surfaces");
  return nullptr;
}

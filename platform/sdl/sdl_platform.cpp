#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/software_gl.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/video_choice.h"
#include "platform/sdl/wayland_seat.h"
#include "platform/sdl/x_display_loss.h"
#include "platform/sdl/x_error_trap.h"
#include "platform/sdl/x_focus.h"
#ifdef _WIN32
#include "platform/sdl/win32_desktop.h"
#include "platform/sdl/win32_session.h"
#endif

namespace {

// The live windows, so the pointer can be moved onto the newest and window coordinates
// turned into picture coordinates.
struct WindowList {
  std::vector<SdlWindow*> windows;
  // Windows whose focus SDL has not reported yet, and whether the server has shown them focused.
  struct Unheard {
    SDL_Window* handle;
    bool focusSeen;
  };
  std::vector<Unheard> unheard;

  void Heard(SDL_Window* handle) {
    std::erase_if(unheard, [handle](const Unheard& u) { return u.handle == handle; });
  }
};

// A window that unlists itself when it goes.
class ListedWindow : public PlatformWindow {
 public:
  ListedWindow(std::unique_ptr<SdlWindow> window, std::shared_ptr<WindowList> list)
      : window_(std::move(window)), list_(std::move(list)) {
    list_->windows.push_back(window_.get());
    // Without a window manager SDL gives a new window the focus itself, before any poll.
    list_->unheard.push_back({window_->Handle(), XFocusOf(window_->Handle()) == XFocus::Ours});
  }
  ~ListedWindow() override {
    std::erase(list_->windows, window_.get());
    list_->Heard(window_->Handle());
  }
  void MakeCurrent() override { window_->MakeCurrent(); }
  void ReleaseCurrent() override { window_->ReleaseCurrent(); }
  void Swap() override { window_->Swap(); }
  bool SetSwapInterval(int interval) override { return window_->SetSwapInterval(interval); }
  void ClientSize(int& width, int& height) override { window_->ClientSize(width, height); }
  bool SetDisplayMode(int width, int height, int depth, int hertz) override {
    return window_->SetDisplayMode(width, height, depth, hertz);
  }
  void RestoreDesktopMode() override { window_->RestoreDesktopMode(); }
  void Minimize() override { window_->Minimize(); }
  bool VerticalBlankIs60Hz() override { return window_->VerticalBlankIs60Hz(); }
  void SetPixels(const uint8_t* rgba, int width, int height, int pitch) override {
    window_->SetPixels(rgba, width, height, pitch);
  }
  bool VerticalBlankMayBe60Hz() override { return window_->VerticalBlankMayBe60Hz(); }
  void ClearBackBuffer() override { window_->ClearBackBuffer(); }

 private:
  std::unique_ptr<SdlWindow> window_;
  std::shared_ptr<WindowList> list_;
};

class SdlPlatform : public Platform {
 public:
#ifdef _WIN32
  // The frame schedule sleeps in milliseconds; an exit action gives the old resolution back.
  SdlPlatform() { RaiseTimerResolution(); }
#endif
  // Video stays up: windows may still be open and are destroyed after the platform at process
  // end, which gives the desktop its mode back. ExitProcess shuts SDL down.
  ~SdlPlatform() override = default;
  std::string Name() const override { return "sdl"; }

  int32_t Millis() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t ms = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
  }

  void Sleep(int32_t ms) override {
    if (ms <= 0) return;
    timespec ts{ms / 1000, (ms % 1000) * 1'000'000L};
    // Interrupted by a signal: sleep the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }

  std::unique_ptr<PlatformWindow> CreateWindow(const WindowRequest& request, std::string& why) override {
    if (!StartVideo(why)) return nullptr;
    auto window = SdlWindow::Create(request, why);
#ifdef _WIN32
    if (!window) {
      if (const std::string reason = NoDesktopReason(); !reason.empty()) why = reason + "; " + why;
    }
#endif
    if (!window) return nullptr;
#ifdef _WIN32
    EndWithTheSession(window->Handle());
#endif
    return std::make_unique<ListedWindow>(std::move(window), windows_);
  }

  bool OnlySoftwareGL() override {
    std::string why;
    if (!StartVideo(why)) return false;  // opening the display will fail and say why
    if (onlySoftwareGL_ < 0) onlySoftwareGL_ = OnlySoftwareGLFor(SDL_GetCurrentVideoDriver()) ? 1 : 0;
    return onlySoftwareGL_ == 1;
  }

  void PollEvents(const std::function<void(const PlatformEvent&)>& emit) override {
    if (!videoStarted_) return;
    if (const int signal = PendingStopSignal()) EndBySignal(signal);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, emit);
    ReportUnheardFocusLoss(emit);
  }

  void WaitEvents(const std::function<void(const PlatformEvent&)>& emit) override {
    if (!videoStarted_) return;
    SDL_WaitEventTimeout(nullptr, 100);
    PollEvents(emit);
  }

  void MoveMouse(int x, int y) override {
    if (windows_->windows.empty()) return;
    SdlWindow* w = windows_->windows.back();
    w->FromPicture(x, y);
    SDL_WarpMouseInWindow(w->Handle(), x, y);
  }

  void SetCursorVisible(bool visible) override {
    if (videoStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  [[noreturn]] void ExitProcess(int code) override {
    std::fflush(nullptr);
    // The exit actions have closed the display and the audio; nothing is left to tear down,
    // and static destructors running beside SDL's threads could only fail.
    SDL_Quit();
    std::_Exit(code);
  }

 private:
  bool StartVideo(std::string& why) {
    if (videoStarted_) return true;
#ifdef _WIN32
    // One window system, whatever the environment names.
    const VideoChoice choice{"", "windows", "the Windows desktop"};
#else
    const DisplaySettings settings = DisplaySettings::FromEnvironment();
    const VideoChoice choice = ChooseVideo(settings);
#endif
    if (!choice.refusal.empty()) {
      why = choice.refusal;
      return false;
    }
#ifndef _WIN32
    // A compositor with no seat would crash SDL's Wayland driver as it starts; nothing could
    // end the intro there anyway.
    const std::string& wayland = choice.driver.empty() ? settings.chosen : choice.driver;
    if (wayland.starts_with("wayland") && AskWaylandForSeat() == WaylandSeat::Missing) {
      const std::string socket = settings.wayland.empty() ? "wayland-0" : settings.wayland;
      why = "no display: the Wayland compositor at " + socket + " offers no seat (no keyboard, no pointer)";
      return false;
    }
#endif
    if (!choice.driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.driver.c_str());
    // Full-screen windows give their mode back on focus loss by our own handling.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The close button is the program's to answer; SDL must not turn it into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window is full screen and borderless: on Wayland it needs no decorations drawn by a
    // library of SDL's choosing, which would also write lines of its own on stderr.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    CatchStopSignals();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = "no display: cannot open " + choice.named + " (" + SDL_GetError() + ")";
      return false;
    }
    // Drivers that show nothing: the intro would play unseen for ever.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      why = "no display: cannot open " + choice.named + " (only a video driver that shows nothing)";
      return false;
    }
    if (std::strcmp(driver, "x11") == 0) {
      TrapXErrors();
      CatchXDisplayLoss();
    }
    videoStarted_ = true;
    return true;
  }

  // SDL may never report a window's first loss of focus (see x_focus.h). Until it has reported
  // the focus once, the server is asked at every poll: a window it has shown focused that no
  // longer is has lost the focus.
  void ReportUnheardFocusLoss(const std::function<void(const PlatformEvent&)>& emit) {
    auto& unheard = windows_->unheard;
    for (auto u = unheard.begin(); u != unheard.end();) {
      const XFocus focus = XFocusOf(u->handle);
      if (focus == XFocus::Unknown) {
        u = unheard.erase(u);  // nothing to watch: SDL's reports are all there is
      } else if (focus == XFocus::Ours) {
        u->focusSeen = true;
        ++u;
      } else if (u->focusSeen) {
        u = unheard.erase(u);
        emit(PlatformEvent{PlatformEvent::Kind::FocusLost});
      } else {
        ++u;  // not focused yet: a window manager may still give it the focus
      }
    }
  }

  void Translate(const SDL_Event& e, const std::function<void(const PlatformEvent&)>& emit) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
      windows_->Heard(SDL_GetWindowFromID(e.window.windowID));
    TranslateSdlEvent(e, emit, [this](Uint32 windowId, int& x, int& y) { ToPicture(windowId, x, y); });
  }

  void ToPicture(Uint32 windowId, int& x, int& y) {
    SDL_Window* handle = SDL_GetWindowFromID(windowId);
    for (SdlWindow* w : windows_->windows)
      if (w->Handle() == handle) w->ToPicture(x, y);
  }

  bool videoStarted_ = false;
  int onlySoftwareGL_ = -1;  // unknown until asked
  std::shared_ptr<WindowList> windows_ = std::make_shared<WindowList>();
};

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform() { return std::make_unique<SdlPlatform>(); }

#pragma once
// One SDL window with its OpenGL compatibility context, or without GL, showing pictures handed
// over as pixels through SDL's window surface (no GL library is loaded for it). Full screen
// switches the display mode where the window system can; elsewhere (Wayland, or no such mode)
// the window covers the desktop and the picture, drawn at the requested size, is scaled to fit
// with black bars on every swap.
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/platform.h"

class SdlWindow : public PlatformWindow {
 public:
  static std::unique_ptr<SdlWindow> Create(const WindowRequest& request, std::string& why);
  SdlWindow() = default;  // use Create
  ~SdlWindow() override;

  void MakeCurrent() override;
  void ReleaseCurrent() override;
  void Swap() override;
  bool SetSwapInterval(int interval) override;
  void ClientSize(int& width, int& height) override;
  bool SetDisplayMode(int width, int height, int depth, int hertz) override;
  void RestoreDesktopMode() override;
  void Minimize() override;
  bool VerticalBlankIs60Hz() override;
  void SetPixels(const uint8_t* rgba, int width, int height, int pitch) override;
  bool VerticalBlankMayBe60Hz() override;
  void ClearBackBuffer() override;

  SDL_Window* Handle() const { return window_; }
  // Window pixels onto picture pixels (they differ while the picture is scaled).
  void ToPicture(int& x, int& y) const;
  void FromPicture(int& x, int& y) const;

 private:
  bool EnterScaledFullScreen(int hertz);
  bool MakeScaledFramebuffer();
  void PictureRect(int& x, int& y, int& w, int& h) const;
  void WindowPixels(int& w, int& h) const;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  int width_ = 0, height_ = 0;  // the picture's size
  bool fullScreen_ = false;
  bool scaled_ = false;  // the picture is scaled onto a desktop-sized window
  int interval_ = -1;
  bool intervalFailed_ = false;
  // The scaled picture: a framebuffer that drawing goes to.
  unsigned framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
  // Without GL: the picture in the window surface's format, kept for scaling.
  SDL_Surface* picture_ = nullptr;
};

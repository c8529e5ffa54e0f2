// A stand-in for the intro on the web page: plain SDL2, an 800 x 600 window surface filled each frame
// with a pattern of the frame number (ProbePixel), a quiet 440 Hz tone, Escape to end. It exports the
// calls the page makes and reports its status the way the intro does, so that the page, the libraries
// and the browser test driver can be proved on their own.
#include <SDL.h>
#include <emscripten.h>
#include <png.h>
#include <vorbis/codec.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "web/page_status.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kToneHz = 440.0;

// The color of pixel (x, y) in frame `frame` (the first frame is 1). tests/web checks it exactly.
struct Rgb {
  uint8_t r, g, b;
};
Rgb ProbePixel(int x, int y, int frame) {
  return {static_cast<uint8_t>(x + frame), static_cast<uint8_t>(y + 2 * frame), static_cast<uint8_t>(x ^ y)};
}

class Probe {
 public:
  // Null, with the reason in `error`, when SDL cannot give a window.
  static std::unique_ptr<Probe> Open(int captureFrames, std::string* error) {
    std::unique_ptr<Probe> probe(new Probe(captureFrames));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return *error = SDL_GetError(), nullptr;
    probe->window_ = SDL_CreateWindow("probe", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    SDL_Surface* surface = probe->window_ ? SDL_GetWindowSurface(probe->window_) : nullptr;
    if (surface == nullptr) return *error = SDL_GetError(), nullptr;
    if (surface->format->BytesPerPixel != 4) return *error = "the window surface is not 32-bit", nullptr;
    // A capture is for pictures: no sound, so nothing waits on the browser's autoplay rules.
    if (captureFrames == 0) probe->OpenTone();
    return probe;
  }
  ~Probe() {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // One frame: events, picture, status. False once the probe is done (Escape, or the capture drawn).
  bool Frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return false;
    }
    Draw(++frame_);
    if (capture_ != 0 && frame_ >= capture_) {
      ReportPageStatus(PageState::Captured, frame_, false);
      return false;
    }
    ReportPageStatus(PageState::Playing, frame_, SoundPlaying());
    return true;
  }

  int frame() const { return frame_; }
  bool capturing() const { return capture_ != 0; }
  bool SoundPlaying() const { return audio_ != 0 && PageAudioRunning(); }

 private:
  void Draw(int frame) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const SDL_PixelFormat& f = *surface->format;
    SDL_LockSurface(surface);
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < kWidth; ++x) {
        const Rgb c = ProbePixel(x, y, frame);
        row[x] = (uint32_t{c.r} << f.Rshift) | (uint32_t{c.g} << f.Gshift) | (uint32_t{c.b} << f.Bshift) | f.Amask;
      }
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  explicit Probe(int captureFrames) : capture_(captureFrames) {}

  void OpenTone() {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int bytes) { static_cast<Probe*>(self)->Tone(stream, bytes); };
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have_, 0);
    if (audio_ == 0) {
      SDL_Log("no audio: %s", SDL_GetError());
      return;
    }
    SDL_PauseAudioDevice(audio_, 0);
  }

  void Tone(Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<float*>(stream);
    const int frames = bytes / static_cast<int>(sizeof(float) * have_.channels);
    const double step = 2.0 * M_PI * kToneHz / have_.freq;
    for (int i = 0; i < frames; ++i) {
      const float v = static_cast<float>(0.1 * std::sin(phase_));
      phase_ = std::fmod(phase_ + step, 2.0 * M_PI);
      for (int c = 0; c < have_.channels; ++c) *out++ = v;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  SDL_AudioSpec have_{};
  double phase_ = 0.0;
  int capture_ = 0;
  int frame_ = 0;
};

std::unique_ptr<Probe> probe;

void Stop() {
  emscripten_cancel_main_loop();
  probe.reset();
}

void End() {
  const int frame = probe ? probe->frame() : 0;
  Stop();
  ReportPageStatus(PageState::Ended, frame, false);
}

void Fail(const char* why) {
  Stop();
  ReportPageStatus(PageState::Error, 0, false, why);
}

void MainLoopFrame() {
  if (probe->Frame()) return;
  if (probe->capturing()) {
    emscripten_cancel_main_loop();  // the captured frame stays on the canvas
  } else {
    End();
  }
}

}  // namespace

extern "C" {

// Starts the probe: capture == 0 plays until Escape; capture == N draws N frames, holds the last one
// and reports "captured".
EMSCRIPTEN_KEEPALIVE void intro_start(int capture) {
  if (probe) return;
  std::string error;
  probe = Probe::Open(capture, &error);
  if (!probe) {
    Fail(error.c_str());
    return;
  }
  emscripten_set_main_loop(MainLoopFrame, 0, 0);
}

// Ends as the Escape key does.
EMSCRIPTEN_KEEPALIVE void intro_escape() {
  if (probe) End();
}

// Stops without a report (the page is going away).
EMSCRIPTEN_KEEPALIVE void intro_stop() { Stop(); }

}  // extern "C"

// Names every library the intro links, so that the page's console shows what was built.
int main() {
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  std::printf("probe: SDL %d.%d.%d, zlib %s, libpng %s, %s\n", sdl.major, sdl.minor, sdl.patch, zlibVersion(),
              png_get_libpng_ver(nullptr), vorbis_version_string());
  return 0;
}

/*
 * Supplies a clock, sleep and process exit; creating a window reports failure with a reason, and
 * the event, mouse and cursor calls do nothing.
 */
#include "gfx/sdl/sdl_platform.h"

#include <cstdlib>
#include <ctime>

namespace {
// First cut: the clock and sleep only; windows follow.
class SdlPlatform : public TPlatform {
 public:
  std::string Name() const override { return "sdl"; }
  int32_t Millis() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened to 64 bits before multiplying, then cut to the low 32: 2147483648 ms reads as
    // -2147483648, the wrap MillisSince allows for.
    const int64_t ms = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
  }
  void Sleep(int32_t ms) override {
    if (ms <= 0) return;
    // tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500,000,000 ns.
    timespec ts{ms / 1000, (ms % 1000) * 1'000'000L};
    nanosleep(&ts, nullptr);
  }
  std::unique_ptr<TPlatformWindow> CreateWindow(const WindowRequest&, std::string& why) override {
    why = "no window system yet";
    return nullptr;
  }
  void PollEvents(const std::function<void(const PlatformEvent&)>&) override {}
  void WaitEvents(const std::function<void(const PlatformEvent&)>&) override {}
  void MoveMouse(int, int) override {}
  void SetCursorVisible(bool) override {}
  [[noreturn]] void ExitProcess(int code) override { std::exit(code); }
};
}  // namespace

std::unique_ptr<TPlatform> MakeSdlPlatform() { return std::make_unique<SdlPlatform>(); }

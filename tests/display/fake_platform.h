#pragma once
// A platform whose clock moves only when the test says so or when the program sleeps, and
// whose windows only record what was asked of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window_graphics.h"
#include "platform/platform.h"
#include "platform/presentation.h"

// How the fake display presents a frame with swap interval 1: at the first free vertical blank
// of a screen at `refreshHz` (0: no blank, every swap returns at once). A swap returns once fewer
// than `queueAhead` + 1 of its frames wait for the screen (so the first `queueAhead` swaps return
// at once), and the first swap after a mode switch takes `slowFirstSwapMs` more.
struct SwapModel {
  double refreshHz = 60;
  int queueAhead = 0;
  int slowFirstSwapMs = 0;
};

struct FakeLog {
  int32_t now = 5000;
  int32_t micros = 0;  // below the millisecond, moved only by swaps
  std::vector<int32_t> sleeps;
  std::vector<int> swapIntervalsSet;
  int swaps = 0, framesPresented = 0, makeCurrents = 0, releases = 0;
  std::vector<int> modeRates;  // the rate of every mode request
  bool modeInForce = false;
  int restores = 0, minimizes = 0;
  bool cursorVisible = true;
  int mouseMoves = 0;
  int windowsLive = 0;
  bool refuseWindows = false, refuseRate = false, refuseAll = false;
  // Known to be a 60 Hz blank (nothing is timed), or else whether it may be one.
  bool blankKnown60 = true, blankMayBe60 = true;
  SwapModel swapModel;
  int swapInterval = -1;
  bool slowSwapPending = false;
  std::vector<double> shownAt;  // microseconds on the fake clock at which each frame was shown
  int blackFrames = 0;
  int pixelFrames = 0;        // frames handed over as pixels
  std::string surfaceFailure;  // when set, every frame handed over as pixels fails with it

  double Micros() const { return double(now) * 1000 + micros; }
  void AdvanceTo(double t) {
    const double ahead = t - Micros();
    if (ahead <= 0) return;
    const auto whole = static_cast<int64_t>(ahead) + micros;
    now = static_cast<int32_t>(static_cast<uint32_t>(now) + static_cast<uint32_t>(whole / 1000));
    micros = static_cast<int32_t>(whole % 1000);
  }
  void Swap() {
    ++swaps;
    if (slowSwapPending) {
      slowSwapPending = false;
      AdvanceTo(Micros() + swapModel.slowFirstSwapMs * 1000.0);
    }
    if (swapInterval != 1 || swapModel.refreshHz <= 0) return;
    const double period = 1e6 / swapModel.refreshHz;
    // The next blank after now, and after the frame shown last.
    double blank = (std::floor(Micros() / period) + 1) * period;
    if (!shownAt.empty()) blank = std::max(blank, shownAt.back() + period);
    shownAt.push_back(blank);
    const size_t n = shownAt.size();
    const size_t depth = static_cast<size_t>(swapModel.queueAhead) + 1;
    if (n >= depth) AdvanceTo(shownAt[n - depth]);
  }
};

class FakeWindow : public PlatformWindow {
 public:
  FakeWindow(FakeLog& log, int w, int h) : log_(log), w_(w), h_(h) { ++log_.windowsLive; }
  ~FakeWindow() override { --log_.windowsLive; }
  void MakeCurrent() override { ++log_.makeCurrents; }
  void ReleaseCurrent() override { ++log_.releases; }
  void Swap() override { log_.Swap(); }
  bool SetSwapInterval(int interval) override {
    log_.swapIntervalsSet.push_back(interval);
    log_.swapInterval = interval;
    return true;
  }
  void ClientSize(int& w, int& h) override { w = w_, h = h_; }
  bool SetDisplayMode(int, int, int, int hertz) override {
    log_.modeRates.push_back(hertz);
    if (log_.refuseAll || (hertz && log_.refuseRate)) return false;
    log_.modeInForce = true;
    log_.slowSwapPending = true;
    return true;
  }
  void RestoreDesktopMode() override {
    ++log_.restores;
    log_.modeInForce = false;
  }
  void Minimize() override { ++log_.minimizes; }
  bool VerticalBlankIs60Hz() override { return log_.blankKnown60; }
  bool VerticalBlankMayBe60Hz() override { return log_.blankMayBe60; }
  void ClearBackBuffer() override { ++log_.blackFrames; }
  void SetPixels(const uint8_t*, int, int, int) override {
    if (!log_.surfaceFailure.empty()) throw PresentError(log_.surfaceFailure);
    ++log_.pixelFrames;
  }

 private:
  FakeLog& log_;
  int w_, h_;
};

class FakePlatform : public Platform {
 public:
  explicit FakePlatform(FakeLog& log) : log_(log) {}
  std::string Name() const override { return "fake"; }
  int32_t Millis() override { return log_.now; }
  void Sleep(int32_t ms) override {
    log_.sleeps.push_back(ms);
    log_.now = static_cast<int32_t>(static_cast<uint32_t>(log_.now) + static_cast<uint32_t>(ms));
  }
  std::unique_ptr<PlatformWindow> CreateWindow(const WindowRequest& r, std::string& why) override {
    if (log_.refuseWindows) {
      why = "fake: no windows";
      return nullptr;
    }
    return std::make_unique<FakeWindow>(log_, r.width, r.height);
  }
  void PollEvents(const std::function<void(const PlatformEvent&)>& emit) override {
    auto events = std::move(pending);
    pending.clear();
    for (const auto& e : events) emit(e);
  }
  void WaitEvents(const std::function<void(const PlatformEvent&)>& emit) override { PollEvents(emit); }
  // Like a window system that reports no movement for it (the pointer was there already).
  void MoveMouse(int, int) override { ++log_.mouseMoves; }
  void SetCursorVisible(bool visible) override { log_.cursorVisible = visible; }
  void FramePresented() override { ++log_.framesPresented; }
  [[noreturn]] void ExitProcess(int code) override { throw ProgramExit{code}; }

  std::vector<PlatformEvent> pending;

 private:
  FakeLog& log_;
};

// Each test on a fresh fake platform with the GL graphics driver selected; the display is closed
// and the platform removed afterwards.
class FakeDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = FakeLog{};
    auto p = std::make_unique<FakePlatform>(log);
    platform = p.get();
    SetPlatform(std::move(p));
    SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  }
  void TearDown() override {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
  }
  static inline FakeLog log;
  FakePlatform* platform = nullptr;
};

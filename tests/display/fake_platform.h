#pragma once
// A platform whose clock moves only when the test says so or when the program sleeps, and
// whose windows only record what was asked of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/gl_graphics.h"
#include "gfx/platform/platform.h"

struct FakeLog {
  int32_t now = 5000;
  std::vector<int32_t> sleeps;
  std::vector<int> swapIntervalsSet;
  int swaps = 0, framesPresented = 0, makeCurrents = 0, releases = 0;
  std::vector<int> modeRates;  // the rate of every mode request
  bool modeInForce = false;
  int restores = 0, minimizes = 0;
  int windowsLive = 0;
  bool refuseWindows = false, refuseRate = false, refuseAll = false, vblank60 = true;
};

class FakeWindow : public TPlatformWindow {
 public:
  FakeWindow(FakeLog& log, int w, int h) : log_(log), w_(w), h_(h) { ++log_.windowsLive; }
  ~FakeWindow() override { --log_.windowsLive; }
  void MakeCurrent() override { ++log_.makeCurrents; }
  void ReleaseCurrent() override { ++log_.releases; }
  void Swap() override { ++log_.swaps; }
  bool SetSwapInterval(int interval) override {
    log_.swapIntervalsSet.push_back(interval);
    return true;
  }
  void ClientSize(int& w, int& h) override { w = w_, h = h_; }
  bool SetDisplayMode(int, int, int, int hertz) override {
    log_.modeRates.push_back(hertz);
    if (log_.refuseAll || (hertz && log_.refuseRate)) return false;
    log_.modeInForce = true;
    return true;
  }
  void RestoreDesktopMode() override {
    ++log_.restores;
    log_.modeInForce = false;
  }
  void Minimize() override { ++log_.minimizes; }
  bool VerticalBlankIs60Hz() override { return log_.vblank60; }

 private:
  FakeLog& log_;
  int w_, h_;
};

class FakePlatform : public TPlatform {
 public:
  explicit FakePlatform(FakeLog& log) : log_(log) {}
  std::string Name() const override { return "fake"; }
  int32_t Millis() override { return log_.now; }
  void Sleep(int32_t ms) override {
    log_.sleeps.push_back(ms);
    log_.now = static_cast<int32_t>(static_cast<uint32_t>(log_.now) + static_cast<uint32_t>(ms));
  }
  std::unique_ptr<TPlatformWindow> CreateWindow(const WindowRequest& r, std::string& why) override {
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
  void MoveMouse(int, int) override {}
  void SetCursorVisible(bool) override {}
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
    SelectGraphicsDriver(GLGraphicsDriver(), DisplayDoubleBuffered);
  }
  void TearDown() override {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
  }
  static inline FakeLog log;
  FakePlatform* platform = nullptr;
};

#pragma once
// A display on the offscreen platform with a drawing driver, and reading its pixels back
// (as the shared Picture of runner/picture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d.h"
#include "gfx/pixmap.h"
#include "gfx/render2d_driver.h"
#include "gfx/render2d_module.h"
#include "harness/harness.h"

// One display on the offscreen platform for each drawing driver that makes pixels: the tests
// of a suite run once with OpenGL and once with the CPU driver, and read back the same way.
class OffscreenDrawing : public ::testing::TestWithParam<Render2DChoice> {
 protected:
  static constexpr int kWidth = 800, kHeight = 600;

  void SetUp() override {
    auto p = std::make_unique<OffscreenPlatform>();
    platform = p.get();
    SetPlatform(std::move(p));
    UseNullRender2DDriver(false);
    ChooseRender2DDriver(GetParam());
    StartRender2DModule();
    ASSERT_TRUE(OpenDisplay(kWidth, kHeight, 0, 0, 0)) << LastDisplayError();
  }
  void TearDown() override {
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
    ChooseRender2DDriver(Render2DChoice::Automatic);
  }
  bool IsGL() const { return GetParam() == Render2DChoice::OpenGL; }
  Render2DDriver& Driver() { return *ChosenRender2DDriver(); }
  // The framebuffer as drawn so far.
  Picture Read() {
    const auto pixmap = Driver().GrabPixmap(0, 0, kWidth, kHeight);
    Picture pic{kWidth, kHeight, {}};
    if (!pixmap) return pic;
    pic.rgba.resize(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(pixmap->PixelPtr(0, y), kWidth * 4, pic.rgba.data() + size_t(y) * kWidth * 4);
    return pic;
  }

  OffscreenPlatform* platform = nullptr;
};

inline std::string DriverName(const ::testing::TestParamInfo<Render2DChoice>& info) {
  return info.param == Render2DChoice::OpenGL ? "OpenGL" : "Cpu";
}

// Runs every TEST_P of `suite` with both drivers.
#define INSTANTIATE_FOR_BOTH_DRIVERS(suite)                                                           \
  INSTANTIATE_TEST_SUITE_P(Drivers, suite, ::testing::Values(Render2DChoice::OpenGL, Render2DChoice::Cpu), \
                           DriverName)

#pragma once
// A display on the offscreen platform with a drawing driver, and reading its pixels back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d.h"
#include "gfx/pixmap.h"
#include "gfx/render2d_driver.h"
#include "gfx/render2d_module.h"

using Rgba = std::array<uint8_t, 4>;

struct Box {
  int x0, y0, x1, y1;  // x1, y1 exclusive
  bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;

  Rgba At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // The smallest box holding every pixel that matches; empty (all zero) when none does.
  Box Extent(const std::function<bool(const Rgba&)>& match) const {
    Box b{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (match(At(x, y))) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
    return b.x1 == 0 ? Box{0, 0, 0, 0} : b;
  }
  int Count(const std::function<bool(int, int, const Rgba&)>& match) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += match(x, y, At(x, y)) ? 1 : 0;
    return n;
  }
};

inline bool IsBlack(const Rgba& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
inline bool IsWhite(const Rgba& p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1 << ")";
}
inline bool operator==(const Box& a, const Box& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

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
    Picture pic{{}, kWidth, kHeight};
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

// Primitives that are off the frame, of no or negative size, at NaN or infinite or huge
// coordinates, and textures of 1 x 1 or of the largest size: each drawn on a frame filled with
// one color, and the pixels that changed checked against the case's expectation. Run with both
// drivers (the NaN cases with the CPU driver only: what GL makes of NaN is not defined) and,
// in the sanitized build, under AddressSanitizer, which catches any write outside the frame.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "gfx/render2d_graphics.h"
#include "render2d/offscreen_drawing.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

std::shared_ptr<TImage> SolidImage(int w, int h, uint32_t argb, int32_t flags) {
  auto p = TPixmap::Create(w, h, Rgba8888, 4);
  p->ClearPixels(argb);
  return LoadImageFile(p, flags);
}

struct Case {
  std::string name;
  std::function<void()> draw;
  Box changes;  // every changed pixel lies inside; empty: nothing may change
  int atLeast = 0;  // changed pixels at least this many
  bool cpuOnly = false;
};

std::vector<Case> Cases() {
  const Box none{0, 0, 0, 0}, all{0, 0, 800, 600};
  return {
      {"rect left of the frame", [] { FillRect(-500, 100, 400, 50); }, none},
      {"rect below the frame", [] { FillRect(100, 700, 50, 50); }, none},
      {"rect of zero width", [] { FillRect(100, 100, 0, 50); }, none},
      {"rect of negative size covers the box it spans", [] { FillRect(110, 120, -10, -20); }, {100, 100, 110, 120}, 200},
      {"rect far beyond every edge covers the frame", [] { FillRect(-1e9f, -1e9f, 2e9f, 2e9f); }, all, 480000},
      {"oval of zero size", [] { FillOval(300, 300, 0, 0); }, none},
      {"oval of astronomical size", [] { FillOval(-1e30f, -1e30f, 2e30f, 2e30f); }, all},
      {"oval at infinity", [] { FillOval(kInf, 10, 20, 20); }, none, 0, true},
      {"oval with a NaN radius", [] { FillOval(10, 10, kNaN, 20); }, none, 0, true},
      {"rect at NaN", [] { FillRect(kNaN, 10, 20, 20); }, none, 0, true},
      {"line at NaN", [] { DrawLineSegment(10, 10, kNaN, 20); }, none, 0, true},
      {"line to infinity", [] { DrawLineSegment(10, 10, kInf, 10); }, none, 0, true},
      {"line far beyond both ends crosses the frame", [] { DrawLineSegment(-1e9f, 300, 1e9f, 300); }, {0, 300, 800, 301}, 800},
      {"line of no length", [] { DrawLineSegment(50, 50, 50, 50, 0); }, none},
      {"point off the frame", [] { PlotPoint(-1, 5); PlotPoint(800, 5); PlotPoint(5, 600); PlotPoint(1e9f, 1e9f); }, none},
      {"point at NaN", [] { PlotPoint(kNaN, 5); }, none, 0, true},
      {"polygon of three points on a line", [] { const DevicePoint p[] = {{0, 0}, {100, 100}, {200, 200}}; CurrentRender2DDriver()->DrawPolygon(p); }, none},
      {"polygon with a NaN vertex", [] { const DevicePoint p[] = {{0, 0}, {kNaN, 100}, {200, 0}}; CurrentRender2DDriver()->DrawPolygon(p); }, none, 0, true},
      {"1 x 1 texture stretched to 100 x 100", [] {
         SetDrawScale(100, 100);
         DrawImageFrame(SolidImage(1, 1, 0xFF00FF00, ImageFiltered), 200, 200, 0);
       }, {200, 200, 300, 300}, 10000},
      {"texture of the largest side", [] { DrawImageFrame(SolidImage(16384, 2, 0xFFFF0000, ImageFiltered), 0, 10, 0); }, {0, 10, 800, 12}, 1600},
      {"picture beyond the largest side is scaled to fit", [] { DrawImageFrame(SolidImage(20000, 1, 0xFFFF0000, 0), 0, 10, 0); }, {0, 10, 800, 11}, 800},
      {"image at scale 0", [] { SetDrawScale(0, 0); DrawImageFrame(SolidImage(8, 8, 0xFFFFFFFF, 0), 10, 10, 0); }, none},
      {"image at NaN scale", [] { SetDrawScale(kNaN, 1); DrawImageFrame(SolidImage(8, 8, 0xFFFFFFFF, 0), 10, 10, 0); }, none, 0, true},
      {"pixmap with its raster position off the frame", [] {
         auto p = TPixmap::Create(4, 4, Rgba8888, 4);
         p->ClearPixels(0xFFFFFFFF);
         CurrentRender2DDriver()->DrawPixmap(*p, -2, 10);
       }, none},
      {"pixmap over the right edge is clipped", [] {
         auto p = TPixmap::Create(8, 4, Rgba8888, 4);
         p->ClearPixels(0xFFFFFFFF);
         CurrentRender2DDriver()->DrawPixmap(*p, 796, 10);
       }, {796, 10, 800, 14}, 16},
      {"viewport of negative size", [] { SetDrawViewport(100, 100, -50, -50); FillRect(0, 0, 800, 600); }, none},
      {"viewport beyond the frame", [] { SetDrawViewport(900, 700, 50, 50); FillRect(0, 0, 800, 600); }, none},
  };
}

using HostileInput = OffscreenDrawing;

TEST_P(HostileInput, DrawsNothingWrongAndNothingOutsideTheFrame) {
  for (const Case& c : Cases()) {
    if (c.cpuOnly && IsGL()) continue;
    SetDrawViewport(0, 0, kWidth, kHeight);
    SetDrawScale(1, 1);
    SetBlendMode(BlendSolid);
    SetClearColor(10, 20, 30);
    ClearFrame();
    SetDrawColor(255, 255, 255);
    c.draw();
    SetDrawScale(1, 1);
    SetDrawViewport(0, 0, kWidth, kHeight);
    const Picture pic = Read();
    const auto changed = [](int, int, const Rgba& p) { return p != Rgba{10, 20, 30, 255}; };
    const int count = pic.Count(changed);
    EXPECT_GE(count, c.atLeast) << c.name;
    EXPECT_EQ(pic.Count([&](int x, int y, const Rgba& p) { return changed(x, y, p) && !c.changes.Contains(x, y); }), 0)
        << c.name;
  }
  // A grab beyond the frame reads zeros there and stays inside the frame's memory.
  const auto grab = Driver().GrabPixmap(790, 590, 20, 20);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->ReadPixel(19, 19) & 0xFFFFFF, 0u);
}

INSTANTIATE_FOR_BOTH_DRIVERS(HostileInput);

}  // namespace

// The bands are drawn while the frame is still recorded. A frame that outgrows the recording's
// storage while the other threads draw it, and pixels read back in the middle of a frame, give
// the very picture one thread draws from the finished recording.
#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/render2d.h"
#include "render2d/offscreen_drawing.h"

namespace {

// Shapes [first, first + count) of a fixed series: blended ovals of up to a few hundred vertices
// and lines, all over the frame and across every band seam. Shape i is the same whatever the split.
void DrawShapes(int first, int count) {
  SetBlendMode(BlendAlpha);
  for (int i = first; i < first + count; ++i) {
    std::mt19937 rng(static_cast<uint32_t>(i));
    std::uniform_real_distribution<float> pos(-50, 850), size(1, 260), shade(0, 255);
    SetDrawColor(int(shade(rng)), int(shade(rng)), int(shade(rng)));
    SetDrawAlpha(shade(rng) / 255);
    const float x = pos(rng), y = pos(rng) * 0.75f, w = size(rng), h = size(rng);
    if (i % 5 == 4) DrawLineSegment(x, y, x + w - 130, y + h - 130);
    else FillOval(x, y, w, h);
  }
}

void Clear() {
  SetBlendMode(BlendSolid);
  ClearFrame();
}

using CpuPrefixDrawing = OffscreenDrawing;

TEST_P(CpuPrefixDrawing, AFrameThatOutgrowsTheRecordingWhileTheBandsAreDrawnIsDrawnWhole) {
  CpuRender2DDriver& cpu = *CpuRender2DDriver::Instance();
  cpu.SetThreads(3);
  Clear();
  // Record until the storage has grown in this very frame, then as much again on the grown one.
  const size_t before = cpu.RecordingCapacity();
  int shapes = 0;
  while (cpu.RecordingCapacity() == before) DrawShapes(shapes++, 1);
  DrawShapes(shapes, shapes);
  shapes *= 2;
  const Picture grown = Read();
  EXPECT_GT(cpu.RecordingCapacity(), before);

  cpu.SetThreads(1);
  Clear();
  DrawShapes(0, shapes);
  const Picture oneThread = Read();
  EXPECT_TRUE(grown.rgba == oneThread.rgba) << shapes << " shapes";
  cpu.SetThreads(0);
}

TEST_P(CpuPrefixDrawing, PixelsReadInTheMiddleOfAFrameAreWhatWasDrawnSoFar) {
  // The first half read back while the frame is open, then the whole frame.
  const auto halves = [this](int threads) {
    CpuRender2DDriver::Instance()->SetThreads(threads);
    Clear();
    DrawShapes(0, 300);
    const Picture half = Read();
    DrawShapes(300, 300);
    return std::pair{half, Read()};
  };
  const auto [half, whole] = halves(3);
  const auto [oneThreadHalf, oneThreadWhole] = halves(1);
  EXPECT_TRUE(half.rgba == oneThreadHalf.rgba);
  EXPECT_TRUE(whole.rgba == oneThreadWhole.rgba);
  EXPECT_FALSE(half.rgba == whole.rgba);
  // And the frame recorded in one piece.
  Clear();
  DrawShapes(0, 600);
  EXPECT_TRUE(Read().rgba == whole.rgba);
  CpuRender2DDriver::Instance()->SetThreads(0);
}

INSTANTIATE_TEST_SUITE_P(Cpu, CpuPrefixDrawing, ::testing::Values(Render2DChoice::Cpu), DriverName);

}  // namespace

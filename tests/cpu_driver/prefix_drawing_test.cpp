// The bands are drawn while the frame is still recorded. A frame that outgrows the recording's
// storage while the other threads draw it, and pixels read back in the middle of a frame, give
// the very picture one thread draws from the finished recording.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/image.h"
#include "gfx/pixmap.h"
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
  cpu.ReleaseRecording();  // start small, whatever drew before in this process
  Clear();
  // Record until the storage has grown six times in this very frame, the other threads drawing
  // meanwhile, then as much again.
  int shapes = 0, growths = 0;
  for (size_t held = cpu.RecordingCapacity(); growths < 6; ++shapes) {
    DrawShapes(shapes, 1);
    if (cpu.RecordingCapacity() != held) ++growths;
    held = cpu.RecordingCapacity();
  }
  DrawShapes(shapes, shapes);
  shapes *= 2;
  const Picture grown = Read();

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

TEST_P(CpuPrefixDrawing, AnImageWrittenInTheMiddleOfAFrameIsDrawnAsItWasWhereItWasDrawn) {
  // A picture read in place; many scaled copies of it, then it is written white (which drops its
  // drawable frame) and drawn once more. The copies before keep the old pixels.
  // The same frame made with a second, white image at the end is what it must look like.
  const auto white = [](const std::shared_ptr<TImage>& image) {
    const auto pixmap = image->Lock(0, 1, 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) pixmap->WritePixel(x, y, 0xFFFFFFFFu);
  };
  const auto frame = [&](int threads, bool writeInPlace) {
    CpuRender2DDriver::Instance()->SetThreads(threads);
    const auto image = TImage::Create(16, 16, 1, ImageFiltered, 0, 0, 0);
    {
      const auto pixmap = image->Lock(0, 1, 1);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          pixmap->WritePixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x80);
    }
    Clear();
    SetBlendMode(BlendAlpha);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0, 780), scale(1, 12);
    for (int i = 0; i < 400; ++i) {
      SetDrawScale(scale(rng), scale(rng));
      DrawImageFrame(image, pos(rng), pos(rng) * 0.75f, 0);
    }
    SetDrawScale(4, 4);
    auto last = image;
    if (!writeInPlace) last = TImage::Create(16, 16, 1, ImageFiltered, 0, 0, 0);
    white(last);
    DrawImageFrame(last, 10, 10, 0);
    SetDrawScale(1, 1);
    return Read();
  };
  const Picture expected = frame(1, false);
  EXPECT_TRUE(frame(3, true).rgba == expected.rgba);
  EXPECT_TRUE(frame(1, true).rgba == expected.rgba);
  const Picture drawn = frame(2, true);
  EXPECT_TRUE(drawn.rgba == expected.rgba);
  EXPECT_TRUE(IsWhite(drawn.At(20, 20)));
  CpuRender2DDriver::Instance()->SetThreads(0);
}

INSTANTIATE_TEST_SUITE_P(Cpu, CpuPrefixDrawing, ::testing::Values(Render2DChoice::Cpu), DriverName);

}  // namespace

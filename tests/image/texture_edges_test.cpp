// Sampling at and beyond every edge of an image frame's texture, with both drivers and exact
// pixels: inside the picture, on its repeated last column and row, on the transparent padding
// after them, and past the power-of-two size, where coordinates clamp.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <sstream>

#include "gfx/cpu/cpu_image_frame.h"
#include "gfx/image.h"
#include "gfx/image_frame.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "render2d/offscreen_drawing.h"

namespace {

using TextureEdges = OffscreenDrawing;

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// An opaque picture with a different color in every texel and no black in it.
std::shared_ptr<TPixmap> Colorful(int w, int h, int32_t format) {
  auto p = TPixmap::Create(w, h, format, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p->WritePixel(x, y, 0xFF000000u | uint32_t(40 + x * 37 % 200) << 16 | uint32_t(40 + y * 53 % 200) << 8 |
                              uint32_t(60 + (x + y) * 29 % 190));
  return p;
}

// The GL texture's texel at (x, y), both within its power-of-two size: the picture at the
// top-left, its last column and row repeated once, transparent black after them (ARGB).
uint32_t PaddedTexel(const TPixmap& picture, int x, int y) {
  if (x > picture.width || y > picture.height) return 0;
  return picture.ReadPixel(std::min(x, picture.width - 1), std::min(y, picture.height - 1));
}

// One channel of the 8-bit linear filter: (a * (256 - w) + b * w) / 256, rounded.
int Mix(uint32_t a, uint32_t b, uint32_t w, int shift) {
  return int(((a >> shift & 255) * (256 - w) + (b >> shift & 255) * w + 128) >> 8);
}

// The texture sampled at (u, v), in texels: the nearest texel, or the four around the point
// mixed rows first, coordinates clamped to the power-of-two edges. As RGB. `both` tells
// whether the sample mixes along both axes, where GL may round a level the other way.
Rgba Sample(const TPixmap& picture, int texW, int texH, bool filtered, double u, double v, bool& both) {
  both = false;
  const auto color = [](uint32_t argb) {
    return Rgba{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 0};
  };
  if (!filtered) {
    const int x = std::clamp(int(std::floor(u)), 0, texW - 1), y = std::clamp(int(std::floor(v)), 0, texH - 1);
    return color(PaddedTexel(picture, x, y));
  }
  const int su = int(std::floor(u * 256 - 128)), sv = int(std::floor(v * 256 - 128));
  const int x0 = std::clamp(su >> 8, 0, texW - 1), x1 = std::clamp((su >> 8) + 1, 0, texW - 1);
  const int y0 = std::clamp(sv >> 8, 0, texH - 1), y1 = std::clamp((sv >> 8) + 1, 0, texH - 1);
  const uint32_t wx = uint32_t(su & 255), wy = uint32_t(sv & 255);
  both = wx != 0 && wy != 0;
  Rgba out{};
  for (int c = 0; c < 3; ++c) {
    const int shift = 16 - 8 * c;
    const int left = Mix(PaddedTexel(picture, x0, y0), PaddedTexel(picture, x0, y1), wy, shift);
    const int right = Mix(PaddedTexel(picture, x1, y0), PaddedTexel(picture, x1, y1), wy, shift);
    out[size_t(c)] = uint8_t(Mix(uint32_t(left), uint32_t(right), wx, 0));
  }
  return out;
}

TEST_P(TextureEdges, EverySampleAtAndBeyondTheEdgesIsThePaddedTexture) {
  struct Case {
    int w, h;
    int32_t format;
    bool filtered;
    int scale;       // pixels per texel
    int sx, sy, sw, sh;  // the source rectangle drawn, in texels, reaching past the picture
    float shift = 0;     // of the quad to the right, under half a pixel: texel centres off the pixel centres
  };
  const Case cases[] = {
      {1, 1, Rgba8888, false, 1, -2, -2, 5, 5},     // 1 x 1: every sample is the one texel
      {1, 1, Rgba8888, true, 2, -2, -2, 5, 5},
      {3, 3, Rgba8888, false, 1, -2, -2, 8, 8},     // 4 x 4: one padding column and row, then the clamp
      {5, 3, Rgba8888, true, 1, -1, -1, 12, 7},     // 8 x 4: repeated column, two black ones, the clamp
      {5, 3, Rgba8888, true, 2, 2, 1, 8, 4},        // weights 64 and 192 across every boundary
      {6, 5, Rgb888, false, 1, 3, 2, 9, 9},         // converted, not read in place; 8 x 8
      {6, 5, Rgb888, true, 2, 3, 2, 7, 7},
      {7, 1, Rgba8888, true, 2, 4, -1, 6, 3},       // 8 x 1: the repeated column is the last
      {4, 4, Rgba8888, true, 2, -1, -1, 7, 7},      // fills its texture: no padding at all
      {4, 4, Rgba8888, false, 1, -1, -1, 7, 7},
      {16384, 2, Rgba8888, false, 1, 16378, -1, 10, 4},  // the largest side
      {16384, 2, Rgba8888, true, 2, 16379, -1, 8, 4},
      {16383, 3, Rgba8888, true, 2, 16378, 1, 8, 4},     // the largest side, one padding column
      {5, 3, Rgba8888, true, 1, -1, -1, 12, 7, 0.25f},   // pixel for texel, a quarter off: one weight
      {6, 2, Rgba8888, false, 1, -2, 0, 12, 3, 0.375f},
      {16384, 1, Rgba8888, true, 1, 16370, 0, 20, 2, 0.5f},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    name << c.w << " x " << c.h << (c.filtered ? " filtered" : " nearest") << " scale " << c.scale << " from ("
         << c.sx << ", " << c.sy << ") shifted " << c.shift;
    auto picture = Colorful(c.w, c.h, c.format);
    auto image = LoadImageFile(picture, c.filtered ? ImageFiltered : 0);
    ASSERT_TRUE(image) << name.str();
    const auto frame = image->Frame(0);
    ASSERT_TRUE(frame) << name.str();
    SetBlendMode(BlendSolid);
    SetDrawColor(255, 255, 255);
    SetDrawAlpha(1.0f);
    SetClearColor(0, 0, 255);
    ClearFrame();
    constexpr int kLeft = 10, kTop = 20;
    const int pw = c.sw * c.scale, ph = c.sh * c.scale;
    const float left = kLeft + c.shift, right = left + float(pw), bottom = kTop + float(ph);
    frame->Draw({DevicePoint{left, kTop}, {right, kTop}, {right, bottom}, {left, bottom}}, float(c.sx), float(c.sy),
                float(c.sw), float(c.sh));
    const Picture pic = Read();
    const int texW = PowerOfTwoAtLeast(c.w), texH = PowerOfTwoAtLeast(c.h);
    int wrong = 0;
    for (int py = 0; py < ph; ++py)
      for (int px = 0; px < pw; ++px) {
        const double u = c.sx + (px + 0.5 - c.shift) / c.scale, v = c.sy + (py + 0.5) / c.scale;
        bool both = false;
        const Rgba want = Sample(*picture, texW, texH, c.filtered, u, v, both);
        const Rgba got = pic.At(kLeft + px, kTop + py);
        // The CPU driver's filter is exactly this; llvmpipe's may round a level off where it mixes four texels.
        const int slack = IsGL() && both ? 1 : 0;
        bool same = true;
        for (size_t k = 0; k < 3; ++k) same = same && std::abs(int(got[k]) - int(want[k])) <= slack;
        if (!same && ++wrong <= 3)
          ADD_FAILURE() << name.str() << ": pixel (" << px << ", " << py << ") at texel (" << u << ", " << v
                        << ") is " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << ", not "
                        << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
      }
    EXPECT_EQ(wrong, 0) << name.str();
    Rgba beside = pic.At(kLeft + pw, kTop);
    beside[3] = 0;
    EXPECT_EQ(beside, (Rgba{0, 0, 255, 0})) << name.str() << ": nothing right of the quad";
  }
}

// A picture the texture reads in place keeps what it showed when its image is locked for
// writing while a drawn frame still waits to be presented, as the GL texture keeps its copy.
TEST_P(TextureEdges, WritingAfterLockLeavesWhatWasAlreadyDrawn) {
  auto picture = TPixmap::Create(8, 8, Rgba8888, 4);
  picture->ClearPixels(0xFFFF0000u);
  auto image = LoadImageFile(picture, 0);
  picture.reset();  // the image's alone: the CPU driver reads it in place
  if (auto cpu = std::dynamic_pointer_cast<CpuImageFrame>(image->Frame(0))) {
    EXPECT_TRUE(cpu->Texture().Borrowed());
  }
  SetBlendMode(BlendSolid);
  SetDrawColor(255, 255, 255);
  ClearFrame();
  DrawImageFrame(image, 0, 0, 0);
  image->Lock(0, 1, 1)->ClearPixels(0xFF00FF00u);  // before the frame is drawn out
  DrawImageFrame(image, 20, 0, 0);
  const Picture pic = Read();
  EXPECT_EQ(pic.At(4, 4), (Rgba{255, 0, 0, 255})) << "drawn before the write";
  EXPECT_EQ(pic.At(24, 4), (Rgba{0, 255, 0, 255})) << "drawn after it, from a new frame";
}

// A pixmap two images share (or its maker still holds) may change under one image's lock: the
// other image's frame keeps the pixels it was made from, as a GL texture does.
TEST_P(TextureEdges, SharedPixmapWrittenThroughAnotherImageLeavesAFrameAlone) {
  auto picture = TPixmap::Create(8, 8, Rgba8888, 4);
  picture->ClearPixels(0xFFFF0000u);
  auto first = LoadImageFile(picture, 0), second = LoadImageFile(picture, 0);
  SetBlendMode(BlendSolid);
  SetDrawColor(255, 255, 255);
  DrawImageFrame(second, 0, 0, 0);
  first->Lock(0, 1, 1)->ClearPixels(0xFF00FF00u);
  ClearFrame();
  DrawImageFrame(second, 0, 0, 0);
  DrawImageFrame(first, 20, 0, 0);
  const Picture pic = Read();
  if (auto cpu = std::dynamic_pointer_cast<CpuImageFrame>(second->Frame(0))) {
    EXPECT_FALSE(cpu->Texture().Borrowed()) << "a pixmap others hold is copied";
  }
  EXPECT_EQ(pic.At(4, 4), (Rgba{255, 0, 0, 255})) << "the frame made before the write";
  EXPECT_EQ(pic.At(24, 4), (Rgba{0, 255, 0, 255}));
}

INSTANTIATE_FOR_BOTH_DRIVERS(TextureEdges);

}  // namespace

// The drawing driver that draws nothing: no GL, the state still kept, images without textures.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "gfx/gl/gl_image_frame.h"
#include "gfx/image.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "gfx/render2d_graphics.h"
#include "gfx/render2d_module.h"

namespace {

// Each test calls Install itself instead of relying on SetUp, because the platform must be told
// whether it offers GL before the display opens. The platform member only borrows: SetPlatform
// receives the owning pointer, so it must not be used after TearDown.
class NullRender2D : public ::testing::Test {
 protected:
  void Install(bool withGL) {
    OffscreenOptions options;
    options.withGL = withGL;
    auto p = std::make_unique<OffscreenPlatform>(options);
    platform = p.get();
    SetPlatform(std::move(p));
    UseNullRender2DDriver(true);
    StartRender2DModule();
  }
  void TearDown() override {
    // The display closes while its driver and platform are still installed; only then are they
    // removed and the null driver choice undone for later tests.
    CloseDisplay();
    SelectGraphicsDriver(nullptr, 0);
    SetPlatform(nullptr);
    UseNullRender2DDriver(false);
  }
  OffscreenPlatform* platform = nullptr;
};

std::shared_ptr<TImage> WhiteImage() {
  auto pixmap = TPixmap::Create(8, 8, Rgba8888, 4);
  pixmap->ClearPixels(0xFFFFFFFF);
  return LoadImageFile(pixmap, 0);
}

TEST_F(NullRender2D, OpensWithoutGLAndKeepsTheDrawingState) {
  Install(false);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0)) << LastDisplayError();
  EXPECT_EQ(DisplayWidth(), 800);
  EXPECT_EQ(DisplayHeight(), 600);
  EXPECT_EQ(CurrentRender2DDriver(), NullRender2DDriverInstance());
  EXPECT_EQ(platform->Log().windowsCreated, 0);
  SetDrawColor(1, 2, 3);
  SetDrawScale(2, 3);
  FillRect(0, 0, 10, 10);
  FillOval(0, 0, 10, 10);
  DrawLineSegment(0, 0, 10, 10);
  int32_t r, g, b;
  GetDrawColor(r, g, b);
  EXPECT_EQ(r + g + b, 6);
  // Without rotation this matrix entry is simply the y scale, so 3 shows that the transform is
  // computed even though nothing is drawn.
  EXPECT_EQ(CurrentRender2DGraphics()->tform_jy, 3.0f);
  for (int i = 0; i < 100; ++i) PresentFrame(-1);
  // 2 + 100 = 102, so presents are counted even without a window.
  EXPECT_EQ(platform->FramesPresented(), 102) << "two presents of the first MakeCurrent, then ours";
}

TEST_F(NullRender2D, ImagesGetFramesThatDrawNothing) {
  Install(false);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  auto image = WhiteImage();
  DrawImageFrame(image, 10, 10, 0);
  ASSERT_TRUE(image->frames[0]);
  EXPECT_EQ(image->seqs[0], GraphicsSequence()) << "made once, not retried every draw";
  EXPECT_FALSE(std::dynamic_pointer_cast<TGLImageFrame>(image->frames[0]));
}

TEST_F(NullRender2D, SwitchingToTheGLDriverRebuildsImagesAsTextures) {
  Install(true);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0));
  auto image = WhiteImage();
  DrawImageFrame(image, 0, 0, 0);

  // The same image object is kept across the switch. Its frame from the null driver has to be
  // replaced on the next draw, which the cast below confirms.
  SelectGraphicsDriver(GLRender2DDriverInstance(), DisplayDoubleBuffered);
  ASSERT_TRUE(OpenDisplay(800, 600, 32, 60, 0)) << LastDisplayError();
  EXPECT_EQ(CurrentRender2DDriver(), GLRender2DDriverInstance());
  DrawImageFrame(image, 100, 50, 0);
  EXPECT_TRUE(std::dynamic_pointer_cast<TGLImageFrame>(image->frames[0]));
  const auto pixels = platform->ReadWindowPixels();
  ASSERT_EQ(pixels.size(), 800u * 600u * 4u);
  // Byte offsets of column 104 in rows 54 and 40, at four bytes per pixel and rows from the top.
  // The 8 x 8 image drawn at (100, 50) covers rows 50..57, so the first point is inside and the
  // second above it.
  const size_t inside = (54 * 800 + 104) * 4, outside = (40 * 800 + 104) * 4;
  EXPECT_EQ(pixels[inside], 255);
  EXPECT_EQ(pixels[outside], 0);
}

}  // namespace

// The drawing layer on a real offscreen display, checked by reading pixels back: every case runs
// with the OpenGL driver and with the CPU driver, which must give the same pixels.
#include <GL/gl.h>

#include <cmath>

#include "gfx/gl/gl_render2d_driver.h"
#include "gfx/geometry.h"
#include "gfx/pixmap.h"
#include "gfx/render2d_graphics.h"
#include "render2d/offscreen_drawing.h"
#include "support/numeric.h"

namespace {

GLRender2DDriver& GLDriver() { return *GLRender2DDriver::Create(); }

using DrawState = OffscreenDrawing;

TEST_P(DrawState, FreshDisplayStartsWithTheDocumentedState) {
  int32_t r, g, b;
  GetDrawColor(r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{255, 255, 255}));
  EXPECT_EQ(GetDrawAlpha(), 1.0f);
  EXPECT_EQ(GetBlendMode(), BlendMasked);
  GetClearColor(r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{0, 0, 0}));
  float sx, sy, hx, hy, ox, oy;
  GetDrawScale(sx, sy);
  GetDrawHandle(hx, hy);
  GetDrawOrigin(ox, oy);
  EXPECT_EQ((std::array{sx, sy, hx, hy, ox, oy, GetDrawRotation(), GetDrawLineWidth()}),
            (std::array{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}));
  int32_t vx, vy, vw, vh;
  GetDrawViewport(vx, vy, vw, vh);
  EXPECT_EQ((std::array{vx, vy, vw, vh}), (std::array{0, 0, kWidth, kHeight}));
  // Masked blending shows up in GL as the alpha test on and blending off, and a viewport that
  // covers the display needs no scissor.
  if (IsGL()) {
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(AsRgba(GLDriver().ColorBytes()), (Rgba{255, 255, 255, 255}));
  }
}

TEST_P(DrawState, FirstUseClearsAndPresentsBothBuffers) {
  // Both swaps happen while SetUp opens the display, since the test itself has drawn and presented
  // nothing yet.
  EXPECT_EQ(platform->Log().swaps, 2);
  EXPECT_EQ(Read().Count([](int, int, const Rgba& p) { return !IsBlack(p); }), 0);
}

TEST_P(DrawState, WithoutACurrentContextCallsDoNothing) {
  CloseDisplay();
  EXPECT_EQ(CurrentRender2DGraphics(), nullptr);
  SetDrawColor(1, 2, 3);
  FillRect(0, 0, 10, 10);
  DrawLineSegment(0, 0, 5, 5);
  int32_t r, g, b;
  // Reads white rather than 1, 2, 3, which shows that the SetDrawColor above was dropped and not
  // kept for a later context.
  GetDrawColor(r, g, b);
  EXPECT_EQ(r, 255) << "getters report a fresh context's values";
}

TEST_P(DrawState, HandleGetterGivesBackWhatWasSetAndStoresItNegated) {
  SetDrawHandle(3, -4);
  float x, y;
  GetDrawHandle(x, y);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(y, -4.0f);
  // The getter undoes the negation, so only the context's own field can show the stored sign. Code
  // that reads handle_x directly must add it, not subtract it.
  EXPECT_EQ(CurrentRender2DGraphics()->handle_x, -3.0f);
}

using FillRectCoverage = OffscreenDrawing;

TEST_P(FillRectCoverage, WholeDisplayExactly) {
  FillRect(0, 0, 800, 600);
  EXPECT_EQ(Read().Count([](int, int, const Rgba& p) { return !IsWhite(p); }), 0);
}

TEST_P(FillRectCoverage, ScaleStretchesFromThePosition) {
  struct Case {
    float x, y, w, h, sx, sy;
    Box expected;
  };
  // The size is scaled but the position is not: in the second case x runs from 10 to 10 + 30 * 2 =
  // 70 and y from 20 to 20 + 40 * 2 = 100. The right and bottom edges of a Box are one past the
  // last pixel.
  for (const Case& c : {Case{0, 0, 100, 50, 2, 2, {0, 0, 200, 100}}, Case{10, 20, 30, 40, 2, 2, {10, 20, 70, 100}},
                        Case{100, 100, 40, 40, 0.5f, 3, {100, 100, 120, 220}}}) {
    SetDrawScale(1, 1);
    ClearFrame();
    SetDrawScale(c.sx, c.sy);
    FillRect(c.x, c.y, c.w, c.h);
    const Picture pic = Read();
    EXPECT_EQ(pic.Extent(IsWhite), c.expected) << c.x << "," << c.y << " scale " << c.sx << "x" << c.sy;
    const Box e = c.expected;
    // The extent alone would also accept a rectangle with holes, so this checks that each pixel
    // inside the box is white.
    EXPECT_EQ(pic.Count([&](int x, int y, const Rgba& p) { return e.Contains(x, y) && !IsWhite(p); }), 0);
  }
}

TEST_P(FillRectCoverage, ScaleTwoCoversTheWholeDisplayFromTheOrigin) {
  SetDrawScale(2, 2);
  FillRect(0, 0, 800, 600);
  EXPECT_EQ(Read().Count([](int, int, const Rgba& p) { return !IsWhite(p); }), 0);
}

TEST_P(FillRectCoverage, PositiveRotationTurnsClockwiseAboutThePosition) {
  SetDrawRotation(90);
  FillRect(400, 300, 100, 10);  // along +x before turning, so along +y (down) after
  // With y pointing down, a clockwise quarter turn takes (x, y) to (-y, x). The length 0..100
  // becomes y 300..400, and the thickness 0..10 becomes x 390..400, to the left of the position.
  EXPECT_EQ(Read().Extent(IsWhite), (Box{390, 300, 400, 400}));
}

TEST_P(FillRectCoverage, HandleAndOriginMoveTheRectangle) {
  SetDrawOrigin(100, 50);
  SetDrawHandle(10, 5);
  FillRect(0, 0, 20, 20);
  // The handle is subtracted and the origin added: the left edge is 0 - 10 + 100 = 90 and the top
  // edge 0 - 5 + 50 = 45. The 20 pixel size is unchanged.
  EXPECT_EQ(Read().Extent(IsWhite), (Box{90, 45, 110, 65}));
}

using LineSegment = OffscreenDrawing;

TEST_P(LineSegment, RuleCoversItsRowAcrossTheWidthAndNothingElse) {
  DrawLineSegment(0, 120, 800, 120, 1);
  const Picture pic = Read();
  // The two counts together pin the line down: no gap in row 120, and no stray pixel in another
  // row. The end point x = 800 lies one past the last column, so the line is clipped there.
  EXPECT_EQ(pic.Count([](int, int y, const Rgba& p) { return y == 120 && !IsWhite(p); }), 0);
  EXPECT_EQ(pic.Count([](int, int y, const Rgba& p) { return y != 120 && !IsBlack(p); }), 0);
}

TEST_P(LineSegment, LastPixelIsFilledOnlyWhenAsked) {
  DrawLineSegment(10, 10, 20, 10, 0);
  DrawLineSegment(10, 30, 20, 30, 1);
  const Picture pic = Read();
  EXPECT_TRUE(IsBlack(pic.At(20, 10)));
  EXPECT_TRUE(IsWhite(pic.At(20, 30)));
  // The box spans both lines. Its right edge is 21 only because the second line includes x = 20;
  // the first one stops at 19.
  EXPECT_EQ(pic.Extent([](const Rgba& p) { return IsWhite(p); }), (Box{10, 10, 21, 31}));
}

TEST_P(LineSegment, LastPixelFollowsScale) {
  SetDrawScale(2, 2);
  DrawLineSegment(10, 10, 20, 10, 1);  // ends at x = 10 + 2 * 10
  const Picture pic = Read();
  EXPECT_TRUE(IsWhite(pic.At(30, 10)));
  // The box is one row high, so a scale of 2 lengthens the line without thickening it.
  EXPECT_EQ(pic.Extent(IsWhite), (Box{10, 10, 31, 11}));
}

using PlotPointPixel = OffscreenDrawing;

// The cases cover stretching, shrinking, mirroring and turning. The point must neither move nor
// grow, so the test wants (10, 20) lit and exactly one pixel that is not black.
TEST_P(PlotPointPixel, LightsExactlyThatPixelWhateverTheTransform) {
  struct Case {
    float sx, sy, rot;
  };
  for (const Case& c : {Case{1, 1, 0}, Case{2, 3, 0}, Case{1, 1, 45}, Case{0.5f, 2, 200}, Case{-1, -1, 90}}) {
    SetDrawScale(1, 1);
    SetDrawRotation(0);
    ClearFrame();
    SetDrawScale(c.sx, c.sy);
    SetDrawRotation(c.rot);
    PlotPoint(10, 20);
    const Picture pic = Read();
    EXPECT_TRUE(IsWhite(pic.At(10, 20))) << c.sx << "," << c.sy << " rot " << c.rot;
    EXPECT_EQ(pic.Count([](int, int, const Rgba& p) { return !IsBlack(p); }), 1);
  }
}

using BlendModes = OffscreenDrawing;

TEST_P(BlendModes, MaskedDropsAlphaBelowHalfAndDrawsTheRestUnblended) {
  struct Case {
    float alpha;
    bool shows;
  };
  // Alpha becomes a byte by truncation before it is compared. 0.5 * 255 = 127.5 gives 127, which
  // is just under half and is dropped, while 0.51 * 255 = 130.05 gives 130 and passes. The blend
  // mode is not set here because masked is what a fresh display starts with.
  for (const Case& c : {Case{0.4f, false}, Case{0.5f, false} /* byte 127 */, Case{0.51f, true}, Case{1.0f, true}}) {
    ClearFrame();
    SetDrawAlpha(c.alpha);
    FillRect(0, 0, 50, 50);
    const Rgba p = Read().At(25, 25);
    if (c.shows) {
      EXPECT_TRUE(IsWhite(p)) << "alpha " << c.alpha << " draws full color, not blended";
    } else {
      EXPECT_TRUE(IsBlack(p)) << "alpha " << c.alpha << " vanishes";
    }
  }
}

TEST_P(BlendModes, EachModeCombinesAsDocumented) {
  struct Case {
    int32_t mode;
    Rgba expected;  // a (200, 100, 50) rectangle at alpha 0.5 over (100, 100, 100)
  };
  // Half alpha is sent as 127 / 255, about 0.498. For red, alpha blending gives 200 * 0.498 + 100
  // * 0.502, about 150; additive gives 200 * 0.498 + 100, about 200; multiply ignores alpha and
  // gives 200 * 100 / 255, about 78. The unknown mode 99 must act like BlendSolid. The zeros in
  // the fourth place are not compared, since the loop below stops at three channels.
  for (const Case& c : {Case{BlendSolid, {200, 100, 50, 127}}, Case{BlendAlpha, {150, 100, 75, 0}},
                        Case{BlendAdditive, {200, 150, 125, 0}}, Case{BlendMultiply, {78, 39, 20, 0}},
                        Case{99, {200, 100, 50, 127}}}) {
    // Repaints an opaque grey base in solid mode, so that neither the pixels nor the alpha left by
    // the previous case reach the next result.
    SetBlendMode(BlendSolid);
    SetDrawAlpha(1);
    SetDrawColor(100, 100, 100);
    FillRect(0, 0, 10, 10);
    SetBlendMode(c.mode);
    SetDrawAlpha(0.5f);
    SetDrawColor(200, 100, 50);
    FillRect(0, 0, 10, 10);
    const Rgba p = Read().At(5, 5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.expected[k], 1) << "mode " << c.mode << " channel " << k;
    if (c.mode == BlendSolid || c.mode == 99) {
      EXPECT_EQ(p[3], 127) << "unblended alpha is written as sent";
    }
  }
}

using GLStateCache = OffscreenDrawing;

TEST_P(GLStateCache, RepeatedModeChangesGLStateOnce) {
  const auto before = GLDriver().GLStateChanges().blendChanges;
  SetBlendMode(BlendAlpha);
  SetBlendMode(BlendAlpha);
  // The count is taken as a difference because opening the display may already have changed the
  // blend state. The second identical call must not reach GL.
  EXPECT_EQ(GLDriver().GLStateChanges().blendChanges - before, 1);
  EXPECT_EQ(GLDriver().ActiveBlend(), BlendAlpha);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

using DrawColor = OffscreenDrawing;

TEST_P(DrawColor, ChannelsAndAlphaAreClampedWhenSent) {
  SetBlendMode(BlendSolid);  // writes the alpha byte into the framebuffer as sent
  struct Case {
    int32_t r, g, b;
    float alpha;
    Rgba expected;
  };
  // Channels are limited to 0..255 and alpha to 0..1, with 0.5 truncated to 127. NaN alpha has to
  // come out as 0, which a clamp written with the comparisons in another order could miss.
  for (const Case& c : {Case{300, -5, 128, 1.0f, {255, 0, 128, 255}}, Case{10, 20, 30, 1.5f, {10, 20, 30, 255}},
                        Case{10, 20, 30, -1.0f, {10, 20, 30, 0}}, Case{10, 20, 30, 0.5f, {10, 20, 30, 127}},
                        Case{256, 255, -1, NAN, {255, 255, 0, 0}}}) {
    SetDrawColor(c.r, c.g, c.b);
    SetDrawAlpha(c.alpha);
    FillRect(0, 0, 4, 4);
    EXPECT_EQ(Read().At(1, 1), c.expected) << c.r << "," << c.g << "," << c.b << " alpha " << c.alpha;
    if (IsGL()) {
      EXPECT_EQ(AsRgba(GLDriver().ColorBytes()), c.expected);
    }
    int32_t r, g, b;
    GetDrawColor(r, g, b);
    // Clamping applies only to what is sent: after setting 300, the getter must return 300 and not
    // 255.
    EXPECT_EQ((std::array{r, g, b}), (std::array{c.r, c.g, c.b})) << "stored unclamped";
  }
}

TEST_P(GLStateCache, ColorSentOnlyWhenTheBytesChange) {
  SetDrawColor(0, 2, 3);
  // Taken after the first SetDrawColor, so the bytes for (0, 2, 3) have already been sent and the
  // repeats, fills and unchanged alpha below should add nothing.
  const auto before = GLDriver().GLStateChanges().colorSends;
  SetDrawColor(0, 2, 3);
  SetDrawColor(0, 2, 3);
  FillRect(0, 0, 4, 4);
  FillRect(0, 0, 4, 4);
  SetDrawAlpha(1.0f);
  SetDrawColor(-7, 2, 3);  // clamps to what is already sent
  EXPECT_EQ(GLDriver().GLStateChanges().colorSends, before);
  SetDrawColor(0, 2, 4);
  EXPECT_EQ(GLDriver().GLStateChanges().colorSends, before + 1);
}

TEST_P(DrawColor, ClearColorFillsTheFrame) {
  SetClearColor(300, 64, -3);
  ClearFrame();
  EXPECT_EQ(Read().At(400, 300), (Rgba{255, 64, 0, 255}));
}

TEST(OvalVertices, CountFollowsTheRadii) {
  struct Case {
    float w, h;
    int32_t n;
  };
  // The expected counts follow the sum of the absolute radii, rounded down to a multiple of four
  // and held within 12..65536. A 101 x 0 oval has 50.5, giving 48; 30 x 2 has 15 + 1 = 16; 262000
  // x 0 has 131000 and hits the upper limit. NaN falls to the minimum and infinity to the maximum.
  for (const Case& c : {Case{10, 10, 12}, Case{50, 50, 48}, Case{101, 0, 48}, Case{0, 0, 12}, Case{-50, 50, 48},
                        Case{26, 0, 12}, Case{30, 2, 16}, Case{NAN, 1, 12}, Case{262000, 0, 65536},
                        Case{1e30f, 1e30f, 65536}, Case{INFINITY, 0, 65536}}) {
    EXPECT_EQ(OvalVertexCount(c.w * 0.5f, c.h * 0.5f), c.n) << c.w << " x " << c.h;
  }
}

TEST(OvalVertices, CachedCircleIsIdenticalToTheDirectFormula) {
  for (int32_t n : {12, 48, 100, 2048}) {
    const auto circle = UnitCircle(n);
    ASSERT_EQ(circle.size(), static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      const double theta = i * 360.0 / n;
      // Compared for exact equality, not nearness, so that an oval gets the same vertices whether
      // they come from the cache or from the formula.
      ASSERT_EQ(circle[i].cos, CosDegrees(theta)) << i << " of " << n;
      ASSERT_EQ(circle[i].sin, SinDegrees(theta)) << i << " of " << n;
    }
    EXPECT_EQ(UnitCircle(n).data(), circle.data()) << "made once per count";
  }
  // Counts above the limit are not cached, and the empty span tells the caller so. Code that uses
  // UnitCircle must handle it, as the large oval test further down exercises.
  EXPECT_TRUE(UnitCircle(kMaxCachedOvalVertices + 4).empty());
}

using FillOvalShape = OffscreenDrawing;

TEST_P(FillOvalShape, FillsTheInscribedEllipse) {
  FillOval(100, 100, 200, 100);
  const Picture pic = Read();
  const Box e = pic.Extent(IsWhite);
  EXPECT_NEAR(e.x0, 100, 1);
  EXPECT_NEAR(e.x1, 300, 1);
  EXPECT_NEAR(e.y0, 100, 1);
  EXPECT_NEAR(e.y1, 200, 1);
  EXPECT_TRUE(IsWhite(pic.At(200, 150)));
  // With centre (200, 150) and radii 100 and 50, the point (105, 105) gives 0.95² + 0.9² = 1.71,
  // well above 1 and so outside the ellipse.
  EXPECT_TRUE(IsBlack(pic.At(105, 105))) << "corners of the box stay empty";
  EXPECT_TRUE(IsBlack(pic.At(294, 194)));
}

TEST_P(FillOvalShape, LargeOvalBeyondTheCacheStillDraws) {
  // The centre is (400, 300) with radii 2400 and 2300, so even the corners of the display lie deep
  // inside. The vertex count is 2400 + 2300 = 4700.
  FillOval(-2000, -2000, 4800, 4600);  // n far above the cached counts; covers the screen
  EXPECT_EQ(Read().Count([](int, int, const Rgba& p) { return !IsWhite(p); }), 0);
}

using DrawViewport = OffscreenDrawing;

TEST_P(DrawViewport, SubRectangleClipsWithRowsCountedFromTheTop) {
  // GL counts scissor rows from the bottom, so top row 50 with height 80 has to become 600 - 50 -
  // 80 = 470 there. Without that flip the box checked below would sit at the wrong height.
  SetDrawViewport(100, 50, 200, 80);
  if (IsGL()) {
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  }
  SetClearColor(0, 0, 255);
  ClearFrame();
  FillRect(0, 0, 800, 150);
  const Picture pic = Read();
  // The clear must be clipped as well as the fill: blue outside the viewport would widen this box.
  EXPECT_EQ(pic.Extent([](const Rgba& p) { return !IsBlack(p); }), (Box{100, 50, 300, 130}));
  EXPECT_EQ(pic.Extent(IsWhite), (Box{100, 50, 300, 130}));
}

TEST_P(DrawViewport, FullDisplayTurnsScissoringOff) {
  // Turns scissoring on first, so the next call has something to switch off.
  SetDrawViewport(10, 10, 20, 20);
  SetDrawViewport(0, 0, DisplayWidth(), DisplayHeight());
  if (IsGL()) {
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  }
  FillRect(0, 0, 800, 600);
  EXPECT_EQ(Read().Count([](int, int, const Rgba& p) { return !IsWhite(p); }), 0);
}

using DrawPolygon = OffscreenDrawing;

TEST_P(DrawPolygon, FewerThanThreePointsDrawNothing) {
  auto& d = Driver();
  const std::vector<DevicePoint> two{{0, 0}, {100, 0}, {100, 100}};
  // The vector holds three points, but only its first two, and then none, are passed. The square
  // afterwards shows that the driver still draws after such calls.
  d.DrawPolygon(std::span(two).first(2));
  d.DrawPolygon(std::span(two).first(0));
  EXPECT_EQ(Read().Count([](int, int, const Rgba& p) { return !IsBlack(p); }), 0);
  const std::vector<DevicePoint> square{{105, 105}, {125, 105}, {125, 115}, {105, 115}};
  d.DrawPolygon(square);
  EXPECT_EQ(Read().Extent(IsWhite), (Box{105, 105, 125, 115}));
}

using PixmapTransfer = OffscreenDrawing;

TEST_P(PixmapTransfer, DrawnPixmapReadsBackTopDown) {
  auto pixmap = TPixmap::Create(3, 2, Rgb888, 4);
  // Each of the six pixels has its own color, so a flipped row or swapped channel cannot go
  // unnoticed. The values are alpha, red, green, blue from the top byte down.
  const uint32_t colors[2][3] = {{0xFF0A141E, 0xFF28323C, 0xFF46505A}, {0xFF646E78, 0xFF828C96, 0xFFA0AAB4}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pixmap->WritePixel(x, y, colors[y][x]);
  Driver().DrawPixmap(*pixmap, 50, 40);
  const auto back = Driver().GrabPixmap(50, 40, 3, 2);
  ASSERT_TRUE(back);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->ReadPixel(x, y), colors[y][x]) << x << "," << y;
  EXPECT_EQ(Read().At(50, 40), (Rgba{0x0A, 0x14, 0x1E, 255}));
}

TEST_P(PixmapTransfer, GrabPixmapReadsTopDown) {
  SetDrawColor(10, 200, 30);
  FillRect(3, 1, 1, 1);
  auto pixmap = Driver().GrabPixmap(0, 0, 8, 4);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(pixmap->ReadPixel(3, 1), 0xFF0AC81Eu);
  // Row 2 is where the pixel would land if the four grabbed rows came back upside down: 4 - 1 - 1
  // = 2.
  EXPECT_EQ(pixmap->ReadPixel(3, 2), 0xFF000000u);
}

// The suite names above are aliases of one fixture class, yet each needs its own line here,
// because GoogleTest registers parameterized tests by suite name.
INSTANTIATE_FOR_BOTH_DRIVERS(DrawState);
INSTANTIATE_FOR_BOTH_DRIVERS(FillRectCoverage);
INSTANTIATE_FOR_BOTH_DRIVERS(LineSegment);
INSTANTIATE_FOR_BOTH_DRIVERS(PlotPointPixel);
INSTANTIATE_FOR_BOTH_DRIVERS(BlendModes);
INSTANTIATE_FOR_BOTH_DRIVERS(DrawColor);
INSTANTIATE_FOR_BOTH_DRIVERS(FillOvalShape);
INSTANTIATE_FOR_BOTH_DRIVERS(DrawViewport);
INSTANTIATE_FOR_BOTH_DRIVERS(DrawPolygon);
INSTANTIATE_FOR_BOTH_DRIVERS(PixmapTransfer);
// Runs with OpenGL only, because its tests read the GL driver's change counters and query GL
// itself.
INSTANTIATE_TEST_SUITE_P(OpenGL, GLStateCache, ::testing::Values(Render2DChoice::OpenGL), DriverName);

}  // namespace

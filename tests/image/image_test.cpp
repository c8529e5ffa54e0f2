// Images on a real offscreen display: loading, cutting strips, keying, textures and drawing, with
// the OpenGL driver and with the CPU driver (the same texture layout and the same pixels).
#include <GL/gl.h>

#include <cstring>
#include <optional>
#include <stdexcept>

#include "assets/stream.h"
#include "gfx/cpu/cpu_image_frame.h"
#include "gfx/gl/gl_image_frame.h"
#include "gfx/gl/gl_render2d_driver.h"
#include "gfx/image.h"
#include "gfx/pixmap.h"
#include "gfx/pixmap_loader.h"
#include "image/png_fixture.h"
#include "render2d/offscreen_drawing.h"

namespace {

// The bind counts and cache checks below mean something only if this is the same driver that does
// the drawing, not a fresh one. MadeOnFirstDrawAndReusedAfter calls it in the CPU run too, but
// compares the counts only under OpenGL.
GLRender2DDriver& GLDriver() { return *GLRender2DDriver::Create(); }

// Fixture for all the display tests here. The aliases further down give it several suite names, so
// that each group can be instantiated with its own set of drivers.
class Images : public OffscreenDrawing {
 protected:
  void SetUp() override {
    StartStreamModule();
    StartPngLoader();
    // The loader settings are process-wide; start every test from their initial values.
    SetDefaultImageFlags(ImageMasked | ImageFiltered);
    // SettingsApplyToLaterLoads leaves white as the key color and automatic centring on. Without
    // these resets, a later test in the same process would key the wrong pixels and draw at
    // shifted positions.
    SetImageMaskColor(0, 0, 0);
    SetAutoCenterHandle(0);
    OffscreenDrawing::SetUp();
  }
};

// A pixmap filled with one color.
std::shared_ptr<TPixmap> Solid(int w, int h, int32_t format, uint32_t argb) {
  auto p = TPixmap::Create(w, h, format, 4);
  p->ClearPixels(argb);
  return p;
}

// Null when the frame belongs to the CPU driver, because the cast fails. Tests that run with both
// drivers must check the result or ask IsGL() before they dereference it.
std::shared_ptr<TGLImageFrame> GLFrame(const std::shared_ptr<TImage>& image, int index) {
  return std::dynamic_pointer_cast<TGLImageFrame>(image->Frame(index));
}

// The texture's level 0 as RGBA bytes.
std::vector<uint8_t> TextureTexels(TGLImageFrame& frame) {
  // Binds through the driver rather than with glBindTexture, so the driver's record of the bound
  // texture stays in step with GL. A direct bind would let a later draw skip a bind it needs.
  GLDriver().BindTexture(frame.name);
  // glGetTexImage writes the whole level without knowing the buffer's size, so the buffer must
  // hold width * height * 4 bytes. Rows of four-byte texels need no extra alignment padding.
  std::vector<uint8_t> texels(static_cast<size_t>(frame.TextureWidth()) * frame.TextureHeight() * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

GLint TextureParameter(TGLImageFrame& frame, GLenum parameter) {
  GLDriver().BindTexture(frame.name);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
  return value;
}

// A frame's texture as either driver made it: size, RGBA texels and filtering.
struct FrameTexture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> texels;
  bool filtered = false;
};

// Lets one test body check both drivers by bringing their textures to the same form. Gives nullopt
// for a missing frame or one of another class, so callers assert on the result before they read
// it.
std::optional<FrameTexture> TextureOf(const std::shared_ptr<TImage>& image, int index) {
  const auto frame = image->Frame(index);
  if (auto gl = std::dynamic_pointer_cast<TGLImageFrame>(frame)) {
    // Checked here so that every test that reads a GL texture through this helper also verifies
    // its horizontal edge mode.
    EXPECT_EQ(TextureParameter(*gl, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    return FrameTexture{gl->TextureWidth(), gl->TextureHeight(), TextureTexels(*gl),
                        TextureParameter(*gl, GL_TEXTURE_MAG_FILTER) == GL_LINEAR};
  }
  if (auto cpu = std::dynamic_pointer_cast<CpuImageFrame>(frame)) {
    // The texture as sampled: the picture with its padding, at the power-of-two size.
    const cpu::Texture& t = cpu->Texture();
    std::vector<uint8_t> bytes(static_cast<size_t>(t.width) * t.height * 4);
    for (int32_t y = 0; y < t.height; ++y)
      for (int32_t x = 0; x < t.width; ++x) {
        const uint32_t texel = t.At(x, y);
        // Copies the texel in memory order. The bytes match what GL_RGBA returns only while red is
        // the texel's first byte in memory.
        std::memcpy(&bytes[(static_cast<size_t>(y) * t.width + x) * 4], &texel, 4);
      }
    return FrameTexture{t.width, t.height, std::move(bytes), t.filtered};
  }
  return std::nullopt;
}

using ImageLoad = Images;

TEST_P(ImageLoad, PictureWithoutAlphaHasItsBlackKeyedAndIsFilteredLinearly) {
  // 4 x 4 black with a red 2 x 2 centre.
  std::vector<uint8_t> rgb(4 * 4 * 3, 0);
  // Each pixel takes three bytes, so (y * 4 + x) * 3 is its red byte: pixel (1, 1) starts at byte
  // 15. Green and blue stay 0.
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) rgb[(y * 4 + x) * 3] = 255;
  // Flags of -1 stand for the current defaults, which SetUp made masked and filtered; the flags
  // check below confirms it.
  auto image = LoadImageFile(RegisterPng("keyed_rgb.png", 4, 4, PNG_COLOR_TYPE_RGB, rgb), -1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->flags, ImageMasked | ImageFiltered);
  const auto pixmap = image->Lock(0, 1, 0);
  EXPECT_EQ(pixmap->format, Rgba8888);
  // Only alpha is compared. A keyed pixel's hidden color is taken from its neighbours, as
  // MaskedCellsAreKeyedOneByOne shows, so it need not remain black.
  EXPECT_EQ(pixmap->ReadPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(pixmap->ReadPixel(1, 1), 0xFFFF0000u);

  // A blue background tells a keyed pixel from one drawn in opaque black, which a black background
  // would hide.
  SetClearColor(0, 0, 255);
  ClearFrame();
  DrawImageFrame(image, 100, 100, 0);
  const Picture pic = Read();
  EXPECT_EQ(pic.At(100, 100), (Rgba{0, 0, 255, 255})) << "keyed black lets the background show";
  EXPECT_EQ(pic.At(101, 101), (Rgba{255, 0, 0, 255}));
  const auto texture = TextureOf(image, 0);
  ASSERT_TRUE(texture);
  EXPECT_TRUE(texture->filtered);
  if (IsGL()) {
    EXPECT_EQ(TextureParameter(*GLFrame(image, 0), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  }
}

// Counterpart of the test above: the default flags still ask for masking, but the source brings
// its own alpha, so black at alpha 255 must cover the blue background.
TEST_P(ImageLoad, PictureWithAlphaKeepsItsBlackOpaque) {
  const std::vector<uint8_t> rgba{0, 0, 0, 255, 255, 255, 255, 255};
  auto image = LoadImageFile(RegisterPng("opaque_black.png", 2, 1, PNG_COLOR_TYPE_RGBA, rgba), -1);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Lock(0, 1, 0)->ReadPixel(0, 0), 0xFF000000u);
  SetClearColor(0, 0, 255);
  ClearFrame();
  DrawImageFrame(image, 10, 10, 0);
  EXPECT_EQ(Read().At(10, 10), (Rgba{0, 0, 0, 255}));
}


// Masking keys only pixmaps whose format has no alpha of its own; those with alpha keep it, key
// color or not, whatever their channel order.
TEST_P(ImageLoad, MaskedPixmapKeepsItsAlphaInEveryFormatWithAlpha) {
  struct Case {
    int32_t format;
    bool keyed;
  };
  // The first three formats store alpha and must come through untouched. The last three cannot
  // hold the 0x80 written below, so their only transparency comes from the key: black ends at
  // alpha 0 and white at 255.
  for (const Case c : {Case{A8, false}, Case{Bgra8888, false}, Case{Rgba8888, false}, Case{I8, true},
                       Case{Bgr888, true}, Case{Rgb888, true}}) {
    // Half-transparent black (the key color) beside half-transparent white.
    auto pixmap = TPixmap::Create(2, 1, c.format, 4);
    pixmap->WritePixel(0, 0, 0x80000000u);
    pixmap->WritePixel(1, 0, 0x80FFFFFFu);
    auto image = LoadImageFile(pixmap, ImageMasked);
    ASSERT_TRUE(image) << "format " << c.format;
    const auto loaded = image->Lock(0, 1, 0);
    const uint32_t alpha0 = loaded->ReadPixel(0, 0) >> 24, alpha1 = loaded->ReadPixel(1, 0) >> 24;
    if (c.keyed) {
      EXPECT_EQ(alpha0, 0u) << "format " << c.format << ": black is the key";
      EXPECT_EQ(alpha1, 255u) << "format " << c.format;
    } else {
      EXPECT_EQ(loaded->format, c.format) << "a pixmap with alpha is taken as it is";
      EXPECT_EQ(alpha0, 0x80u) << "format " << c.format;
      EXPECT_EQ(alpha1, 0x80u) << "format " << c.format;
    }
  }
}
// Every refusal is a null image rather than an exception. The draw with a null image has no
// expectation of its own: it passes by returning normally, and the width of a null image is 0.
TEST_P(ImageLoad, MissingOrMalformedSourcesGiveNull) {
  EXPECT_FALSE(LoadImageFile("incbin::no_such_picture.png", -1));
  EXPECT_FALSE(LoadImageStrip("incbin::no_such_picture.png", 8, 8, 0, 1, -1));
  const auto pixmap = Solid(16, 16, Rgba8888, 0xFFFFFFFF);
  EXPECT_FALSE(LoadImageStrip(pixmap, 0, 8, 0, 1, 0)) << "cells of no width";
  EXPECT_FALSE(LoadImageStrip(pixmap, 8, 8, -1, 2, 0));
  DrawImageFrame(nullptr, 0, 0, 0);
  EXPECT_EQ(GetImageWidth(nullptr), 0);
}

TEST_P(ImageLoad, SettingsApplyToLaterLoads) {
  EXPECT_EQ(DefaultImageFlags(), 3);
  // Setting -1 leaves the defaults as they were, so the value that means "use the defaults" in a
  // load can never become the default itself.
  SetDefaultImageFlags(-1);
  EXPECT_EQ(DefaultImageFlags(), 3);
  SetDefaultImageFlags(ImageFiltered);
  SetImageMaskColor(255, 255, 255);
  SetAutoCenterHandle(1);
  // With automatic centring on, the handle is half the size: 10 x 6 gives (5, 3). White is already
  // the key color here, yet the pixmap keeps its Rgb888 format because the flags leave masking
  // out.
  auto image = LoadImageFile(Solid(10, 6, Rgb888, 0xFFFFFFFF), -1);
  EXPECT_EQ(image->flags, ImageFiltered);
  EXPECT_EQ(image->Lock(0, 1, 0)->format, Rgb888) << "not masked, so not keyed";
  EXPECT_EQ(image->handle_x, 5.0f);
  EXPECT_EQ(image->handle_y, 3.0f);
  SetDefaultImageFlags(ImageMasked);
  auto keyed = LoadImageFile(Solid(2, 2, Rgb888, 0xFFFFFFFF), -1);
  EXPECT_EQ(keyed->mask_r, 255);
  EXPECT_EQ(keyed->Lock(0, 1, 0)->ReadPixel(0, 0) >> 24, 0u) << "white is now the key";
}

using ImageStrip = Images;

TEST_P(ImageStrip, CellsAreTakenRowByRowAndCopiedOut) {
  // 256 x 192: 4 cells across, 3 down, each its own color.
  auto sheet = TPixmap::Create(256, 192, Rgb888, 4);
  // Red rises and green falls by 20 per cell, from (10, 250, 7) for cell 0 to (230, 30, 7) for
  // cell 11. Every value fits in a byte, so no two cells share a color.
  const auto cellColor = [](int c) { return 0xFF000000u | uint32_t(c * 20 + 10) << 16 | uint32_t(250 - c * 20) << 8 | 7; };
  // Windows share the sheet's pixels, so clearing one paints that cell in place. Cell 5 is column
  // 1, row 1, and starts at (64, 64).
  for (int c = 0; c < 12; ++c) sheet->Window((c % 4) * 64, (c / 4) * 64, 64, 64)->ClearPixels(cellColor(c));

  auto strip = LoadImageStrip(sheet, 64, 64, 0, 12, 0);
  ASSERT_TRUE(strip);
  ASSERT_EQ(strip->FrameCount(), 12);
  EXPECT_EQ(GetImageWidth(strip), 64);
  EXPECT_EQ(GetImageHeight(strip), 64);
  for (int k = 0; k < 12; ++k) {
    const auto cell = strip->Lock(k, 1, 0);
    EXPECT_EQ(cell->ReadPixel(0, 0), cellColor(k)) << "frame " << k;
    EXPECT_EQ(cell->ReadPixel(63, 63), cellColor(k)) << "frame " << k;
    // 64 pixels of 3 bytes make 192. A row of the sheet takes 768 bytes, the step a window on it
    // would need.
    EXPECT_EQ(cell->pitch, 192) << "a copy of its own, not a window on the sheet";
    EXPECT_FALSE(cell->_source);
  }
  // The sheet holds 4 * 3 = 12 cells, and first plus count may reach 12 but not pass it: 5 + 7 is
  // accepted below, while 0 + 13 and 5 + 8 are refused.
  EXPECT_FALSE(LoadImageStrip(sheet, 64, 64, 0, 13, 0));
  auto tail = LoadImageStrip(sheet, 64, 64, 5, 7, 0);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->Lock(0, 1, 0)->ReadPixel(0, 0), cellColor(5));
  EXPECT_FALSE(LoadImageStrip(sheet, 64, 64, 5, 8, 0));
  // 256 / 100 gives 2 cells across and 192 / 100 gives 1 down, so two cells exist and a third is
  // refused.
  EXPECT_TRUE(LoadImageStrip(sheet, 100, 100, 0, 2, 0)) << "pixels beyond whole cells are ignored";
  EXPECT_FALSE(LoadImageStrip(sheet, 100, 100, 0, 3, 0));
}

TEST_P(ImageStrip, RowStripGetsPowerOfTwoTexturesWithTheLastColumnCopied) {
  std::vector<uint8_t> rgb(300 * 5 * 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 300; ++x) {
      uint8_t* p = &rgb[(y * 300 + x) * 3];
      // Red wraps after 255, so columns 0 and 256 share red 0, but blue (1 and 129) still tells
      // them apart. Adding 1 to green and blue keeps every pixel off black, the key color.
      p[0] = uint8_t(x);
      p[1] = uint8_t(y * 40 + 1);
      p[2] = uint8_t(x / 2 + 1);
    }
  auto strip = LoadImageStrip(RegisterPng("rows.png", 300, 5, PNG_COLOR_TYPE_RGB, rgb), 300, 1, 0, 5, 1);
  ASSERT_TRUE(strip);
  for (int k = 0; k < 5; ++k) {
    DrawImageFrame(strip, 0, float(k), k);
    const auto texture = TextureOf(strip, k);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width, 512);
    EXPECT_EQ(texture->height, 1);
    if (auto frame = GLFrame(strip, k)) {
      // The picture fills only 300 of 512 columns, so its right edge lies at 300 / 512 =
      // 0.5859375. Dividing by a power of two is exact in float, which allows equality here.
      EXPECT_EQ(frame->u1, 300.0f / 512.0f);
      EXPECT_EQ(frame->v1, 1.0f);
      EXPECT_EQ(frame->uscale, 1.0f / 512.0f);
    }
    const auto& texels = texture->texels;
    const auto cell = strip->Lock(k, 1, 0);
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(0, std::memcmp(&texels[x * 4], cell->PixelPtr(x, 0), 4)) << "row " << k << " x " << x;
    }
    // Linear filtering at the picture's right edge mixes in the next texel. A repeat of column 299
    // there keeps the edge color, where transparent padding would darken or fade it.
    EXPECT_EQ(0, std::memcmp(&texels[300 * 4], &texels[299 * 4], 4)) << "last column copied into the padding";
  }
}

TEST_P(ImageStrip, PaddingRepeatsLastColumnRowAndCorner) {
  auto pixmap = TPixmap::Create(3, 3, Rgba8888, 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) pixmap->WritePixel(x, y, 0xFF000000u | uint32_t(x * 80) << 16 | uint32_t(y * 80) << 8);
  auto image = LoadImageFile(pixmap, 0);
  DrawImageFrame(image, 0, 0, 0);
  const auto texture = TextureOf(image, 0);
  ASSERT_TRUE(texture);
  // The texel lambda below steps by a fixed row length of 4, so the test must stop here if the
  // width differs.
  ASSERT_EQ(texture->width, 4);
  const auto& t = texture->texels;
  const auto texel = [&](int x, int y) { return std::vector<uint8_t>(&t[(y * 4 + x) * 4], &t[(y * 4 + x) * 4 + 4]); };
  for (int y = 0; y < 3; ++y) EXPECT_EQ(texel(3, y), texel(2, y)) << "row " << y;
  for (int x = 0; x < 3; ++x) EXPECT_EQ(texel(x, 3), texel(x, 2)) << "column " << x;
  EXPECT_EQ(texel(3, 3), texel(2, 2));
}

TEST_P(ImageStrip, MaskedCellsAreKeyedOneByOne) {
  // Cells of 2 x 1: [red, black] and [blue, black]. Keyed as one picture, the first black
  // pixel would take the mean of red and blue; keyed per cell it sees only red.
  auto sheet = TPixmap::Create(4, 1, Rgb888, 4);
  sheet->WritePixel(0, 0, 0xFFFF0000u);
  sheet->WritePixel(1, 0, 0xFF000000u);
  sheet->WritePixel(2, 0, 0xFF0000FFu);
  sheet->WritePixel(3, 0, 0xFF000000u);
  auto strip = LoadImageStrip(sheet, 2, 1, 0, 2, ImageMasked);
  ASSERT_TRUE(strip);
  // Alpha is 0 but red remains: the hidden color comes from the visible neighbour in the same
  // cell, so filtering across the border does not bring in black.
  EXPECT_EQ(strip->Lock(0, 1, 0)->ReadPixel(1, 0), 0x00FF0000u);
  EXPECT_EQ(strip->Lock(1, 1, 0)->ReadPixel(1, 0), 0x000000FFu);
  EXPECT_EQ(strip->Lock(1, 1, 0)->ReadPixel(0, 0), 0xFF0000FFu);
}

using ImageDraw = Images;

TEST_P(ImageDraw, ScaledFrameCoversTheDocumentedBox) {
  struct Case {
    float scale;
    bool centred;
    Box expected;
  };
  // Boxes exclude their right and bottom edges. At scale 2 the 16 x 8 image covers 32 x 16 pixels.
  // Centred, its handle (8, 4) is scaled too, so the box starts at (10 - 16, 20 - 8) = (-6, 12)
  // and ends at (26, 28).
  for (const Case& c : {Case{1, false, {10, 20, 26, 28}}, Case{2, false, {10, 20, 42, 36}},
                        Case{2, true, {-6, 12, 26, 28}}}) {
    auto image = LoadImageFile(Solid(16, 8, Rgba8888, 0xFFFFFFFF), 0);
    if (c.centred) CenterImageHandle(image);
    SetDrawScale(1, 1);
    ClearFrame();
    SetDrawScale(c.scale, c.scale);
    DrawImageFrame(image, 10, 20, 0);
    const Picture pic = Read();
    // Pixels left of the screen cannot be read back, so the expected box is cut at x = 0.
    const Box e{std::max(c.expected.x0, 0), c.expected.y0, c.expected.x1, c.expected.y1};
    EXPECT_EQ(pic.Extent(IsWhite), e) << "scale " << c.scale << (c.centred ? " centred" : "");
    // The extent is only a bounding box and would also match a shape with holes, so this requires
    // every pixel inside to be white.
    EXPECT_EQ(pic.Count([&](int x, int y, const Rgba& p) { return e.Contains(x, y) && !IsWhite(p); }), 0);
  }
}

TEST_P(ImageDraw, TexelsAreModulatedByColorAndBlendedByMode) {
  // Four white texels with alphas 100, 127, 128 and 200, each stretched to 10 x 10.
  auto pixmap = TPixmap::Create(4, 1, Rgba8888, 4);
  const uint32_t alphas[] = {100, 127, 128, 200};
  for (int x = 0; x < 4; ++x) pixmap->WritePixel(x, 0, alphas[x] << 24 | 0xFFFFFF);
  auto image = LoadImageFile(pixmap, 0);
  SetDrawScale(10, 10);
  struct Case {
    int32_t mode;
    float alpha;
    std::array<int, 4> red;  // red channel read at each texel over black
  };
  // Masked drawing keeps a texel when its alpha times the draw alpha reaches about one half, then
  // draws it opaque: 127 / 255 is dropped and 128 / 255 kept; at 0.8, 200 gives 0.63 and 128 only
  // 0.40. Alpha blending of white over black yields the product itself, so 127 at 0.5 gives 63.5,
  // within the tolerance of 1.
  for (const Case& c : {Case{BlendMasked, 1.0f, {0, 0, 255, 255}}, Case{BlendMasked, 0.6f, {0, 0, 0, 0}},
                        Case{BlendMasked, 0.8f, {0, 0, 0, 255}}, Case{BlendAlpha, 1.0f, {100, 127, 128, 200}},
                        Case{BlendAlpha, 0.5f, {50, 63, 64, 100}}}) {
    SetBlendMode(c.mode);
    SetDrawAlpha(1.0f);
    ClearFrame();
    SetDrawAlpha(c.alpha);
    SetDrawColor(255, 255, 255);
    DrawImageFrame(image, 0, 0, 0);
    const Picture pic = Read();
    for (int x = 0; x < 4; ++x) {
      EXPECT_NEAR(pic.At(x * 10 + 5, 5)[0], c.red[x], 1) << "mode " << c.mode << " alpha " << c.alpha << " texel " << x;
    }
  }
  SetBlendMode(BlendSolid);
  SetDrawAlpha(1.0f);
  SetDrawColor(255, 0, 128);
  DrawImageFrame(image, 0, 0, 0);
  // x = 35 falls in the fourth texel, which covers pixels 30 to 39. Solid mode does not blend, so
  // that texel's alpha of 200 is stored in the frame as it is.
  EXPECT_EQ(Read().At(35, 5), (Rgba{255, 0, 128, 200})) << "the color multiplies the texels";
}

// If texturing stayed on after the image, the shapes would pick up its red texels. The probes at
// 24, 44, 65 and 80 hit the rectangle, oval, line and point in turn.
TEST_P(ImageDraw, PrimitivesAfterAnImageAreUntextured) {
  auto red = LoadImageFile(Solid(8, 8, Rgba8888, 0xFFFF0000), 0);
  DrawImageFrame(red, 0, 0, 0);
  FillRect(20, 0, 8, 8);
  FillOval(40, 0, 8, 8);
  DrawLineSegment(60, 4, 70, 4);
  PlotPoint(80, 4);
  const Picture pic = Read();
  EXPECT_EQ(pic.At(4, 4), (Rgba{255, 0, 0, 255}));
  for (int x : {24, 44, 65, 80}) EXPECT_EQ(pic.At(x, 4), (Rgba{255, 255, 255, 255})) << "x " << x;
  if (!IsGL()) return;
  const auto switches = GLDriver().GLStateChanges().texturingSwitches;
  FillRect(20, 0, 8, 8);
  FillRect(20, 0, 8, 8);
  EXPECT_EQ(GLDriver().GLStateChanges().texturingSwitches, switches) << "already off: not switched again";
}

using ImageFrames = Images;
using GLTextures = Images;

TEST_P(ImageFrames, MadeOnFirstDrawAndReusedAfter) {
  auto image = LoadImageFile(Solid(8, 8, Rgba8888, 0xFFFFFFFF), 0);
  EXPECT_EQ(image->seqs[0], 0) << "loading makes no texture";
  EXPECT_FALSE(image->frames[0]);
  DrawImageFrame(image, 0, 0, 0);
  const auto first = image->frames[0];
  ASSERT_TRUE(first);
  // A frame is stamped with the graphics sequence it was made under; 0 means there is none. This
  // stamp is how a frame from an earlier display can be told from a current one.
  EXPECT_EQ(image->seqs[0], GraphicsSequence());
  const auto binds = GLDriver().GLStateChanges().textureBinds;
  DrawImageFrame(image, 0, 0, 0);
  EXPECT_EQ(image->frames[0], first);
  if (IsGL()) {
    EXPECT_EQ(GLDriver().GLStateChanges().textureBinds, binds) << "the bound texture is not bound again";
  }
  // The last argument asks for write access. The pixels may change after that, so the texture made
  // from them is dropped and the next draw builds a new one; the read-only locks elsewhere pass 0.
  image->Lock(0, 1, 1);
  EXPECT_FALSE(image->frames[0]) << "locking for writing drops the frame";
  EXPECT_EQ(image->seqs[0], 0);
  EXPECT_FALSE(image->Frame(1)) << "no such frame";
}

TEST_P(GLTextures, SecondDisplayRebuildsOnFirstUseAndLeavesNewTexturesAlone) {
  auto red = LoadImageFile(Solid(8, 8, Rgba8888, 0xFFFF0000), 0);
  auto green = LoadImageFile(Solid(8, 8, Rgba8888, 0xFF00FF00), 0);
  DrawImageFrame(red, 0, 0, 0);
  const int32_t oldSeq = red->seqs[0];
  const uint32_t oldName = GLFrame(red, 0)->name;

  // Opening a second display replaces the GL context, so texture names from the first one no
  // longer refer to red's texture.
  ASSERT_TRUE(OpenDisplay(kWidth, kHeight, 0, 0, 0)) << LastDisplayError();
  DrawImageFrame(green, 0, 0, 0);  // the new context's first texture
  const uint32_t greenName = GLFrame(green, 0)->name;
  ASSERT_EQ(greenName, oldName) << "each context hands out the same first name: the case under test";
  DrawImageFrame(red, 20, 0, 0);  // rebuilt; releasing the stale frame must not delete greenName
  EXPECT_NE(red->seqs[0], oldSeq);
  EXPECT_EQ(red->seqs[0], GraphicsSequence());
  EXPECT_TRUE(glIsTexture(greenName));
  // Draws both again after the rebuild. Had releasing red's old frame deleted the shared name,
  // green's square would have lost its texture here.
  ClearFrame();
  DrawImageFrame(green, 0, 0, 0);
  DrawImageFrame(red, 20, 0, 0);
  const Picture pic = Read();
  EXPECT_EQ(pic.At(4, 4), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pic.At(24, 4), (Rgba{255, 0, 0, 255}));
}

TEST_P(GLTextures, ReleasedTextureNameIsNotTakenAsStillBound) {
  auto red = LoadImageFile(Solid(8, 8, Rgba8888, 0xFFFF0000), 0);
  DrawImageFrame(red, 0, 0, 0);
  const uint32_t name = GLFrame(red, 0)->name;
  // This is the image's only owner, so its frame and texture go with it. GL then reverts the
  // binding to 0, and the driver's cached name must follow.
  red.reset();  // deletes the bound texture, which GL unbinds
  EXPECT_FALSE(glIsTexture(name));
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(GLDriver().BoundTexture(), static_cast<uint32_t>(bound)) << "the cache agrees with GL";
  // GL may hand the freed name out again. If the cache still held it, the driver would take the
  // new texture for bound, skip the bind and draw without it.
  auto green = LoadImageFile(Solid(8, 8, Rgba8888, 0xFF00FF00), 0);
  DrawImageFrame(green, 0, 0, 0);
  EXPECT_EQ(Read().At(4, 4), (Rgba{0, 255, 0, 255}));
}

TEST_P(GLTextures, MipmappedImageHasEveryLevel) {
  auto image = LoadImageFile(Solid(8, 4, Rgba8888, 0xFF102030), ImageMipmapped | ImageFiltered);
  DrawImageFrame(image, 0, 0, 0);
  auto frame = GLFrame(image, 0);
  ASSERT_TRUE(frame);
  // Besides checking the filter, this call leaves the frame's texture bound, which the level
  // queries below depend on.
  EXPECT_EQ(TextureParameter(*frame, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  // Each side halves until it reaches 1 and then stays there while the other goes on, so 8 x 4
  // needs four levels.
  const int sizes[][2] = {{8, 4}, {4, 2}, {2, 1}, {1, 1}};
  for (int level = 0; level < 4; ++level) {
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, sizes[level][0]) << "level " << level;
    EXPECT_EQ(h, sizes[level][1]) << "level " << level;
  }
  // Level 3 is a single texel, so four bytes are enough. Averaging one solid color leaves it
  // unchanged, and ARGB 0xFF102030 reads back as the bytes 10 20 30 FF.
  std::vector<uint8_t> texel(4);
  glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
  EXPECT_EQ(texel, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));
  auto nearest = LoadImageFile(Solid(4, 4, Rgba8888, 0xFFFFFFFF), ImageMipmapped);
  DrawImageFrame(nearest, 0, 0, 0);
  EXPECT_EQ(TextureParameter(*GLFrame(nearest, 0), GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
  EXPECT_EQ(TextureParameter(*GLFrame(nearest, 0), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

// Needs no display, since the test for an acceptable size is passed in as a function. Sides are
// first rounded up to powers of two, with 0 becoming 1, and then halved together: 256 x 192 goes
// 256 x 256, 128 x 128, 64 x 64, while 300 x 1 goes from 512 down to 64 with its height held at 1.
TEST(TextureSize, HalvesEachSideAboveOneUntilAccepted) {
  const auto all = [](int32_t, int32_t) { return true; };
  const auto upTo64 = [](int32_t w, int32_t h) { return w <= 64 && h <= 64; };
  struct Case {
    int32_t w, h;
    std::function<bool(int32_t, int32_t)> accepts;
    int32_t texW, texH;
  };
  const Case cases[] = {{300, 1, all, 512, 1},   {64, 64, all, 64, 64}, {65, 3, all, 128, 4}, {1, 1, all, 1, 1},
                        {0, 0, all, 1, 1},       {256, 192, upTo64, 64, 64}, {300, 1, upTo64, 64, 1}};
  for (const Case& c : cases) {
    const TextureSize size = ChooseTextureSize(c.w, c.h, c.accepts);
    EXPECT_EQ(size.width, c.texW) << c.w << " x " << c.h;
    EXPECT_EQ(size.height, c.texH) << c.w << " x " << c.h;
  }
  try {
    // With every size refused, halving reaches 1 x 1 and has nowhere left to go, so the function
    // must throw instead of looping forever.
    ChooseTextureSize(4, 4, [](int32_t, int32_t) { return false; });
    FAIL() << "no size accepted must raise";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Unable to calculate tex size");
  }
}

INSTANTIATE_FOR_BOTH_DRIVERS(ImageLoad);
INSTANTIATE_FOR_BOTH_DRIVERS(ImageStrip);
INSTANTIATE_FOR_BOTH_DRIVERS(ImageDraw);
INSTANTIATE_FOR_BOTH_DRIVERS(ImageFrames);
// Runs with OpenGL alone: these tests dereference GLFrame's result, which is null for CPU frames,
// and query GL about texture names directly.
INSTANTIATE_TEST_SUITE_P(OpenGL, GLTextures, ::testing::Values(Render2DChoice::OpenGL), DriverName);

}  // namespace

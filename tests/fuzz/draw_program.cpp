/*
 * Turns a byte string into a list of drawing operations, then either prints that list as source or
 * performs it on the current display. One forward-only reader feeds the generators, so adding,
 * dropping or reordering a read changes what the later bytes of an existing input mean. The images
 * come first, then the operations, which refer to images by index. The slots of `f` and `i` that
 * MakeOp fills for a kind are the ones ToCpp and Play read back, so these three switches must
 * change together.
 */
#include "fuzz/draw_program.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "gfx/image.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "platform/display.h"

namespace drawfuzz {
namespace {

// These two reach the drawing calls only through Alpha's table; the tables for positions, sizes,
// angles and scales hold finite values.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A cursor over borrowed bytes, which must outlive it. No read can fail, so the generators need no
// error path.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // The cursor stops at the end instead of running on, which keeps Done true however many zeros
  // are read after that.
  uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  uint32_t U16() { return uint32_t(Byte()) | uint32_t(Byte()) << 8; }
  uint32_t U32() { return U16() | U16() << 16; }
  // True as soon as the last byte is taken, and at once for empty input.
  bool Done() const { return at_ >= bytes_.size(); }
  // The table's length is deduced from the array, so entries can be added freely up to 256, beyond
  // which one byte cannot reach them. Repeating an entry makes it likelier, and exhausted input
  // picks entry 0.
  template <class T, size_t N>
  T Pick(const T (&table)[N]) {
    return table[Byte() % N];
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// A position along a side of `extent` pixels: mostly on or near the frame, on whole, half and
// finer fractions (where the rasterisers' rules decide), now and then far outside it.
float Coordinate(Reader& r, float extent) {
  static const float kFractions[] = {0.0f, 0.5f, 0.25f, 0.75f, 0.125f, 1.0f / 256, 0.5f - 1.0f / 1024,
                                     0.5f + 1.0f / 1024, 255.0f / 256, 1.0f / 16};
  static const float kFar[] = {-1.0e5f, 1.0e5f, -1.0e10f, 1.0e10f, -0.0f, 65536.5f, -65536.5f, 1.0e-30f,
                               524288.0f, -600000.0f, 4096.25f, -2048.75f};
  // Of the 16 values, 0 to 7 give a grid position plus a fraction, 8 to 11 an even spread, 12 a
  // far value, and 13 to 15 a spot beside an edge or centre.
  const uint8_t how = r.Byte() % 16;
  // Eight pixels of margin on each side: for an extent of 80 the span is 96, so the whole part
  // below runs from -8 to 87.
  const float span = extent + 16.0f;
  if (how < 8) return float(int32_t(r.U16() % uint32_t(span))) - 8.0f + r.Pick(kFractions);
  if (how < 12) return float(r.U16()) / 65535.0f * span - 8.0f;
  if (how == 12) return r.Pick(kFar);
  // Just off a pixel's edge or centre.
  const float base = float(int32_t(r.U16() % uint32_t(span))) - 8.0f + ((how & 1) ? 0.5f : 0.0f);
  // The nudge runs from -128/65536 to 127/65536, under 1/500 of a pixel either way. Odd `how` (13,
  // 15) starts from a centre, 14 from an edge.
  return base + float(int32_t(r.Byte()) - 128) / 65536.0f;
}

// A width or height: mostly small and positive, also zero, negative, tiny and huge.
float Extent(Reader& r, float extent) {
  static const float kOdd[] = {0.0f, -0.0f, -1.0f, -7.5f, 0.5f, 1.0f / 256, 1.0e-20f, 1.0e6f, -1.0e6f,
                               1.0f, 2.0f, 3.0f};
  // One in eight takes an odd value, three in eight a whole number plus quarters, and the rest a
  // smooth spread up to 1.25 times the side, so a shape can be larger than the frame.
  const uint8_t how = r.Byte() % 8;
  if (how == 0) return r.Pick(kOdd);
  if (how < 4) return float(r.U16() % uint32_t(extent + 8)) + float(r.Byte() % 4) * 0.25f;
  return float(r.U16()) / 65535.0f * (extent * 1.25f);
}

// Seven in eight are ordinary levels from 0 to 255; the table adds values outside that range, up
// to the limits of the integer type.
int32_t Channel(Reader& r) {
  static const int32_t kOdd[] = {0, 255, 1, 254, 127, 128, -1, 256, -100000, 100000, INT32_MIN, INT32_MAX};
  const uint8_t how = r.Byte() % 8;
  if (how == 0) return r.Pick(kOdd);
  return r.Byte();
}

// A quarter comes from the table, a quarter is an exact multiple of 1/255, and half falls on the
// finer 1/65535 steps, mostly between two 8-bit levels.
float Alpha(Reader& r) {
  static const float kOdd[] = {0.0f, 1.0f, 0.5f, 127.0f / 255, 128.0f / 255, 1.0f / 255, 254.0f / 255, -0.5f,
                               1.5f, kNaN, kInf, -kInf, 0.999f, 0.001f};
  const uint8_t how = r.Byte() % 4;
  if (how == 0) return r.Pick(kOdd);
  if (how == 1) return float(r.Byte()) / 255.0f;
  return float(r.U16()) / 65535.0f;
}

float LineWidth(Reader& r) {
  static const float kWidths[] = {1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 1.5f, 2.5f, 1.49f, 0.0f, -2.0f, 7.0f, 16.0f};
  return r.Pick(kWidths);
}

// An odd first byte takes a listed angle, an even one a spread from -360 to 360. Exhausted input
// therefore gives -360, not 0.
float Rotation(Reader& r) {
  static const float kAngles[] = {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 45.0f, 30.0f, 360.0f, 720.0f + 45.0f,
                                  1.0e6f, -1.0e-3f, 0.5f, 89.99f};
  if (r.Byte() % 2) return r.Pick(kAngles);
  return float(r.U16()) / 65535.0f * 720.0f - 360.0f;
}

// The spread covers -3 to 3, so mirrored and nearly collapsed shapes occur as well. Exhausted
// input gives -3.
float ScaleFactor(Reader& r) {
  static const float kScales[] = {1.0f, 1.0f, 2.0f, 0.5f, -1.0f, 0.0f, 3.0f, 1.5f, 0.25f, -2.0f, 1.0e-3f, 100.0f,
                                  1.0f / 3, 0.999f};
  if (r.Byte() % 2) return r.Pick(kScales);
  return float(r.U16()) / 65535.0f * 6.0f - 3.0f;
}

// Usually from 10 below zero to 10 past the side: for 80, the remainder is 0 to 100 and the result
// -10 to 90. Sizes use this too, so they can be zero or negative.
int32_t ViewportValue(Reader& r, int32_t extent) {
  static const int32_t kOdd[] = {0, -1, -50, 100000, -100000, 1, 2};
  if (r.Byte() % 6 == 0) return r.Pick(kOdd);
  return int32_t(r.U16() % uint32_t(extent + 21)) - 10;
}

// The alpha is a free byte a quarter of the time and otherwise a table value, opaque in half the
// entries. Each texel takes six bytes on either path.
uint32_t Texel(Reader& r) {
  static const uint32_t kAlphas[] = {0xFF, 0x00, 0x7F, 0x80, 0xFF, 0xFF};
  const uint8_t how = r.Byte() % 4;
  const uint32_t rgb = r.U32() & 0xFFFFFFu;
  const uint32_t alpha = how == 0 ? r.Byte() : r.Pick(kAlphas);
  return alpha << 24 | rgb;
}

ImageSpec MakeImage(Reader& r) {
  ImageSpec s;
  static const int32_t kSides[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 31, 32};
  s.width = r.Pick(kSides);
  s.height = r.Pick(kSides);
  s.frames = 1 + r.Byte() % 3;
  const uint8_t flags = r.Byte();
  s.flags = ((flags & 1) ? ImageFiltered : 0) | ((flags & 2) ? ImageMasked : 0);
  s.withAlpha = (flags & 4) == 0;
  s.centered = (flags & 8) != 0;
  // Texels drawn from a small palette (so that keying finds its color) or at random.
  const uint32_t palette[4] = {Texel(r), Texel(r), Texel(r), Texel(r)};
  // The key is the first palette color without its alpha: 0x80123456 gives the mask 18, 52, 86. It
  // is filled in even when the image is not masked.
  const uint32_t key = palette[0] & 0xFFFFFFu;
  s.mask[0] = int32_t(key >> 16 & 0xFF);
  s.mask[1] = int32_t(key >> 8 & 0xFF);
  s.mask[2] = int32_t(key & 0xFF);
  s.texels.resize(size_t(s.width) * s.height * s.frames);
  const bool random = (flags & 16) != 0;
  // A palette texel costs one byte, so an image of 32 x 32 with 3 frames takes 3072 and can use up
  // a short input. The texels left over then all get palette[0], the key color.
  for (uint32_t& t : s.texels) t = random ? Texel(r) : palette[r.Byte() % 4];
  return s;
}

// Builds one operation. Slots a kind does not use keep the zeros of Op's defaults.
Op MakeOp(Reader& r, float w, float h, int32_t imageCount) {
  // Primitives come up more often than state changes.
  static const OpKind kKinds[] = {
      OpKind::Color, OpKind::Color, OpKind::Alpha, OpKind::Alpha, OpKind::Blend, OpKind::Blend,
      OpKind::ClearColor, OpKind::Clear, OpKind::LineWidth, OpKind::Rotation, OpKind::Scale, OpKind::Viewport,
      OpKind::Origin, OpKind::Handle, OpKind::Point, OpKind::Point, OpKind::Line, OpKind::Line, OpKind::Line,
      OpKind::Rect, OpKind::Rect, OpKind::Rect, OpKind::Oval, OpKind::Oval, OpKind::Oval, OpKind::Image,
      OpKind::Image, OpKind::Image, OpKind::Image,
  };
  Op op;
  op.kind = r.Pick(kKinds);
  switch (op.kind) {
    case OpKind::Color:
    case OpKind::ClearColor:
      for (int k = 0; k < 3; ++k) op.i[k] = Channel(r);
      break;
    case OpKind::Alpha: op.f[0] = Alpha(r); break;
    case OpKind::Blend: {
      static const int32_t kModes[] = {BlendMasked, BlendSolid, BlendAlpha, BlendAdditive, BlendMultiply,
                                       BlendAlpha,  BlendAdditive, BlendMultiply, 0, 6, -1};
      op.i[0] = r.Pick(kModes);
      break;
    }
    case OpKind::Clear: break;
    case OpKind::LineWidth: op.f[0] = LineWidth(r); break;
    case OpKind::Rotation: op.f[0] = Rotation(r); break;
    case OpKind::Scale:
      op.f[0] = ScaleFactor(r);
      // Half of the scales are the same on both axes.
      op.f[1] = r.Byte() % 2 ? op.f[0] : ScaleFactor(r);
      break;
    case OpKind::Viewport:
      // A quarter of the viewports cover the whole frame, so a program can draw widely again after
      // a narrow one.
      if (r.Byte() % 4 == 0) {
        op.i[0] = op.i[1] = 0;
        op.i[2] = int32_t(w);
        op.i[3] = int32_t(h);
        break;
      }
      op.i[0] = ViewportValue(r, int32_t(w));
      op.i[1] = ViewportValue(r, int32_t(h));
      op.i[2] = ViewportValue(r, int32_t(w));
      op.i[3] = ViewportValue(r, int32_t(h));
      break;
    case OpKind::Origin:
    case OpKind::Handle:
      if (r.Byte() % 3 == 0) break;  // back to zero
      // Halved because these offsets add to the positions: for a side of 80 the usual range
      // shrinks from about -8 to 88 down to -4 to 44.
      op.f[0] = Coordinate(r, w) * 0.5f;
      op.f[1] = Coordinate(r, h) * 0.5f;
      break;
    case OpKind::Point:
      op.f[0] = Coordinate(r, w);
      op.f[1] = Coordinate(r, h);
      break;
    case OpKind::Line:
      for (int k = 0; k < 4; ++k) op.f[k] = Coordinate(r, k % 2 ? h : w);
      // Axis-aligned and diagonal lines too, where the diamond rule's ties are.
      switch (r.Byte() % 6) {
        // Each case overwrites part of the second end: level, upright, or at 45 degrees. With ends
        // (10, 5) and (30, y), the third sets y to 5 + (30 - 10) = 25.
        case 0: op.f[3] = op.f[1]; break;
        case 1: op.f[2] = op.f[0]; break;
        case 2: op.f[3] = op.f[1] + (op.f[2] - op.f[0]); break;
        default: break;
      }
      op.i[0] = r.Byte() % 2;
      break;
    case OpKind::Rect:
    case OpKind::Oval:
      op.f[0] = Coordinate(r, w);
      op.f[1] = Coordinate(r, h);
      op.f[2] = Extent(r, w);
      op.f[3] = Extent(r, h);
      break;
    case OpKind::Image:
      // With 3 images the index is 0 to 3, and 3 names none. With no images the index is 0 and no
      // byte is read; Play skips both.
      op.i[0] = imageCount == 0 ? 0 : int32_t(r.Byte() % (imageCount + 1));  // one past the end: none
      op.i[1] = int32_t(r.Byte() % 5) - 1;                                    // -1 and too large too
      op.f[0] = Coordinate(r, w);
      op.f[1] = Coordinate(r, h);
      break;
  }
  return op;
}

// NaN and infinity need their macro names, since printf's text for them is no C++ literal.
// Widening to double is exact, so the hexadecimal text gives back the same float.
std::string Float(float v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INFINITY" : "-INFINITY";
  char text[64];
  std::snprintf(text, sizeof text, "%af", double(v));
  return text;
}

// Needs exactly width * height * frames texels, as MakeImage makes them; the loops do not check.
// In a 4 x 3 image, pixel (2, 1) of frame 1 is texel 12 + 4 + 2 = 18.
std::shared_ptr<TImage> BuildImage(const ImageSpec& s) {
  auto image = TImage::Create(s.width, s.height, s.frames, s.flags, s.mask[0], s.mask[1], s.mask[2]);
  const size_t cell = size_t(s.width) * s.height;
  for (int32_t f = 0; f < s.frames; ++f) {
    auto pixmap = TPixmap::Create(s.width, s.height, s.withAlpha ? Rgba8888 : Rgb888);
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) pixmap->WritePixel(x, y, s.texels[f * cell + size_t(y) * s.width + x]);
    image->SetPixmap(f, std::move(pixmap));
  }
  if (s.centered) CenterImageHandle(image);
  return image;
}

}  // namespace

// Reads the image count, the images, the operation count, the line switch and then the operations,
// in that order.
DrawProgram DrawProgram::FromBytes(std::span<const uint8_t> bytes, int32_t width, int32_t height) {
  Reader r(bytes);
  DrawProgram p;
  const float w = float(width), h = float(height);
  const int32_t imageCount = r.Byte() % 4;
  for (int32_t i = 0; i < imageCount; ++i) p.images.push_back(MakeImage(r));
  const int32_t opCount = 4 + r.Byte() % 40;
  // Lines only in a quarter of the programs: their comparison is not exact (draw_comparison.h).
  const bool lines = r.Byte() % 4 == 0;
  // The count, 4 to 43, is only an upper bound: the loop ends when the bytes do, so empty input or
  // one used up by its images gives no operations. An operation begun on the last bytes is
  // completed with zeros.
  for (int32_t i = 0; i < opCount && !r.Done(); ++i) {
    Op op = MakeOp(r, w, h, imageCount);
    // Changed after MakeOp has read its bytes, so the operations that follow are the same either
    // way. The line's second end now serves as width and height, which can be negative.
    if (op.kind == OpKind::Line && !lines) op.kind = OpKind::Rect;
    p.ops.push_back(op);
  }
  return p;
}

// Looks only at the image index and flag, so an image drawn fully outside the frame or with a
// frame number out of range still counts. A negative index would become huge as size_t and fail
// the bound.
bool DrawProgram::DrawsFiltered() const {
  for (const Op& op : ops)
    if (op.kind == OpKind::Image && size_t(op.i[0]) < images.size() && (images[size_t(op.i[0])].flags & ImageFiltered))
      return true;
  return false;
}

// Not the opposite of DrawsFiltered: a program with both sorts of image satisfies both, and one
// without image operations neither.
bool DrawProgram::DrawsNearest() const {
  for (const Op& op : ops)
    if (op.kind == OpKind::Image && size_t(op.i[0]) < images.size() &&
        !(images[size_t(op.i[0])].flags & ImageFiltered))
      return true;
  return false;
}

bool DrawProgram::DrawsLines() const {
  for (const Op& op : ops)
    if (op.kind == OpKind::Line) return true;
  return false;
}

std::string DrawProgram::ToCpp() const {
  std::string out;
  char line[512];
  for (size_t k = 0; k < images.size(); ++k) {
    const ImageSpec& s = images[k];
    std::snprintf(line, sizeof line, "// image %zu: %dx%d, %d frame(s), flags %d, %s, %s, mask %d %d %d, texels", k,
                  s.width, s.height, s.frames, s.flags, s.withAlpha ? "RGBA" : "RGB",
                  s.centered ? "centred" : "handle at 0, 0", s.mask[0], s.mask[1], s.mask[2]);
    out += line;
    for (size_t t = 0; t < s.texels.size(); ++t) {
      // Eight texels to a row, and each row opens with its own comment marks so that the output
      // stays valid source.
      std::snprintf(line, sizeof line, "%s0x%08X", t % 8 == 0 ? "\n//  " : " ", s.texels[t]);
      out += line;
    }
    out += "\n";
  }
  for (const Op& op : ops) {
    const float* f = op.f;
    const int32_t* i = op.i;
    switch (op.kind) {
      case OpKind::Color: std::snprintf(line, sizeof line, "SetDrawColor(%d, %d, %d);", i[0], i[1], i[2]); break;
      case OpKind::ClearColor: std::snprintf(line, sizeof line, "SetClearColor(%d, %d, %d);", i[0], i[1], i[2]); break;
      // The string from Float is a temporary that lives until the end of the full statement, so
      // its pointer holds for the snprintf call. Keeping the pointer in a variable first would
      // leave it dangling.
      case OpKind::Alpha: std::snprintf(line, sizeof line, "SetDrawAlpha(%s);", Float(f[0]).c_str()); break;
      case OpKind::Blend: std::snprintf(line, sizeof line, "SetBlendMode(%d);", i[0]); break;
      case OpKind::Clear: std::snprintf(line, sizeof line, "ClearFrame();"); break;
      case OpKind::LineWidth: std::snprintf(line, sizeof line, "SetDrawLineWidth(%s);", Float(f[0]).c_str()); break;
      case OpKind::Rotation: std::snprintf(line, sizeof line, "SetDrawRotation(%s);", Float(f[0]).c_str()); break;
      case OpKind::Scale:
        std::snprintf(line, sizeof line, "SetDrawScale(%s, %s);", Float(f[0]).c_str(), Float(f[1]).c_str());
        break;
      case OpKind::Viewport:
        std::snprintf(line, sizeof line, "SetDrawViewport(%d, %d, %d, %d);", i[0], i[1], i[2], i[3]);
        break;
      case OpKind::Origin:
        std::snprintf(line, sizeof line, "SetDrawOrigin(%s, %s);", Float(f[0]).c_str(), Float(f[1]).c_str());
        break;
      case OpKind::Handle:
        std::snprintf(line, sizeof line, "SetDrawHandle(%s, %s);", Float(f[0]).c_str(), Float(f[1]).c_str());
        break;
      case OpKind::Point:
        std::snprintf(line, sizeof line, "PlotPoint(%s, %s);", Float(f[0]).c_str(), Float(f[1]).c_str());
        break;
      case OpKind::Line:
        std::snprintf(line, sizeof line, "DrawLineSegment(%s, %s, %s, %s, %d);", Float(f[0]).c_str(),
                      Float(f[1]).c_str(), Float(f[2]).c_str(), Float(f[3]).c_str(), i[0]);
        break;
      case OpKind::Rect:
      case OpKind::Oval:
        std::snprintf(line, sizeof line, "%s(%s, %s, %s, %s);", op.kind == OpKind::Rect ? "FillRect" : "FillOval",
                      Float(f[0]).c_str(), Float(f[1]).c_str(), Float(f[2]).c_str(), Float(f[3]).c_str());
        break;
      case OpKind::Image:
        std::snprintf(line, sizeof line, "DrawImageFrame(image[%d], %s, %s, %d);", i[0], Float(f[0]).c_str(),
                      Float(f[1]).c_str(), i[1]);
        break;
    }
    out += line;
    out += "\n";
  }
  return out;
}

// Sets each piece of drawing state the operations can change before it runs them, because state
// outlives a play: without this, a frame would depend on the program played before it.
void Play(const DrawProgram& program) {
  SetBlendMode(BlendMasked);
  SetDrawColor(255, 255, 255);
  SetDrawAlpha(1.0f);
  SetClearColor(0, 0, 0);
  SetDrawLineWidth(1.0f);
  SetDrawRotation(0.0f);
  SetDrawScale(1.0f, 1.0f);
  // The size comes from the current display, not from the one given to FromBytes.
  SetDrawViewport(0, 0, DisplayWidth(), DisplayHeight());
  SetDrawOrigin(0.0f, 0.0f);
  SetDrawHandle(0.0f, 0.0f);
  // Must follow the clear color and the viewport, or the frame could start from what an earlier
  // play left in them.
  ClearFrame();
  // Holds the images until the last operation is done, in the order of `program.images`, so that
  // the operations' indices fit.
  std::vector<std::shared_ptr<TImage>> images;
  for (const ImageSpec& s : program.images) images.push_back(BuildImage(s));
  for (const Op& op : program.ops) {
    const float* f = op.f;
    const int32_t* i = op.i;
    switch (op.kind) {
      case OpKind::Color: SetDrawColor(i[0], i[1], i[2]); break;
      case OpKind::ClearColor: SetClearColor(i[0], i[1], i[2]); break;
      case OpKind::Alpha: SetDrawAlpha(f[0]); break;
      case OpKind::Blend: SetBlendMode(i[0]); break;
      case OpKind::Clear: ClearFrame(); break;
      case OpKind::LineWidth: SetDrawLineWidth(f[0]); break;
      case OpKind::Rotation: SetDrawRotation(f[0]); break;
      case OpKind::Scale: SetDrawScale(f[0], f[1]); break;
      case OpKind::Viewport: SetDrawViewport(i[0], i[1], i[2], i[3]); break;
      case OpKind::Origin: SetDrawOrigin(f[0], f[1]); break;
      case OpKind::Handle: SetDrawHandle(f[0], f[1]); break;
      case OpKind::Point: PlotPoint(f[0], f[1]); break;
      case OpKind::Line: DrawLineSegment(f[0], f[1], f[2], f[3], i[0]); break;
      case OpKind::Rect: FillRect(f[0], f[1], f[2], f[3]); break;
      case OpKind::Oval: FillOval(f[0], f[1], f[2], f[3]); break;
      case OpKind::Image:
        // Only the image index is checked here. The frame number goes through as it is, so the
        // drawing layer meets -1 and numbers past the last frame.
        if (size_t(i[0]) < images.size()) DrawImageFrame(images[size_t(i[0])], f[0], f[1], i[1]);
        break;
    }
  }
}

}  // namespace drawfuzz

#pragma once
// A short frame of drawing calls made from arbitrary bytes: every primitive, blend mode, color
// and alpha, transform, viewport and image frame (nearest and filtered) of the drawing layer,
// with values from the ordinary to the degenerate. Any byte string is a program (bytes past the
// end read as zero), so a fuzzer's mutations and a seeded random generator both make programs.
// A program is played through the front end on whatever display is current, so two drivers can
// be given the very same calls, and it prints as those calls for a regression test.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace drawfuzz {

enum class OpKind : uint8_t {
  Color, Alpha, Blend, ClearColor, Clear, LineWidth, Rotation, Scale, Viewport, Origin, Handle,
  Point, Line, Rect, Oval, Image,
};

struct Op {
  OpKind kind = OpKind::Clear;
  float f[4] = {};
  int32_t i[4] = {};
};

// A picture an image is made of: its frames' texels (0xAARRGGBB), one after the other.
struct ImageSpec {
  int32_t width = 1, height = 1, frames = 1;
  int32_t flags = 0;          // ImageFiltered, ImageMasked
  bool withAlpha = true;      // RGBA pixmaps, else RGB ones (which a masked image keys)
  bool centered = false;      // the handle at the centre
  int32_t mask[3] = {0, 0, 0};
  std::vector<uint32_t> texels;  // width * height * frames
};

struct DrawProgram {
  std::vector<ImageSpec> images;
  std::vector<Op> ops;

  // For a frame of width x height pixels (positions are drawn round it).
  static DrawProgram FromBytes(std::span<const uint8_t> bytes, int32_t width, int32_t height);
  // The calls as C++ source (floats in hexadecimal, exact), images as a comment.
  std::string ToCpp() const;
  // Whether an op draws a frame of an image with (without) filtering, as far as can be told
  // before drawing: the tolerance of a comparison depends on it.
  bool DrawsFiltered() const;
  bool DrawsNearest() const;
  bool DrawsLines() const;
};

// On the current display: the drawing state of a fresh context, the frame cleared, then the ops.
// Images are made afresh for this play (and let go at its end), so every driver makes its own
// frames of them.
void Play(const DrawProgram& program);

}  // namespace drawfuzz

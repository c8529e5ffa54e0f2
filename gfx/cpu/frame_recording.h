#pragma once
// One frame's drawing as the intro sends it: a list of primitives with their snapped vertices,
// colour, blend mode and clip, drawn later band by band, in order, by any number of threads
// at once (each band only reads the recording and writes its own rows).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gfx/cpu/band_workers.h"
#include "gfx/cpu/coverage.h"
#include "gfx/cpu/texture.h"

namespace cpu {

// The pixels the frame is drawn into: RGBA words, row 0 at the top.
struct FrameTarget {
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
};

struct Command {
  enum class Kind : uint8_t { Clear, Point, Line, Polygon, TexturedPolygon, Pixels };
  Kind kind = Kind::Clear;
  bool convex = true;
  int32_t blend = 0;
  uint32_t color = 0;  // RGBA bytes
  PixelRect clip;
  uint32_t first = 0, count = 0;  // vertices, or the index of a pixel block
  const Texture* texture = nullptr;
  TexelMapping mapping;
  PolygonExtent extent;  // convex polygons: worked out once, so bands that miss it skip it at once
  uint32_t checkpoints = 0, checkpointCount = 0;  // convex polygons: where each strip's rows begin
};

// A rectangle of pixels to be written at (x, y) as fragments (DrawPixmap).
struct PixelBlock {
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

class FrameRecording {
 public:
  void Clear(uint32_t color, const PixelRect& clip);
  void Add(const Command& command, const FixedPoint* vertices, uint32_t count);
  // Keeps the texture alive until the recording is reset.
  void AddTextured(Command command, const FixedPoint* vertices, uint32_t count,
                   std::shared_ptr<const Texture> texture);
  void AddPixels(Command command, PixelBlock block);

  bool Empty() const { return commands_.empty(); }
  size_t Size() const { return commands_.size(); }
  void Reset();

  // Draws every command into rows [rowBegin, rowEnd) of the target.
  void DrawBand(const FrameTarget& target, int32_t rowBegin, int32_t rowEnd, std::vector<int32_t>& scratch) const;

 private:
  std::span<const uint32_t> Checkpoints(const Command& c) const;
  // One polygon command's coverage: in one pass where convex, else as GL's fan.
  void FillPolygon(const Command& c, std::span<const FixedPoint> v, const PixelRect& clip,
                   std::vector<int32_t>& scratch, SpanSink& sink) const;

  std::vector<Command> commands_;
  std::vector<FixedPoint> vertices_;
  std::vector<std::shared_ptr<const Texture>> textures_;
  std::vector<PixelBlock> blocks_;
  std::vector<uint32_t> checkpoints_;
};

}  // namespace cpu

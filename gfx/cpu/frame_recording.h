#pragma once
// One frame's drawing as the intro sends it: a list of primitives with their snapped vertices,
// color, blend mode and clip, drawn band by band, in order, by any number of threads at once
// (each band only reads the recording and writes its own rows). Nothing recorded ever moves, so
// bands may be drawn with the first commands while more are added.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "gfx/cpu/band_workers.h"
#include "gfx/cpu/coverage.h"
#include "gfx/cpu/stable_buffer.h"
#include "gfx/cpu/texture.h"

namespace cpu {

// The pixels the frame is drawn into: RGBA words, row 0 at the top.
struct FrameTarget {
  uint32_t* pixels = nullptr;
  int32_t width = 0, height = 0;
};

struct PixelBlock;

struct Command {
  enum class Kind : uint8_t { Clear, Point, Line, Polygon, TexturedPolygon, Pixels };
  Kind kind = Kind::Clear;
  bool convex = true;
  int32_t blend = 0;
  uint32_t color = 0;  // RGBA bytes
  PixelRect clip;
  uint32_t count = 0;  // vertices
  const FixedPoint* vertices = nullptr;
  const PixelBlock* block = nullptr;
  const Texture* texture = nullptr;
  TexelMapping mapping;
  PolygonExtent extent;  // convex polygons: worked out once, so bands that miss it skip it at once
  const uint32_t* checkpoints = nullptr;  // convex polygons: where each strip's rows begin
  uint32_t checkpointCount = 0;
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

  bool Empty() const { return size_ == 0; }
  // Commands recorded in full.
  uint32_t Size() const { return size_; }
  // Only while no band is being drawn.
  void Reset();

  // Draws commands [from, to) into rows [rowBegin, rowEnd) of the target.
  void DrawBand(const FrameTarget& target, int32_t rowBegin, int32_t rowEnd, uint32_t from, uint32_t to,
                std::vector<int32_t>& scratch) const;
  // Reset, and lets the memory kept for the next frame go.
  void Release();
  // Bytes kept for commands, vertices and checkpoints.
  size_t Capacity() const { return commands_.Capacity() + vertices_.Capacity() + checkpoints_.Capacity(); }

 private:
  // One polygon command's coverage: in one pass where convex, else as GL's fan.
  void FillPolygon(const Command& c, std::span<const FixedPoint> v, const PixelRect& clip,
                   std::vector<int32_t>& scratch, SpanSink& sink) const;

  StableBuffer<Command> commands_;
  uint32_t size_ = 0;
  StableBuffer<FixedPoint> vertices_;
  StableBuffer<uint32_t> checkpoints_;
  std::vector<uint32_t> checkpointScratch_;
  std::vector<std::shared_ptr<const Texture>> textures_;  // only kept alive here, never read by bands
  std::deque<PixelBlock> blocks_;  // grows without moving its elements
};

}  // namespace cpu

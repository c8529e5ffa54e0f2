/*
 * Stores each primitive as a command, then replays a range of commands into one band of rows. The
 * recording calls copy or take over what a command needs, so its bare pointers lead into storage
 * the recording holds, and they raise the size only once the command is filled in. DrawBand
 * changes nothing in the recording and takes its working memory from the caller. For points, lines
 * and polygons, the coverage functions find the runs of pixels and a SpanSink paints them.
 */
#include "gfx/cpu/frame_recording.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "gfx/cpu/paint.h"

namespace cpu {
namespace {

// Rectangles that do not meet give reversed edges, not zeros: rows 0 to 16 and 40 to 60 give y0 =
// 40 and y1 = 16.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

class ColorSink final : public SpanSink {
 public:
  ColorSink(const FrameTarget& t, uint32_t color, int32_t blend) : t_(t), painter_(color, blend) {}
  void Span(int32_t row, int32_t x0, int32_t x1) override {
    painter_.Paint(t_.pixels + static_cast<size_t>(row) * t_.width + x0, x1 - x0);
  }

 private:
  const FrameTarget& t_;
  ColorPainter painter_;
};

// Paints a run in pieces that fit the buffer: 300 pixels go as 128, 128 and 44. It keeps
// references to the target and the command, so both must outlive it.
class TextureSink final : public SpanSink {
 public:
  TextureSink(const FrameTarget& t, const Command& c) : t_(t), c_(c) {}
  void Span(int32_t row, int32_t x0, int32_t x1) override {
    uint32_t* dst = t_.pixels + static_cast<size_t>(row) * t_.width;
    for (int32_t x = x0; x < x1; x += kChunk) {
      const int32_t n = std::min(kChunk, x1 - x);
      SampleRow(*c_.texture, c_.mapping, row, x, n, buffer_);
      ModulateSpan(buffer_, n, c_.color);
      PaintPixelSpan(dst + x, buffer_, n, c_.blend);
    }
  }

 private:
  static constexpr int32_t kChunk = 128;
  const FrameTarget& t_;
  const Command& c_;
  uint32_t buffer_[kChunk];
};

}  // namespace

void FrameRecording::Clear(uint32_t color, const PixelRect& clip) {
  Command& c = commands_.Append();
  c = Command{};
  c.kind = Command::Kind::Clear;
  c.color = color;
  c.clip = clip;
  ++size_;
}

void FrameRecording::Add(const Command& command, const FixedPoint* vertices, uint32_t count) {
  Command& c = commands_.Append();
  c = command;
  FixedPoint* stored = vertices_.Take(count);
  // The driver passes a reused vector or a local array, so the command has to point at a copy.
  std::memcpy(stored, vertices, count * sizeof(FixedPoint));
  c.vertices = stored;
  c.count = count;
  if (c.convex && (c.kind == Command::Kind::Polygon || c.kind == Command::Kind::TexturedPolygon)) {
    // Gathered in scratch first, because the number of checkpoints must be known before storage is
    // taken. The strip height here must match the one FillPolygon passes on.
    checkpointScratch_.clear();
    AddChainCheckpoints({vertices, count}, c.extent, BandWorkers::kStripRows, checkpointScratch_);
    uint32_t* points = checkpoints_.Take(checkpointScratch_.size());
    std::copy(checkpointScratch_.begin(), checkpointScratch_.end(), points);
    c.checkpoints = points;
    c.checkpointCount = static_cast<uint32_t>(checkpointScratch_.size());
  }
  // Raised last, so a size read after this call covers only finished commands.
  ++size_;
}

void FrameRecording::AddTextured(Command command, const FixedPoint* vertices, uint32_t count,
                                 std::shared_ptr<const Texture> texture) {
  command.texture = texture.get();
  // Only the latest entry is compared: textures A, A, B, A are kept as A, B, A. The raw pointer is
  // read before this move empties the parameter.
  if (textures_.empty() || textures_.back() != texture) textures_.push_back(std::move(texture));
  Add(command, vertices, count);
}

void FrameRecording::AddPixels(Command command, PixelBlock block) {
  blocks_.push_back(std::move(block));
  command.block = &blocks_.back();
  commands_.Append() = command;
  ++size_;
}

void FrameRecording::Reset() {
  commands_.Clear();
  size_ = 0;
  vertices_.Clear();
  textures_.clear();
  blocks_.clear();
  checkpoints_.Clear();
}

void FrameRecording::Release() {
  Reset();
  commands_.Release();
  vertices_.Release();
  checkpoints_.Release();
  blocks_.shrink_to_fit();
  textures_.shrink_to_fit();
}

void FrameRecording::FillPolygon(const Command& c, std::span<const FixedPoint> v, const PixelRect& clip,
                                 std::vector<int32_t>& scratch, SpanSink& sink) const {
  if (c.convex)
    FillConvexPolygon(v, c.extent, clip, scratch, sink, {c.checkpoints, c.checkpointCount}, BandWorkers::kStripRows);
  else
    FillPolygonFan(v, clip, scratch, sink);
}

void FrameRecording::DrawBand(const FrameTarget& target, int32_t rowBegin, int32_t rowEnd, uint32_t from,
                              uint32_t to, std::vector<int32_t>& scratch) const {
  const PixelRect band{0, rowBegin, target.width, rowEnd};
  // Two entries for each row of the band, so 32 rows need 64; a reversed range counts as no rows.
  // Bands drawn at the same time need separate vectors.
  scratch.resize(2 * static_cast<size_t>(std::max(rowEnd - rowBegin, 0)));
  commands_.ForEach(from, to, [&](const Command& c) {
    PixelRect clip = Intersect(c.clip, band);
    // The kind is tested too, because convex is true by default and other kinds carry no measured
    // extent.
    if (c.convex && (c.kind == Command::Kind::Polygon || c.kind == Command::Kind::TexturedPolygon))
      clip = Intersect(clip, {clip.x0, c.extent.firstRow, clip.x1, c.extent.endRow});
    if (clip.Empty()) return;
    const std::span<const FixedPoint> v(c.vertices, c.count);
    switch (c.kind) {
      case Command::Kind::Clear:
        for (int32_t y = clip.y0; y < clip.y1; ++y) {
          uint32_t* row = target.pixels + static_cast<size_t>(y) * target.width;
          std::fill(row + clip.x0, row + clip.x1, c.color);
        }
        break;
      case Command::Kind::Point: {
        ColorSink sink(target, c.color, c.blend);
        DrawPoint(v[0], clip, sink);
        break;
      }
      case Command::Kind::Line: {
        ColorSink sink(target, c.color, c.blend);
        DrawThinLine(v[0], v[1], clip, sink);
        break;
      }
      case Command::Kind::Polygon: {
        ColorSink sink(target, c.color, c.blend);
        FillPolygon(c, v, clip, scratch, sink);
        break;
      }
      case Command::Kind::TexturedPolygon: {
        TextureSink sink(target, c);
        FillPolygon(c, v, clip, scratch, sink);
        break;
      }
      case Command::Kind::Pixels: {
        const PixelBlock& b = *c.block;
        const PixelRect r = Intersect(clip, {b.x, b.y, b.x + b.width, b.y + b.height});
        for (int32_t y = r.y0; y < r.y1; ++y) {
          // Skips the part of the block cut off by the clip: with b.x = -3 and r.x0 = 0, each row
          // starts at its fourth pixel.
          const uint32_t* src = b.pixels.data() + static_cast<size_t>(y - b.y) * b.width + (r.x0 - b.x);
          PaintPixelSpan(target.pixels + static_cast<size_t>(y) * target.width + r.x0, src, r.x1 - r.x0, c.blend);
        }
        break;
      }
    }
  });
}

}  // namespace cpu

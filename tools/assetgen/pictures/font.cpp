// The two scroller fonts: 60 cells of 32 × 32, eight to a row, cell k holding ASCII 32 + k from the
// space to "[". Each glyph sits in the top-left part of its cell, since the scroller advances 35 pixels
// at scale 1.5 (23 cell pixels) and the credits 15 at scale 0.8 (19 cell pixels).
// The front font is white with a bevel and a soft vertical shade, so the scroller's tint colours it;
// the back font is the same glyph grown and pushed right and down, in grey with a dark edge, and shows
// as a rim around the front one.
#include <cmath>
#include <string>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/field.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

constexpr int kCell = 32, kCells = 60, kPerRow = 8;
constexpr float kBaseline = 26, kCentreX = 13.5f, kMaxWidth = 23;

// The signed distance field of one glyph, placed in cell coordinates.
Field GlyphDistance(char ch) {
  TextStyle style{FontPath("DejaVuSans-Bold.ttf"), 33, 0.82f, 0, 0, 4};
  // Find the ink box first to condense wide letters and centre every glyph on the same column.
  Field probe = RenderText(std::string(1, ch), style, 0, kBaseline);
  int x0 = probe.width, x1 = -1;
  for (int y = 0; y < probe.height; ++y)
    for (int x = 0; x < probe.width; ++x)
      if (probe.v[std::size_t(y) * probe.width + x] > 0.02f) x0 = std::min(x0, x), x1 = std::max(x1, x);
  float inkWidth = float(x1 - x0 + 1) / probe.factor;
  if (inkWidth > kMaxWidth) style.xScale *= kMaxWidth / inkWidth;
  probe = RenderText(std::string(1, ch), style, 0, kBaseline);
  x0 = probe.width, x1 = -1;
  for (int y = 0; y < probe.height; ++y)
    for (int x = 0; x < probe.width; ++x)
      if (probe.v[std::size_t(y) * probe.width + x] > 0.02f) x0 = std::min(x0, x), x1 = std::max(x1, x);
  float inkCentre = probe.originX + (x0 + x1 + 1) / 2.f / probe.factor;
  Field cov = RenderText(std::string(1, ch), style, std::round((kCentreX - inkCentre) * 4) / 4, kBaseline);
  return SignedDistance(cov);
}

// Paints every glyph's cell with `paint(canvas, cellBox, distance, cellX, cellY)`.
template <class PaintGlyph>
Bytes DrawFontWith(PaintGlyph paint) {
  Canvas c(kCell * kPerRow, kCell * kPerRow);
  for (int k = 1; k < kCells; ++k) {
    char ch = char(32 + k);
    Field sd = GlyphDistance(ch);
    int ox = (k % kPerRow) * kCell, oy = (k / kPerRow) * kCell;
    // Keep a clear one-pixel border round every glyph so nothing bleeds into the next cell.
    Box box{ox + 1, oy + 1, ox + kCell - 1, oy + kCell - 1};
    paint(c, box, sd, float(ox), float(oy));
  }
  return EncodePng(ToRgba(c));
}

}  // namespace

Bytes DrawFont() {
  return DrawFontWith([](Canvas& c, Box box, const Field& sd, float ox, float oy) {
    auto dist = [&](float x, float y) { return sd.Sample(x - ox, y - oy); };
    c.Paint(box, dist, [&](float x, float y) {
      float d = -dist(x, y);
      // Outward normal of the nearest edge, for a bevel lit from the upper left.
      float nx = dist(x + 0.5f, y) - dist(x - 0.5f, y), ny = dist(x, y + 0.5f) - dist(x, y - 0.5f);
      float len = std::hypot(nx, ny);
      if (len > 1e-4f) nx /= len, ny /= len;
      float edge = 1 - Smooth(0.3f, 2.2f, d);
      float facing = -(nx + ny) * 0.7071f;  // 1 on edges facing the light
      float v = 1.0f - 0.16f * Smooth(4, 26, y - oy);
      v += edge * (facing > 0 ? 0.1f * facing : 0.34f * facing);
      v = Clamp01(v);
      return Colour{v, v, v, 1};
    });
  });
}

Bytes DrawFontBack() {
  return DrawFontWith([](Canvas& c, Box box, const Field& sd, float ox, float oy) {
    // Grown by 1.4 pixels and moved 1 right and 1 down, so the rim is widest on the right and bottom.
    auto dist = [&](float x, float y) { return sd.Sample(x - ox - 1.f, y - oy - 1.f) - 1.4f; };
    c.Paint(box, dist, [&](float x, float y) {
      float d = -dist(x, y);
      float v = 0.62f - 0.26f * Smooth(2, 29, y - oy);
      v *= 0.35f + 0.65f * Smooth(0.2f, 1.4f, d);  // dark outer edge
      v = std::max(v, 1.f / 255);
      return Colour{v, v, v * 1.04f, 1};
    });
  });
}

}  // namespace assetgen

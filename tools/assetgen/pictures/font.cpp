// The two scroller fonts: 60 cells of 32 × 32, eight to a row, cell k holding ASCII 32 + k from the
// space to "[". Each glyph sits in the top-left part of its cell, since the scroller advances 35 pixels
// at scale 1.5 (23 cell pixels) and the credits 15 at scale 0.8 (19 cell pixels).
// The front font is white with a bevel and a soft vertical shade, so the scroller's tint colors it;
// the back font is the same glyph grown and pushed right and down, in grey with a dark edge, and shows
// as a rim around the front one.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/field.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

constexpr int kCell = 32, kCells = 60, kPerRow = 8;
constexpr float kBaseline = 25, kCentreX = 13.0f, kMaxWidth = 21;
// Ink of the front glyph stays within these rows, so that the grown back glyph still fits the cell.
constexpr float kTop = 2.0f, kBottom = 27.0f;
constexpr float kBolder = 0.5f;  // grows the outlines: heavier strokes read better when scaled down

struct InkBox {
  float x0, y0, x1, y1;  // picture coordinates
};
InkBox Ink(const Field& f) {
  int x0 = f.width, y0 = f.height, x1 = -1, y1 = -1;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (f.v[std::size_t(y) * f.width + x] > 0.02f)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  const float k = 1.f / f.factor;
  return {f.originX + x0 * k, f.originY + y0 * k, f.originX + (x1 + 1) * k, f.originY + (y1 + 1) * k};
}

// The signed distance field of one glyph, placed in cell coordinates: wide letters are condensed,
// tall ones (brackets, descenders) shrunk, and every glyph is centred on the same column.
Field GlyphDistance(char ch) {
  const std::string text(1, ch);
  TextStyle style{FontPath("DejaVuSans-Bold.ttf"), 32, 0.76f, 0, 0, 4};
  InkBox ink = Ink(RenderText(text, style, 0, kBaseline));
  if (ink.x1 - ink.x0 > kMaxWidth) style.xScale *= kMaxWidth / (ink.x1 - ink.x0);
  if (ink.y1 - ink.y0 > kBottom - kTop) style.pixelSize *= (kBottom - kTop) / (ink.y1 - ink.y0);
  ink = Ink(RenderText(text, style, 0, kBaseline));
  float dy = 0;
  if (ink.y1 > kBottom) dy = kBottom - ink.y1;
  if (ink.y0 + dy < kTop) dy = kTop - ink.y0;
  float dx = kCentreX - (ink.x0 + ink.x1) / 2;
  Field cov = RenderText(text, style, std::round(dx * 4) / 4, kBaseline + std::round(dy * 4) / 4);
  Field sd = SignedDistance(cov);
  for (float& v : sd.v) v -= kBolder;
  return sd;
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
      return Color{v, v, v, 1};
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
      return Color{v, v, v * 1.04f, 1};
    });
  });
}

}  // namespace assetgen

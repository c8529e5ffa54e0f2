/*
 * Turns a line of text into a grid of distances to its outline, which can be painted, widened or
 * shifted at will. RenderText has FreeType draw each glyph at `factor` times the picture size and
 * gathers them in a coverage grid. SignedDistance splits that grid at one half and runs Distance
 * twice, once towards the letters and once away from them. Distance does the columns and then the
 * rows with Transform1D. Sample finally reads the grid at picture positions.
 */
#include "tools/assetgen/raster/field.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace assetgen {
namespace {

// Squared distance transform of one line (lower envelope of parabolas).
void Transform1D(const std::vector<float>& f, std::vector<float>& d, std::vector<int>& hull,
                 std::vector<float>& cuts) {
  const int n = int(f.size());
  const float inf = std::numeric_limits<float>::infinity();
  hull.assign(n, 0);
  cuts.assign(n + 1, 0);
  // hull[0..k] holds the cells whose parabolas form the envelope so far, and hull[i] is the lowest
  // between cuts[i] and cuts[i + 1].
  int k = 0;
  hull[0] = 0;
  cuts[0] = -inf;
  cuts[1] = inf;
  for (int q = 1; q < n; ++q) {
    if (f[q] == inf) continue;
    // Infinite cells add no parabola. Cell 0 is only a placeholder if it is infinite, and the
    // first finite cell takes its place, which keeps infinity out of the subtraction below.
    if (f[hull[k]] == inf) {
      hull[k] = q;
      continue;
    }
    float s;
    while (true) {
      int p = hull[k];
      // Where the two parabolas cross. For zeros at p = 2 and q = 6 this is (36 - 4) / 8 = 4,
      // halfway between.
      s = ((f[q] + float(q) * q) - (f[p] + float(p) * p)) / (2.f * (q - p));
      // The new parabola overtakes the last one before that one's range begins, so the last is
      // nowhere lowest and is dropped.
      if (s <= cuts[k] && k > 0) {
        --k;
        continue;
      }
      break;
    }
    ++k;
    hull[k] = q;
    cuts[k] = s;
    cuts[k + 1] = inf;
  }
  d.assign(n, inf);
  // A line without a seed stays infinite; the row pass can still fill it from other columns.
  if (f[hull[0]] == inf) return;
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (cuts[k + 1] < q) ++k;
    float dq = float(q - hull[k]);
    d[q] = dq * dq + f[hull[k]];
  }
}

// Euclidean distance from every cell to the nearest cell where `seed` holds.
std::vector<float> Distance(int w, int h, const std::vector<char>& seed) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> grid(std::size_t(w) * h);
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = seed[i] ? 0.f : inf;
  std::vector<float> f, d, cuts;
  std::vector<int> hull;
  f.resize(h);
  // The columns give squared vertical distances, to which the row pass adds the squared horizontal
  // ones. The root must wait until the rows are done, because Transform1D works on squares.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[y] = grid[std::size_t(y) * w + x];
    Transform1D(f, d, hull, cuts);
    for (int y = 0; y < h; ++y) grid[std::size_t(y) * w + x] = d[y];
  }
  f.resize(w);
  for (int y = 0; y < h; ++y) {
    std::copy(grid.begin() + std::size_t(y) * w, grid.begin() + std::size_t(y + 1) * w, f.begin());
    Transform1D(f, d, hull, cuts);
    for (int x = 0; x < w; ++x) grid[std::size_t(y) * w + x] = std::sqrt(d[x]);
  }
  return grid;
}

struct Library {
  FT_Library lib = nullptr;
  Library() {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType cannot start");
  }
  ~Library() { FT_Done_FreeType(lib); }
};

// Must be destroyed before the Library it was opened from; the callers ensure this by declaring
// the Library first.
struct Face {
  FT_Face face = nullptr;
  Face(FT_Library lib, const TextStyle& style) {
    if (FT_New_Face(lib, style.fontFile.c_str(), 0, &face))
      throw std::runtime_error("Cannot read font " + style.fontFile);
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel. An em of 64 with
    // factor 3 is 192 pixels, passed as 12288.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(style.pixelSize * style.factor * 64)), 72, 72);
    FT_Matrix m{FT_Fixed(std::lround(style.xScale * 65536.0)), FT_Fixed(std::lround(style.shear * 65536.0)), 0,
                0x10000};
    // The transform applies to the advances as well as the outlines, so measured widths follow
    // xScale.
    FT_Set_Transform(face, &m, nullptr);
  }
  ~Face() { FT_Done_Face(face); }
  // The slot belongs to the face and is overwritten by the next Load, so use it before loading
  // another glyph. The cast keeps bytes above 127 from turning negative.
  FT_GlyphSlot Load(char c) const {
    if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
      throw std::runtime_error(std::string("Font has no glyph for ") + c);
    return face->glyph;
  }
};

}  // namespace

float Field::Sample(float px, float py) const {
  // Values sit at cell centres, hence the half. With factor 3, a point 1 pixel right of the origin
  // gives u = 2.5, halfway between cells 2 and 3.
  float u = (px - originX) * factor - 0.5f, w = (py - originY) * factor - 0.5f;
  int x0 = int(std::floor(u)), y0 = int(std::floor(w));
  float tx = u - x0, ty = w - y0;
  float a = At(x0, y0), b = At(x0 + 1, y0), c = At(x0, y0 + 1), d = At(x0 + 1, y0 + 1);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

Field SignedDistance(const Field& coverage) {
  const int w = coverage.width, h = coverage.height;
  std::vector<char> inside(std::size_t(w) * h), outside(std::size_t(w) * h);
  for (std::size_t i = 0; i < inside.size(); ++i) {
    inside[i] = coverage.v[i] >= 0.5f;
    outside[i] = !inside[i];
  }
  std::vector<float> toInside = Distance(w, h, inside), toOutside = Distance(w, h, outside);
  Field sd = coverage;
  const float big = float(w + h);
  for (std::size_t i = 0; i < sd.v.size(); ++i) {
    // Distances run between cell centres, so taking off half a cell puts the zero line midway
    // between an inside cell and its outside neighbour, at -0.5 and +0.5. `big` replaces infinity
    // when the text has no inked cell.
    float d = inside[i] ? -(std::min(toOutside[i], big) - 0.5f) : std::min(toInside[i], big) - 0.5f;
    sd.v[i] = d / float(coverage.factor);
  }
  // Sampling beyond the grid then reads as far outside, so nothing is painted there.
  sd.outside = big / float(coverage.factor);
  return sd;
}

std::string FontPath(const char* fileName) { return std::string("/usr/share/fonts/truetype/dejavu/") + fileName; }

float TextWidth(const std::string& text, const TextStyle& style) {
  Library lib;
  Face face(lib.lib, style);
  float pen = 0;
  for (char c : text) pen += float(face.Load(c)->advance.x) / 64.f / style.factor + style.tracking;
  // Tracking stands only between letters: three letters with tracking 10 gain 20, not 30.
  return pen - (text.empty() ? 0 : style.tracking);
}

Field RenderText(const std::string& text, const TextStyle& style, float penX, float baselineY) {
  Library lib;
  Face face(lib.lib, style);
  const int f = style.factor;
  // Line box: from the pen to its end, ascender to descender, with room for the slant.
  float width = TextWidth(text, style);
  float ascent = float(face.face->size->metrics.ascender) / 64.f / f;
  float descent = -float(face.face->size->metrics.descender) / 64.f / f;
  int pad = 4 + int(std::ceil(std::abs(style.shear) * (ascent + descent)));
  Field cov;
  cov.factor = f;
  // Whole-pixel origins keep grid cells aligned with picture pixels; the padding leaves room for
  // the slant and for edges that reach past the pen.
  cov.originX = std::floor(penX) - pad;
  cov.originY = std::floor(baselineY - ascent) - 4;
  cov.width = int(std::ceil(width + 2 * pad + 2)) * f;
  cov.height = int(std::ceil(ascent + descent + 10)) * f;
  cov.v.assign(std::size_t(cov.width) * cov.height, 0.f);
  float pen = penX;
  for (char c : text) {
    FT_GlyphSlot g = face.Load(c);
    const FT_Bitmap& bm = g->bitmap;
    // Grid position of the glyph bitmap's top-left corner.
    int gx = int(std::lround((pen - cov.originX) * f)) + g->bitmap_left;
    // bitmap_top counts upwards from the baseline while grid rows run downwards, so it is
    // subtracted.
    int gy = int(std::lround((baselineY - cov.originY) * f)) - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = gx + int(col), y = gy + int(row);
        if (x < 0 || y < 0 || x >= cov.width || y >= cov.height) continue;
        float a = bm.buffer[row * std::abs(bm.pitch) + col] / 255.f;
        float& dst = cov.v[std::size_t(y) * cov.width + x];
        // Glyph boxes can overlap, and taking the larger value keeps a blank corner from erasing
        // the letter before it.
        dst = std::max(dst, a);
      }
    pen += float(g->advance.x) / 64.f / f + style.tracking;
  }
  return cov;
}

}  // namespace assetgen

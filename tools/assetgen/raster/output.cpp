/*
 * Converts a painted canvas into 8-bit pixels in one of three layouts: soft RGBA, RGB keyed on
 * black, or a palette with the key at entry 0. The keyed forms share KeyedPixel, so they agree on
 * which pixels are see-through. For the palette, the opaque pixels go through MedianCut, and each
 * is then matched to its nearest entry. Color (0, 0, 0) is reserved for the key throughout both
 * keyed forms.
 */
#include "tools/assetgen/raster/output.h"

#include <algorithm>
#include <array>
#include <map>

namespace assetgen {
namespace {

using Rgb8 = std::array<std::uint8_t, 3>;

std::uint8_t To8(float v) { return std::uint8_t(std::lround(Clamp01(v) * 255.f)); }

// The color of a keyed pixel, or nothing when it is see-through.
bool KeyedPixel(const Canvas& canvas, int x, int y, Rgb8& out) {
  Color c = canvas.Straight(x, y);
  // `out` is left untouched for a see-through pixel, so callers must set it to black beforehand.
  if (c.a < 0.5f) return false;
  out = {To8(c.r), To8(c.g), To8(c.b)};
  // Tested after rounding, so that very dark colors which round to zero are caught too.
  if (out == Rgb8{0, 0, 0}) out = {1, 1, 1};
  return true;
}

// Median cut: split the box with the widest channel range at its median until there are `count`
// boxes; ties are broken by the full color, so the result depends only on the pixels.
std::vector<Rgb8> MedianCut(std::vector<Rgb8> colors, std::size_t count) {
  struct Span {
    std::size_t begin, end;
  };
  // Boxes are ranges of the one `colors` array, which holds an entry per pixel, so common colors
  // weigh more in the median and the mean.
  std::vector<Span> boxes{{0, colors.size()}};
  auto widest = [&](const Span& s, int& channel) {
    int best = -1;
    for (int ch = 0; ch < 3; ++ch) {
      auto [lo, hi] = std::minmax_element(colors.begin() + s.begin, colors.begin() + s.end,
                                          [ch](const Rgb8& a, const Rgb8& b) { return a[ch] < b[ch]; });
      int range = (*hi)[ch] - (*lo)[ch];
      if (range > best) best = range, channel = ch;
    }
    return best * int(s.end - s.begin > 1);
  };
  while (boxes.size() < count) {
    std::size_t pick = 0;
    int pickChannel = 0, pickRange = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      int ch = 0;
      int r = widest(boxes[i], ch);
      // The strict comparison keeps the earliest box on a tie, which makes the choice repeatable.
      if (r > pickRange) pickRange = r, pick = i, pickChannel = ch;
    }
    // Each box now holds a single color, so the picture needs fewer than `count` entries.
    if (pickRange == 0) break;
    Span s = boxes[pick];
    std::sort(colors.begin() + s.begin, colors.begin() + s.end, [pickChannel](const Rgb8& a, const Rgb8& b) {
      if (a[pickChannel] != b[pickChannel]) return a[pickChannel] < b[pickChannel];
      return a < b;
    });
    // The picked box has a range above 0 and so at least two entries, which leaves neither half
    // empty: 0 to 5 splits at 2.
    std::size_t mid = (s.begin + s.end) / 2;
    boxes[pick] = {s.begin, mid};
    boxes.push_back({mid, s.end});
  }
  std::vector<Rgb8> palette;
  for (const Span& s : boxes) {
    std::array<long, 3> sum{};
    for (std::size_t i = s.begin; i < s.end; ++i)
      for (int ch = 0; ch < 3; ++ch) sum[ch] += colors[i][ch];
    long n = long(s.end - s.begin);
    Rgb8 c{};
    // The mean rounded to the nearest: a sum of 7 over 2 gives (7 + 1) / 2 = 4.
    for (int ch = 0; ch < 3; ++ch) c[ch] = std::uint8_t((sum[ch] + n / 2) / n);
    // Averaging can reach black even when no pixel is black: (1, 0, 0), (0, 1, 0) and (0, 0, 1)
    // sum to 1 per channel, and (1 + 1) / 3 is 0.
    if (c == Rgb8{0, 0, 0}) c = {1, 1, 1};
    palette.push_back(c);
  }
  // Two boxes can average to the same color. Sorting puts such twins side by side, as unique
  // needs.
  std::sort(palette.begin(), palette.end());
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  return palette;
}

}  // namespace

PngPicture ToRgba(const Canvas& canvas) {
  PngPicture p;
  p.type = PngPicture::Type::Rgba;
  p.width = canvas.Width();
  p.height = canvas.Height();
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      Color c = canvas.Straight(x, y);
      std::uint8_t a = To8(c.a);
      // Tested on the rounded alpha, so a trace too faint to show leaves no color behind.
      if (a == 0) c = {0, 0, 0, 0};
      p.pixels.insert(p.pixels.end(), {To8(c.r), To8(c.g), To8(c.b), a});
    }
  return p;
}

PngPicture ToKeyedRgb(const Canvas& canvas, bool tRnsChunk) {
  PngPicture p;
  p.type = PngPicture::Type::Rgb;
  p.width = canvas.Width();
  p.height = canvas.Height();
  p.keyBlack = tRnsChunk;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      Rgb8 c{0, 0, 0};
      KeyedPixel(canvas, x, y, c);
      p.pixels.insert(p.pixels.end(), c.begin(), c.end());
    }
  return p;
}

PngPicture ToKeyedPalette(const Canvas& canvas) {
  std::vector<Rgb8> opaque;
  std::vector<int> isOpaque(std::size_t(canvas.Width()) * canvas.Height(), 0);
  std::vector<Rgb8> pixels(isOpaque.size());
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) {
      std::size_t i = std::size_t(y) * canvas.Width() + x;
      if (KeyedPixel(canvas, x, y, pixels[i])) {
        isOpaque[i] = 1;
        opaque.push_back(pixels[i]);
      }
    }
  // 255 and not 256, because entry 0 is taken by the key.
  std::vector<Rgb8> colors = MedianCut(opaque, 255);

  PngPicture p;
  p.type = PngPicture::Type::Palette;
  p.width = canvas.Width();
  p.height = canvas.Height();
  p.palette.push_back({0, 0, 0});
  p.palette.insert(p.palette.end(), colors.begin(), colors.end());
  // Unused entries: a grey ramp, never the key.
  for (int k = 0; p.palette.size() < 256; ++k)
    p.palette.push_back({std::uint8_t(1 + k), std::uint8_t(1 + k), std::uint8_t(1 + k)});

  // Remembers the match for each distinct color, so the palette search runs once per color and not
  // once per pixel.
  std::map<Rgb8, std::uint8_t> nearest;
  p.pixels.resize(pixels.size(), 0);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (!isOpaque[i]) continue;
    auto found = nearest.find(pixels[i]);
    if (found == nearest.end()) {
      int best = 1, bestD = 1 << 30;
      // Starts at 1 to keep opaque pixels off the key and stops before the grey filler. On equal
      // distance the lower entry wins.
      for (std::size_t k = 1; k < 1 + colors.size(); ++k) {
        int d = 0;
        for (int ch = 0; ch < 3; ++ch) {
          int e = int(pixels[i][ch]) - int(p.palette[k][ch]);
          d += e * e;
        }
        if (d < bestD) bestD = d, best = int(k);
      }
      found = nearest.emplace(pixels[i], std::uint8_t(best)).first;
    }
    p.pixels[i] = found->second;
  }
  return p;
}

}  // namespace assetgen

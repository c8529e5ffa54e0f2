/*
 * Reads single pixels through one bounds-checked accessor, and finds the counts and the bounding
 * box by visiting pixels through it.
 */
#include "runner/picture.h"

#include <algorithm>
#include <stdexcept>

Rgba Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the picture");
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Clipping the loop bounds keeps At from throwing; a box wholly outside the picture counts 0.
int64_t Picture::Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const {
  int64_t n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
      if (pred(At(x, y))) ++n;
  return n;
}

int Picture::Count(const std::function<bool(int, int, const Rgba&)>& match) const {
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += match(x, y, At(x, y)) ? 1 : 0;
  return n;
}

Box Picture::Extent(const std::function<bool(const Rgba&)>& match) const {
  // Starts inverted, so the first match sets every edge: a lone match at (3, 5) gives {3, 5, 4,
  // 6}. A match makes x1 at least 1, so 0 means none.
  Box b{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (match(At(x, y))) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
  return b.x1 == 0 ? Box{} : b;
}

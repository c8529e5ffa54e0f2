/*
 * Walks two pictures in a single pass, gathering each pixel's worst channel difference and the sum
 * over channels, then turns them into shares and means.
 */
#include "runner/picture_agreement.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

PictureAgreement ComparePictures(const Picture& a, const Picture& b) {
  // Refusing empty pictures also keeps the divisions at the end from dividing by zero.
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) throw std::runtime_error("pictures of different sizes");
  PictureAgreement r;
  const size_t pixels = a.rgba.size() / 4;
  size_t close = 0;
  uint64_t sum = 0;
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (size_t k = 0; k < 3; ++k) {
      const int d = std::abs(int(a.rgba[4 * i + k]) - int(b.rgba[4 * i + k]));
      worst = std::max(worst, d);
      sum += uint64_t(d);
    }
    r.largest = std::max(r.largest, worst);
    if (worst <= 2) ++close;
  }
  r.withinTwo = double(close) / double(pixels);
  r.meanDifference = double(sum) / double(pixels * 3);
  return r;
}

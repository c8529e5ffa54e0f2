/*
 * Color checks that ignore alpha, printers that make failed expectations readable, and a search
 * for the first frame that meets a condition.
 */
#include "harness/harness.h"

#include <cstdlib>

bool Near(Rgba pixel, Rgba expected, int tolerance) {
  return std::abs(pixel.r - expected.r) <= tolerance && std::abs(pixel.g - expected.g) <= tolerance &&
         std::abs(pixel.b - expected.b) <= tolerance;
}

std::function<bool(Rgba)> NearTo(Rgba expected, int tolerance) {
  // Captures by value, so the predicate stays usable after this call has returned.
  return [=](Rgba pixel) { return Near(pixel, expected, tolerance); };
}

bool IsBlack(Rgba pixel) { return pixel.r == 0 && pixel.g == 0 && pixel.b == 0; }

bool IsWhite(Rgba pixel) { return pixel.r == 255 && pixel.g == 255 && pixel.b == 255; }

bool IsBrighterThan(Rgba pixel, int level) { return pixel.r >= level && pixel.g >= level && pixel.b >= level; }

// The int casts print channels as numbers; a byte streamed directly would come out as a character.
void PrintTo(const Rgba& pixel, std::ostream* os) {
  *os << "{" << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a) << "}";
}

std::ostream& operator<<(std::ostream& os, const Box& box) {
  return os << "(" << box.x0 << "," << box.y0 << ")-(" << box.x1 << "," << box.y1 << ")";
}

// The frame number counts only when RunUntil reports success; reaching the limit gives -1.
int64_t FirstFrameWhere(OffscreenIntro& intro, const std::function<bool(const IntroState&)>& done, int64_t limit) {
  return intro.RunUntil(done, limit) ? intro.Frame() : -1;
}

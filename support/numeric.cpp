#include "support/numeric.h"

#include <cmath>
#include <limits>

#include "support/rounded_math.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
}  // namespace

#if defined(_WIN32) || defined(__EMSCRIPTEN__)
// Windows' C runtime and the browser build's rounds these differently from Linux's, by a unit in
// the last place or by far more next to multiples of pi (sin 180 degrees); the effects must draw
// the same everywhere.
//
// The effects take the sine and cosine of the same whole degrees frame after frame (a ring's i
// degrees, a line's 2 i and 4 i), and these are what the page spends most of its frame logic on:
// they are kept once computed. 0 marks one not computed yet: no whole degree but 0 has a sine or
// a cosine of 0 (pi is irrational), and 0 itself, whose sine keeps its sign, is not kept. The
// frames' logic runs on one thread.
namespace {
constexpr int kKeptDegrees = 4096;  // |angle| below it

template <double (*Rounded)(double)>
double KeptOrComputed(double angle) {
  static double kept[2 * kKeptDegrees];
  if (angle != 0 && std::fabs(angle) < kKeptDegrees && angle == std::trunc(angle)) {
    double& value = kept[static_cast<int>(angle) + kKeptDegrees];
    if (value == 0) value = Rounded(angle * kRadiansPerDegree);
    return value;
  }
  return Rounded(angle * kRadiansPerDegree);
}
}  // namespace

double SinDegrees(double angle) { return KeptOrComputed<RoundedSin>(angle); }
double CosDegrees(double angle) { return KeptOrComputed<RoundedCos>(angle); }
double AtanDegrees(double x) { return RoundedAtan(x) * kDegreesPerRadian; }
#else
double SinDegrees(double angle) { return std::sin(angle * kRadiansPerDegree); }
double CosDegrees(double angle) { return std::cos(angle * kRadiansPerDegree); }
double AtanDegrees(double x) { return std::atan2(x, 1.0) * kDegreesPerRadian; }
#endif
double SquareRoot(double x) { return std::sqrt(x); }
double FloatRemainder(double x, double y) { return std::fmod(x, y); }

int32_t TruncateToInt(double x) {
  // Converting NaN or an out-of-range double to int is undefined; pin those down first.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // Round to nearest, then step back toward zero when rounding went away from it.
  const double nearest = std::nearbyint(x);
  auto n = static_cast<int32_t>(nearest);
  if (x >= 0 && x - nearest < 0) return n - 1;
  if (x < 0 && x - nearest > 0) return n + 1;
  return n;
}

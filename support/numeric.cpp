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
double SinDegrees(double angle) { return RoundedSin(angle * kRadiansPerDegree); }
double CosDegrees(double angle) { return RoundedCos(angle * kRadiansPerDegree); }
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

#include "support/rounded_math.h"

#include <cmath>

namespace {

// A value as the unevaluated sum hi + lo, |lo| at most half a unit in the last place of hi.
struct Pair {
  double hi, lo;
};

Pair TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

Pair QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

// Splits into two halves of 26 bits whose products are exact.
Pair Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly, without a fused multiply-add (its absence must not change a bit).
Pair TwoProduct(double a, double b) {
  const double p = a * b;
  const Pair x = Split(a), y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Pair Add(Pair a, Pair b) {
  Pair s = TwoSum(a.hi, b.hi);
  const Pair t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

Pair Negate(Pair a) { return {-a.hi, -a.lo}; }

Pair Multiply(Pair a, Pair b) {
  Pair p = TwoProduct(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

Pair Divide(Pair a, Pair b) {
  const double q1 = a.hi / b.hi;
  Pair r = Add(a, Negate(Multiply({q1, 0}, b)));
  const double q2 = r.hi / b.hi;
  r = Add(r, Negate(Multiply({q2, 0}, b)));
  const double q3 = r.hi / b.hi;
  return Add(QuickTwoSum(q1, q2), {q3, 0});
}

// pi / 2 as three doubles (159 bits), and 2 / pi rounded.
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kLargest = 1e9;  // beyond it the three parts of pi / 2 no longer suffice

// x = quadrant * pi/2 + r with |r| about pi/4 at most; r to about 106 bits even where x lies
// next to a multiple of pi/2 (cancellation there is why the pi of the C runtimes falls short).
Pair Reduce(double x, long long& quadrant) {
  const double n = std::nearbyint(x * kTwoOverPi);
  quadrant = static_cast<long long>(n);
  Pair r = Add({x, 0}, Negate(TwoProduct(n, kHalfPi1)));
  r = Add(r, Negate(TwoProduct(n, kHalfPi2)));
  return Add(r, Negate(TwoProduct(n, kHalfPi3)));
}

// -1 / ((k + 1)(k + 2)) for k below 40, to 106 bits: each term of the series below is the one
// before times r^2 and this factor. A multiplication costs a third of a division, and the series
// is most of what a browser page spends on its pictures' sines.
struct TermFactors {
  Pair factor[40];
  TermFactors() {
    for (int k = 0; k < 40; ++k) factor[k] = Divide({-1, 0}, {double((k + 1) * (k + 2)), 0});
  }
};

// The Taylor series of sin (start 1, r) or cos (start 0, 1) for |r| <= pi/4 + a little.
Pair Series(Pair r, bool sine) {
  static const TermFactors factors;
  const Pair r2 = Multiply(r, r);
  Pair term = sine ? r : Pair{1, 0};
  Pair sum = term;
  for (int k = sine ? 1 : 0; k < 40; k += 2) {
    term = Multiply(Multiply(term, r2), factors.factor[k]);
    sum = Add(sum, term);
    if (std::fabs(term.hi) < 0x1p-112 * std::fabs(sum.hi)) break;
  }
  return sum;
}

// sin (sine) or cos of x as a pair.
Pair SinOrCos(double x, bool sine) {
  long long quadrant = 0;
  const Pair r = Reduce(x, quadrant);
  // cos x = sin(x + pi/2): one quadrant further.
  const int q = static_cast<int>(((quadrant % 4) + 4 + (sine ? 0 : 1)) % 4);
  const Pair v = Series(r, q % 2 == 0);
  return q >= 2 ? Negate(v) : v;
}

}  // namespace

double RoundedSin(double x) {
  if (!std::isfinite(x) || std::fabs(x) > kLargest) return std::sin(x);
  if (x == 0) return x;  // keeps the sign of zero
  return SinOrCos(x, true).hi;
}

double RoundedCos(double x) {
  if (!std::isfinite(x) || std::fabs(x) > kLargest) return std::cos(x);
  return SinOrCos(x, false).hi;
}

double RoundedAtan(double x) {
  if (std::isnan(x)) return x;
  if (x == 0) return x;
  // Closer to pi/2 than half a unit in its last place.
  if (std::fabs(x) > 0x1p60) return std::copysign(kHalfPi1, x);
  // The C runtime's arc tangent is within a unit or so; one Newton step on tan y = x, with
  // sin and cos to 106 bits, puts the error far below the last place:
  // atan x = y + atan((x cos y - sin y) / (cos y + x sin y)), and that last angle is tiny.
  const double y = std::atan(x);
  const Pair s = SinOrCos(y, true), c = SinOrCos(y, false);
  const Pair numerator = Add(Multiply({x, 0}, c), Negate(s));
  const Pair denominator = Add(c, Multiply({x, 0}, s));
  return Add({y, 0}, Divide(numerator, denominator)).hi;
}

#include "support/random.h"

#include <cmath>

namespace {
constexpr int32_t kInitialState = 4660;
constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 48271;
constexpr int32_t kQuotient = 44488;   // kModulus / kMultiplier
constexpr int32_t kRemainder = 3399;   // kModulus % kMultiplier

int32_t RandomState = kInitialState;
}  // namespace

void StartRandomModule() {}

int32_t AdvanceRandomState() {
  // Schrage's method: 48271 * s mod (2^31 - 1) without a 64-bit product.
  const int32_t s = RandomState;
  int32_t t = kMultiplier * (s % kQuotient) - kRemainder * (s / kQuotient);
  if (t < 0) t += kModulus;
  RandomState = t;
  return t;
}

double RandomUnit() {
  const int32_t a = AdvanceRandomState() & 0x1FFFFFFC;
  const int32_t b = AdvanceRandomState() & 0x1FFFFFF8;
  return (a + b / 134217728.0) / 536870912.0;
}

double RandomRange(double a, double b) {
  if (b > a) return a + RandomUnit() * (b - a);
  return b + RandomUnit() * (a - b);
}

int32_t RandomIntRange(int32_t a, int32_t b) {
  // Spans are taken in 64 bits, since b - a overflows 32 bits for bounds far apart; the
  // product is below the span, so truncating it toward zero keeps the result within bounds.
  const int64_t d = int64_t{b} - a;
  const int64_t low = d > 0 ? a : b;
  const double span = static_cast<double>(d > 0 ? d + 1 : 1 - d);
  return static_cast<int32_t>(low + static_cast<int64_t>(std::trunc(RandomUnit() * span)));
}

void SeedRandom(int32_t seed) {
  RandomState = seed & 0x7FFFFFFF;
  if (RandomState == 0 || RandomState == kModulus) RandomState = kInitialState;
}

int32_t CurrentRandomState() { return RandomState; }
void ResetRandomState() { RandomState = kInitialState; }

// The same numbers from the Linux and the Windows C++ runtimes. The effects compute with the
// degree trigonometry, the remainder, the square root, pow (the mixer's volume curve) and the
// generator, and store the results in floats; every constant below was taken on Linux, and the
// Windows build runs these same tests under Wine. Sweeps are folded into one hash each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "support/numeric.h"
#include "support/random.h"
#include "support/rounded_math.h"

namespace {

uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// FNV-1a over the float each value rounds to, as the effects store it.
uint64_t FloatHash(int from, int to, const std::function<double(int)>& value) {
  uint64_t h = 1469598103934665603ull;
  for (int k = from; k <= to; ++k) {
    h ^= Bits(static_cast<float>(value(k)));
    h *= 1099511628211ull;
  }
  return h;
}

struct Exact {
  const char* what;
  double value;
  uint64_t linux;
};

TEST(RuntimeAgreement, DegreeTrigonometryAtTheAnglesThatMatter) {
  // Multiples of 90 degrees are where Windows' own sin and cos are furthest off.
  const Exact cases[] = {
      {"sin 0", SinDegrees(0), 0x0000000000000000},
      {"sin 30", SinDegrees(30), 0x3fdfffffffffffff},
      {"sin 90", SinDegrees(90), 0x3ff0000000000000},
      {"sin 180", SinDegrees(180), 0x3ca1a62633145c07},
      {"sin -180", SinDegrees(-180), 0xbca1a62633145c07},
      {"sin 360", SinDegrees(360), 0xbcb1a62633145c07},
      {"sin 540", SinDegrees(540), 0x3cba79394c9e8a0a},
      {"sin 12345.67", SinDegrees(12345.67), 0x3feecf87c82740c1},
      {"sin 3600000", SinDegrees(3600000), 0xbd7116a342b4b4ad},
      {"cos 90", CosDegrees(90), 0x3c91a62633145c07},
      {"cos 270", CosDegrees(270), 0xbcaa79394c9e8a0a},
      {"cos 45", CosDegrees(45), 0x3fe6a09e667f3bcd},
      {"cos 100000.5", CosDegrees(100000.5), 0x3fc7537e63142d4a},
      {"atan 0.5", AtanDegrees(0.5), 0x403a90a731a61dc4},
      {"atan -7", AtanDegrees(-7), 0xc05477ac672cf11f},
      {"atan 1000", AtanDegrees(1000), 0x40567c554429b480},
      {"fmod 1234.5 360", FloatRemainder(1234.5, 360), 0x4063500000000000},
      {"fmod -0.1 0.03", FloatRemainder(-0.1, 0.03), 0xbf847ae147ae1480},
      {"sqrt 2", SquareRoot(2), 0x3ff6a09e667f3bcd},
      {"pow 0.3 0.1", std::pow(0.3, 0.1), 0x3fec5ec42b8b4a19},
      {"pow 10 -0.35", std::pow(10.0, -0.35), 0x3fdc9676c6fcaf21},
  };
  for (const auto& c : cases) EXPECT_EQ(Bits(c.value), c.linux) << c.what << " = " << c.value << std::hex << ": 0x" << Bits(c.value);
}

TEST(RuntimeAgreement, SweepsRoundToTheSameFloats) {
  struct Sweep {
    const char* what;
    uint64_t hash;
    uint64_t linux;
  };
  const Sweep sweeps[] = {
      {"sin, hundredths of a degree", FloatHash(-400000, 400000, [](int k) { return SinDegrees(k * 0.01); }), 0xe2060f7b4d2320f1},
      {"cos, hundredths of a degree", FloatHash(-400000, 400000, [](int k) { return CosDegrees(k * 0.01); }), 0x1d572a6af2b2b021},
      {"sin, whole degrees", FloatHash(-100000, 100000, [](int k) { return SinDegrees(k); }), 0xd207e7ce60ef1219},
      {"atan", FloatHash(-200000, 200000, [](int k) { return AtanDegrees(k * 0.001); }), 0x4e641ada3b2537a9},
      {"fmod", FloatHash(-200000, 200000, [](int k) { return FloatRemainder(k * 0.37, 360); }), 0xc57c6f7ef84057c1},
      {"sqrt", FloatHash(0, 200000, [](int k) { return SquareRoot(k * 0.013); }), 0x3e9bb70591a093f3},
      {"volume curve", FloatHash(0, 10000, [](int k) { return std::pow(k / 10000.0, 0.1); }), 0x44068303f8b75b49},
      {"gain", FloatHash(-10000, 0, [](int k) { return std::pow(10.0, k / 2000.0); }), 0xae1e5abaa8bfc7ec},
      {"truncate", FloatHash(-200000, 200000, [](int k) { return TruncateToInt(k * 1234.567); }), 0xe178aa4133a36a61},
  };
  for (const auto& s : sweeps) EXPECT_EQ(s.hash, s.linux) << s.what << std::hex << ": 0x" << s.hash;
}

TEST(RuntimeAgreement, GeneratorDrawsTheSameNumbers) {
  ResetRandomState();
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 100000; ++i) {
    h = (h ^ Bits(RandomUnit())) * 1099511628211ull;
    h = (h ^ static_cast<uint32_t>(RandomIntRange(-1000000, 1000000))) * 1099511628211ull;
    h = (h ^ Bits(static_cast<float>(RandomRange(-3.5, 800.25)))) * 1099511628211ull;
  }
  ResetRandomState();
  EXPECT_EQ(h, 0xeeaaa0a1244602f7ull) << std::hex << "0x" << h;
}

// The Windows build's sin, cos and atan: to the nearest double, where Linux's libm is off by a
// unit in the last place about once in a thousand values (never enough to change a float).
TEST(RoundedMath, NearestDoubleWhereLinuxIsOneUnitOff) {
  // Checked with 300-bit arithmetic.
  EXPECT_EQ(RoundedSin(-0x1.5d01e3c7359cdp+8), 0x1.2566b13dde483p-2);
  EXPECT_EQ(RoundedSin(-0x1.5cf49ea2c37cep+8), 0x1.e459960e079afp-3);
  EXPECT_EQ(RoundedAtan(-0x1.4227d9b7c172p+5), -0x1.8bc49b0abcfb7p+0);
  EXPECT_EQ(RoundedSin(0.0), 0.0);
  EXPECT_TRUE(std::signbit(RoundedSin(-0.0)));
  EXPECT_EQ(RoundedCos(0.0), 1.0);
  EXPECT_TRUE(std::isnan(RoundedSin(std::nan(""))));
  EXPECT_EQ(RoundedAtan(1e300), 0x1.921fb54442d18p+0);
}

// Whole degrees are kept once computed where the sines come from RoundedSin: the first and every
// later call give the computed bits, on both sides of the kept range and for both zeros.
TEST(RoundedMath, WholeDegreesGiveTheSameBitsEveryTime) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
#if defined(_WIN32)
  const auto sine = RoundedSin, cosine = RoundedCos;
#else
  const auto sine = [](double x) { return std::sin(x); };
  const auto cosine = [](double x) { return std::cos(x); };
#endif
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = -4200; k <= 4200; k += (k > -4090 && k < 4090 && std::abs(k) > 10) ? 7 : 1) {
      ASSERT_EQ(SinDegrees(k), sine(k * kRadiansPerDegree)) << "sin " << k << " pass " << pass;
      ASSERT_EQ(CosDegrees(k), cosine(k * kRadiansPerDegree)) << "cos " << k << " pass " << pass;
    }
    EXPECT_FALSE(std::signbit(SinDegrees(0.0)));
    EXPECT_TRUE(std::signbit(SinDegrees(-0.0)));
    EXPECT_EQ(CosDegrees(-0.0), 1.0);
  }
}

#ifndef _WIN32
TEST(RoundedMath, SameFloatsAsLinuxLibm) {
  constexpr double kRadiansPerDegree = 0.017453292519943295;
  int differentDoubles = 0;
  for (int k = -200000; k <= 200000; ++k) {
    const double x = k * 0.01 * kRadiansPerDegree;
    ASSERT_EQ(static_cast<float>(RoundedSin(x)), static_cast<float>(std::sin(x))) << "sin " << x;
    ASSERT_EQ(static_cast<float>(RoundedCos(x)), static_cast<float>(std::cos(x))) << "cos " << x;
    ASSERT_EQ(static_cast<float>(RoundedAtan(k * 0.001)), static_cast<float>(std::atan(k * 0.001))) << "atan";
    differentDoubles += RoundedSin(x) != std::sin(x);
  }
  EXPECT_LT(differentDoubles, 400000 / 200);
}
#endif

}  // namespace

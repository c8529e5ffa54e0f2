#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/numeric.h"

namespace {

struct TruncateCase {
  double x;
  int32_t expected;
};

TEST(TruncateToInt, RoundsTowardZero) {
  const TruncateCase cases[] = {
      {3.7, 3},   {-3.7, -3}, {2.5, 2},          {-2.5, -2},          {-0.5, 0},     {199.99, 199},
      {0.5, 0},   {1.5, 1},   {-1.5, -1},        {127.0, 127},        {-0.0, 0},     {0.9999999, 0},
      {3.5, 3},   {-3.5, -3}, {2147483646.9, 2147483646}, {-2147483647.9, -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.x), c.expected) << "x = " << c.x;
}

TEST(TruncateToInt, PinsValuesOutsideTheRange) {
  EXPECT_EQ(TruncateToInt(std::nan("")), 0);
  EXPECT_EQ(TruncateToInt(1e12), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(TruncateToInt(-1e12), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(TruncateToInt(std::numeric_limits<double>::infinity()), std::numeric_limits<int32_t>::max());
}

TEST(DegreeTrigonometry, DocumentedValues) {
  EXPECT_EQ(AtanDegrees(1), 45.0);
  EXPECT_EQ(AtanDegrees(0), 0.0);
  // Approaches 90 from below; from about 1e16 on the double product rounds to 90 itself.
  EXPECT_LT(AtanDegrees(1e6), 90.0);
  EXPECT_GT(AtanDegrees(1e6), 89.9999);
  EXPECT_GT(AtanDegrees(-1e6), -90.0);
  EXPECT_DOUBLE_EQ(SinDegrees(90), 1.0);
  EXPECT_DOUBLE_EQ(CosDegrees(0), 1.0);
  EXPECT_NEAR(SinDegrees(30), 0.5, 1e-15);
  // The angle is scaled by a double approximation of pi/180: multiples of 180 are near zero, not zero.
  EXPECT_NE(SinDegrees(180), 0.0);
  EXPECT_NEAR(SinDegrees(180), 0.0, 1e-15);
  // Each is exactly the standard function of the scaled angle.
  EXPECT_EQ(SinDegrees(0.029999999329447746), std::sin(0.029999999329447746 * 0.017453292519943295));
}

TEST(FloatRemainder, KeepsTheSignOfTheDividend) {
  EXPECT_EQ(FloatRemainder(7.5, 2), 1.5);
  EXPECT_EQ(FloatRemainder(-7.5, 2), -1.5);
  EXPECT_EQ(FloatRemainder(-7.5, -2), -1.5);
  // The intro's uses: a dividend already below the divisor comes back unchanged.
  EXPECT_EQ(FloatRemainder(0.44, 255), 0.44);
  EXPECT_EQ(FloatRemainder(-49.5, 360), -49.5);
  EXPECT_TRUE(std::isnan(FloatRemainder(1, 0)));
}

TEST(SquareRoot, PlainAndNegative) {
  EXPECT_EQ(SquareRoot(2.25), 1.5);
  EXPECT_TRUE(std::isnan(SquareRoot(-1)));
}

}  // namespace

/*
 * Pins the random generator's state sequence and the draws built on it. The functions share one
 * program-wide state, so the fixture resets it before each test; inside a test, a further reset is
 * needed wherever two draws are to start from the same point. The tests compare exact doubles and
 * states, so a change in the number of steps per draw or in the order of the arithmetic shows up
 * here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/random.h"

namespace {

// Every test starts from the state the program starts with.
class Random : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandomState(); }
};

TEST_F(Random, StartsAt4660AndStepsTheMinimalStandardWay) {
  EXPECT_EQ(CurrentRandomState(), 4660);
  const int32_t expected[] = {224942860, 539475828, 650989866, 1951098782};
  for (int32_t e : expected) EXPECT_EQ(AdvanceRandomState(), e);
  // Schrage's method must agree with the plain 64-bit product over a long run, including
  // states near the modulus.
  for (int32_t start : {1, 44487, 44488, 2147483646, 1234567890}) {
    // The starts 44487 and 44488 straddle Schrage's quotient, 2147483647 / 48271 = 44488, where
    // the state divided by it goes from 0 to 1.
    SeedRandom(start);
    int64_t s = start;
    for (int k = 0; k < 10000; ++k) {
      s = s * 48271 % 2147483647;
      ASSERT_EQ(AdvanceRandomState(), s);
    }
  }
}

TEST_F(Random, FirstUnitValueAndTwoStepsPerCall) {
  EXPECT_EQ(RandomUnit(), 0.4189887270692887);
  EXPECT_EQ(CurrentRandomState(), 539475828);
  RandomRange(0, 1);
  EXPECT_EQ(CurrentRandomState(), 1951098782);
  ResetRandomState();
  // Equal bounds leave nothing to choose, yet the draw must still take its two steps, or later
  // draws would shift.
  RandomIntRange(3, 3);
  EXPECT_EQ(CurrentRandomState(), 539475828);
}

// The first unit value, about 0.419, times the 31 integers in 120..150 is 12.99; cut to 12 it
// gives 132, while rounding would give 133.
TEST_F(Random, FirstStartUpDrawIs132) { EXPECT_EQ(RandomIntRange(120, 150), 132); }

TEST_F(Random, RangeAcceptsBoundsInEitherOrder) {
  const double forward = RandomRange(0, 800);
  ResetRandomState();
  const double reversed = RandomRange(800, 0);
  EXPECT_EQ(forward, reversed);
  EXPECT_EQ(forward, 0.4189887270692887 * 800);
  ResetRandomState();
  EXPECT_EQ(RandomRange(-850, 850), -850 + 0.4189887270692887 * 1700);
  for (int k = 0; k < 5000; ++k) {
    const double v = RandomRange(800, 0);
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 800.0);
  }
}

TEST_F(Random, IntRangeIncludesBothBoundsInEitherOrder) {
  EXPECT_EQ(RandomIntRange(5, 5), 5);
  bool seen120 = false, seen150 = false;
  for (int k = 0; k < 20000; ++k) {
    const int32_t v = RandomIntRange(150, 120);
    ASSERT_GE(v, 120);
    ASSERT_LE(v, 150);
    seen120 |= v == 120;
    seen150 |= v == 150;
  }
  EXPECT_TRUE(seen120);
  EXPECT_TRUE(seen150);
  // Bounds whose difference overflows 32 bits still give values inside them.
  const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  for (int k = 0; k < 1000; ++k) {
    (void)RandomIntRange(lo, hi);
    (void)RandomIntRange(hi, lo);
  }
}

TEST_F(Random, SeedClearsTheTopBitAndAvoidsStallingStates) {
  struct Case {
    int32_t seed, state;
  };
  // Zero times the multiplier stays zero, and 2^31 - 1 is the modulus itself, so both fall back to
  // 4660.
  const Case cases[] = {
      {1, 1},
      {99, 99},
      {0, 4660},
      {2147483647, 4660},
      {-1, 4660},                      // top bit cleared leaves 2^31 - 1
      {std::numeric_limits<int32_t>::min(), 4660},  // top bit cleared leaves 0
      {-2, 2147483646},
  };
  for (const auto& c : cases) {
    SeedRandom(c.seed);
    EXPECT_EQ(CurrentRandomState(), c.state) << "seed " << c.seed;
  }
}

}  // namespace

// The CPU driver's span kernels against the blend arithmetic written out pixel by pixel: every
// blend mode and the color modulation, spans of every length up to a few vector widths, starting at every word offset,
// so the vector bodies, their masked or one-lane tails and the words around the span are all
// checked (a tail that writes one word too many shows as a changed guard). Each in both kernel
// forms: AVX2 where the processor has it, and SSE2 (the browser build's) on any.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/cpu/paint.h"
#include "gfx/render2d.h"

namespace {

uint32_t Byte(uint32_t v, int k) { return (v >> (8 * k)) & 0xFF; }  // memory order on little-endian
uint32_t Round255(uint32_t a, uint32_t b) { return (a * b * 2 + 255) / 510; }  // round(a * b / 255)

// One fragment s over the pixel d, channel by channel.
uint32_t Reference(uint32_t d, uint32_t s, int32_t blend) {
  const uint32_t a = Byte(s, 3);
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const uint32_t sk = Byte(s, k), dk = Byte(d, k);
    uint32_t v = sk;
    if (blend == BlendMasked) v = a >= 128 ? sk : dk;
    if (blend == BlendAlpha) v = std::min(255u, Round255(sk, a) + Round255(dk, 255 - a));
    if (blend == BlendAdditive) v = std::min(255u, Round255(sk, a) + dk);
    if (blend == BlendMultiply) v = Round255(sk, dk);
    out |= v << (8 * k);
  }
  return out;
}

// A row of random words: the span at `offset` words after a guard of kGuard words, and a guard
// after it.
constexpr int32_t kGuard = 12;
std::vector<uint32_t> RandomRow(std::mt19937& rng, int32_t offset, int32_t count) {
  std::uniform_int_distribution<uint32_t> word;
  std::vector<uint32_t> row(static_cast<size_t>(offset + count + 2 * kGuard));
  for (uint32_t& w : row) w = word(rng);
  return row;
}

// Runs `check` with the AVX2 kernels (where the processor has them) and with the SSE2 ones.
template <typename Check>
void WithEachKernelForm(Check check) {
  for (const bool avx2 : {true, false}) {
    SCOPED_TRACE(avx2 ? "AVX2 kernels where the processor has them" : "SSE2 kernels");
    cpu::UseAvx2SpanKernels(avx2);
    check();
    cpu::UseAvx2SpanKernels(true);
    if (testing::Test::HasFatalFailure()) return;
  }
}

struct KernelCase {
  const char* name;
  int32_t blend;
};

class SpanKernels : public testing::TestWithParam<KernelCase> {};

TEST_P(SpanKernels, MatchTheArithmeticAtEveryLengthAndOffsetAndTouchNothingElse) {
  const int32_t blend = GetParam().blend;
  std::mt19937 rng(static_cast<uint32_t>(blend) + 17);
  std::uniform_int_distribution<uint32_t> word;
  WithEachKernelForm([&] {
    for (int32_t count = 0; count <= 41; ++count) {
      for (int32_t offset = 0; offset < 4; ++offset) {
        const std::vector<uint32_t> row = RandomRow(rng, offset, count);
        std::vector<uint32_t> src(static_cast<size_t>(count));
        for (uint32_t& w : src) w = word(rng);
        uint32_t color = word(rng);
        if (count % 3 == 0) color = (color & 0x00FFFFFF) | (count % 2 ? 0xFF000000u : 0u);  // opaque, clear
        std::vector<uint32_t> colored = row;
        cpu::PaintColorSpan(colored.data() + kGuard + offset, count, color, blend);
        std::vector<uint32_t> pixels = row;
        cpu::PaintPixelSpan(pixels.data() + kGuard + offset, src.data(), count, blend);
        for (size_t i = 0; i < row.size(); ++i) {
          const auto at = static_cast<int32_t>(i) - kGuard - offset;
          const bool inside = at >= 0 && at < count;
          SCOPED_TRACE(testing::Message() << "count " << count << " offset " << offset << " word " << at);
          ASSERT_EQ(colored[i], inside ? Reference(row[i], color, blend) : row[i]);
          ASSERT_EQ(pixels[i], inside ? Reference(row[i], src[static_cast<size_t>(at)], blend) : row[i]);
        }
      }
    }
  });
}

TEST(SpanKernels, ModulationMatchesTheArithmeticAtEveryLengthAndOffsetAndTouchesNothingElse) {
  std::mt19937 rng(29);
  std::uniform_int_distribution<uint32_t> word;
  WithEachKernelForm([&] {
    for (int32_t count = 0; count <= 41; ++count) {
      for (int32_t offset = 0; offset < 4; ++offset) {
        const std::vector<uint32_t> row = RandomRow(rng, offset, count);
        const uint32_t color = word(rng);
        std::vector<uint32_t> modulated = row;
        cpu::ModulateSpan(modulated.data() + kGuard + offset, count, color);
        for (size_t i = 0; i < row.size(); ++i) {
          const auto at = static_cast<int32_t>(i) - kGuard - offset;
          uint32_t expected = row[i];
          if (at >= 0 && at < count) {
            expected = 0;
            for (int k = 0; k < 4; ++k) expected |= Round255(Byte(row[i], k), Byte(color, k)) << (8 * k);
          }
          ASSERT_EQ(modulated[i], expected) << "count " << count << " offset " << offset << " word " << at;
        }
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(BlendModes, SpanKernels,
                         testing::Values(KernelCase{"Masked", BlendMasked}, KernelCase{"Solid", BlendSolid},
                                         KernelCase{"Alpha", BlendAlpha}, KernelCase{"Additive", BlendAdditive},
                                         KernelCase{"Multiply", BlendMultiply}),
                         [](const testing::TestParamInfo<KernelCase>& info) { return info.param.name; });

}  // namespace

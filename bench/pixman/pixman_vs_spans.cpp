// The CPU driver's own span kernels against pixman's compositing on the same data, and whether
// pixman's pixels are the CPU driver's (which are the GL driver's). Built only where pixman's
// headers are installed (scripts/bench.sh installs them; the intro never links pixman).
//
// Three jobs, each timed both ways:
//  - scene 3's kind of frame: 506 alpha-blended ellipses (the oval polygon of the drawing layer,
//    at 1/256-pixel vertices) over an 800 x 600 frame. Ours: the coverage rules' spans, each
//    painted by PaintColorSpan. Pixman: the same spans, one composite call each (solid OVER), and
//    pixman rasterising the polygons itself (its triangles, a 1-bit mask, solid OVER).
//  - a 128 x 128 sprite scaled by 2.7 with bilinear filtering, drawn at a fractional position.
//    Ours: SampleRow, then PaintPixelSpan with alpha blending. Pixman: one OVER of the sprite
//    (premultiplied, as pixman needs it) through an affine transform, BILINEAR filter, PAD repeat.
// Before the timings it prints "pixman ..." lines: how many pixels differ from ours, and by how much.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "gfx/cpu/coverage.h"
#include "gfx/cpu/paint.h"
#include "gfx/cpu/texture.h"
#include "gfx/render2d.h"

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

struct Ellipse {
  std::vector<cpu::FixedPoint> points;  // centre-relative 1/256 pixel, as the coverage rules take them
  uint32_t color = 0;                   // RGBA bytes, not premultiplied
};

// 506 ellipses of scene 3's sizes, spread over the frame, with the drawing layer's vertex count.
std::vector<Ellipse> MakeEllipses() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Ellipse> out(506);
  for (Ellipse& e : out) {
    const float cx = 40 + 720 * u(random), cy = 40 + 520 * u(random);
    const float xr = 20 + 100 * u(random), yr = 20 + 100 * u(random);
    int n = std::max(12, int(std::trunc(xr + yr)));
    n -= n % 4;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * M_PI * k / n;
      const float wx = cx + xr * float(std::cos(a)), wy = cy + yr * float(std::sin(a));
      int64_t fx = 0, fy = 0;
      cpu::SnapCoordinate(wx, fx);
      cpu::SnapCoordinate(wy, fy);
      e.points.push_back({fx, fy});
    }
    e.color = cpu::PackRgba(uint32_t(255 * u(random)), uint32_t(255 * u(random)), uint32_t(255 * u(random)), 77);
  }
  return out;
}

struct Run {
  int32_t row, x0, x1;
};
struct Collect : cpu::SpanSink {
  std::vector<Run>* out;
  void Span(int32_t row, int32_t x0, int32_t x1) override { out->push_back({row, x0, x1}); }
};

std::vector<std::vector<Run>> SpansOf(const std::vector<Ellipse>& ellipses) {
  std::vector<int32_t> scratch(2 * kHeight);
  std::vector<std::vector<Run>> all;
  for (const Ellipse& e : ellipses) {
    all.emplace_back();
    Collect sink;
    sink.out = &all.back();
    cpu::FillConvexPolygon(e.points, {0, 0, kWidth, kHeight}, scratch, sink);
  }
  return all;
}

std::vector<uint32_t> Background() {
  std::vector<uint32_t> frame(size_t(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) frame[size_t(y) * kWidth + x] = cpu::PackRgba(x & 255, y & 255, (x ^ y) & 255, 255);
  return frame;
}

pixman_image_t* Wrap(std::vector<uint32_t>& frame, int32_t width, int32_t height) {
  // Bytes R, G, B, A in memory are a8b8g8r8 in a little-endian word.
  return pixman_image_create_bits(PIXMAN_a8b8g8r8, width, height, frame.data(), width * 4);
}

pixman_color_t Premultiplied(uint32_t rgba) {
  const uint32_t a = cpu::Channel(rgba, 3);
  const auto c = [&](int k) { return uint16_t(cpu::Mul255(cpu::Channel(rgba, k), a) * 257); };
  return {c(0), c(1), c(2), uint16_t(a * 257)};
}

// The pixman triangles of an ellipse's fan, at the same vertices (window coordinates, pixel edges
// at whole numbers: the centre-relative fixed value plus half a pixel).
std::vector<pixman_triangle_t> FanOf(const Ellipse& e) {
  const auto fixed = [](int64_t v) { return pixman_fixed_t((v + 128) * 256); };
  std::vector<pixman_triangle_t> tris;
  for (size_t k = 1; k + 1 < e.points.size(); ++k) {
    const auto& a = e.points[0];
    const auto& b = e.points[k];
    const auto& c = e.points[k + 1];
    tris.push_back({{fixed(a.x), fixed(a.y)}, {fixed(b.x), fixed(b.y)}, {fixed(c.x), fixed(c.y)}});
  }
  return tris;
}

// Sprite: 128 x 128 with soft alpha edges (padding as the GL driver's textures have none here:
// the picture fills its power-of-two texture).
cpu::Texture Sprite(bool opaque = false) {
  std::vector<uint32_t> texels(128 * 128);
  for (int32_t y = 0; y < 128; ++y)
    for (int32_t x = 0; x < 128; ++x) {
      const float d = std::hypot(x - 63.5f, y - 63.5f);
      const uint32_t a = opaque ? 255 : d < 50 ? 255 : d < 64 ? uint32_t(255 * (64 - d) / 14) : 0;
      texels[size_t(y) * 128 + x] = cpu::PackRgba((x * 2) & 255, (y * 2) & 255, 200, a);
    }
  return cpu::Texture(std::move(texels), 128, 128, 128, 128, true);
}

// The sprite's texels, row by row.
std::vector<uint32_t> TexelsOf(const cpu::Texture& sprite) {
  std::vector<uint32_t> texels;
  for (int32_t y = 0; y < sprite.height; ++y)
    for (int32_t x = 0; x < sprite.width; ++x) texels.push_back(sprite.At(x, y));
  return texels;
}

constexpr float kScale = 2.7f, kOriginX = 123.37f, kOriginY = 71.61f;

// Ours: the sprite scaled by kScale with its top-left corner at (kOriginX, kOriginY).
void DrawSpriteOurs(const cpu::Texture& sprite, std::vector<uint32_t>& frame, int32_t blend) {
  cpu::TexelMapping map;
  map.height = kHeight;
  map.u0 = -kOriginX / kScale;
  map.ux = 1 / kScale;
  map.v0 = (kHeight - kOriginY) / kScale;
  map.vy = -1 / kScale;
  const int32_t x0 = int32_t(std::ceil(kOriginX - 0.5f)), x1 = int32_t(std::ceil(kOriginX + 128 * kScale - 0.5f));
  const int32_t y0 = int32_t(std::ceil(kOriginY - 0.5f)), y1 = int32_t(std::ceil(kOriginY + 128 * kScale - 0.5f));
  std::vector<uint32_t> row(size_t(x1 - x0));
  for (int32_t y = y0; y < y1; ++y) {
    cpu::SampleRow(sprite, map, y, x0, x1 - x0, row.data());
    cpu::PaintPixelSpan(&frame[size_t(y) * kWidth + x0], row.data(), x1 - x0, blend);
  }
}

struct PixmanSprite {
  std::vector<uint32_t> texels;
  pixman_image_t* image = nullptr;
  PixmanSprite(const cpu::Texture& sprite, bool premultiply) : texels(TexelsOf(sprite)) {
    if (premultiply)
      for (uint32_t& t : texels) {
        const uint32_t a = cpu::Channel(t, 3);
        t = cpu::PackRgba(cpu::Mul255(cpu::Channel(t, 0), a), cpu::Mul255(cpu::Channel(t, 1), a),
                          cpu::Mul255(cpu::Channel(t, 2), a), a);
      }
    image = Wrap(texels, sprite.width, sprite.height);
    // From a destination position (pixel edges at whole numbers) to the sprite's: (d - origin) / scale.
    pixman_transform_t m;
    pixman_transform_init_identity(&m);
    m.matrix[0][0] = m.matrix[1][1] = pixman_double_to_fixed(1.0 / kScale);
    m.matrix[0][2] = pixman_double_to_fixed(-double(kOriginX) / kScale);
    m.matrix[1][2] = pixman_double_to_fixed(-double(kOriginY) / kScale);
    pixman_image_set_transform(image, &m);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
  }
  ~PixmanSprite() { pixman_image_unref(image); }
};

void DrawSpritePixman(PixmanSprite& sprite, pixman_image_t* dst, pixman_op_t op) {
  const int32_t x0 = int32_t(std::ceil(kOriginX - 0.5f)), x1 = int32_t(std::ceil(kOriginX + 128 * kScale - 0.5f));
  const int32_t y0 = int32_t(std::ceil(kOriginY - 0.5f)), y1 = int32_t(std::ceil(kOriginY + 128 * kScale - 0.5f));
  pixman_image_composite32(op, sprite.image, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
}

struct Difference {
  int64_t differing = 0, beyondTwo = 0;
  int largest = 0;
};
// Color channels only: the frame's alpha is never shown, and OVER keeps a different alpha than
// GL's blend, which applies the factors to alpha too.
Difference Diff(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    int worst = 0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(cpu::Channel(a[i], k)) - int(cpu::Channel(b[i], k))));
    d.largest = std::max(d.largest, worst);
    if (worst > 0) ++d.differing;
    if (worst > 2) ++d.beyondTwo;
  }
  return d;
}

void PrintPixelComparison() {
  const auto ellipses = MakeEllipses();
  const auto spans = SpansOf(ellipses);

  // Same spans, solid OVER: the blend arithmetic alone.
  std::vector<uint32_t> ours = Background(), theirs = Background();
  pixman_image_t* dst = Wrap(theirs, kWidth, kHeight);
  int64_t painted = 0;
  for (size_t e = 0; e < ellipses.size(); ++e) {
    const pixman_color_t c = Premultiplied(ellipses[e].color);
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    for (const Run& s : spans[e]) {
      cpu::PaintColorSpan(&ours[size_t(s.row) * kWidth + s.x0], s.x1 - s.x0, ellipses[e].color, BlendAlpha);
      pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, s.x0, s.row, s.x1 - s.x0, 1);
      painted += s.x1 - s.x0;
    }
    pixman_image_unref(solid);
  }
  Difference d = Diff(ours, theirs);
  std::printf("pixman solid-over-spans pixels %lld differing %lld beyond_two %lld largest %d\n",
              static_cast<long long>(painted), static_cast<long long>(d.differing), static_cast<long long>(d.beyondTwo),
              d.largest);

  // Coverage: which pixels pixman's rasteriser covers for the same polygons (1-bit mask), against
  // ours (centres inside, top-left rule).
  int64_t onlyOurs = 0, onlyTheirs = 0, both = 0;
  for (const Ellipse& e : ellipses) {
    std::vector<uint32_t> maskBits(size_t(kWidth / 32 + 1) * kHeight);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a1, kWidth, kHeight, maskBits.data(), (kWidth / 32 + 1) * 4);
    const auto tris = FanOf(e);
    pixman_add_triangles(mask, 0, 0, int(tris.size()), tris.data());
    std::vector<uint8_t> covered(size_t(kWidth) * kHeight);
    std::vector<int32_t> scratch(2 * kHeight);
    std::vector<Run> mine;
    Collect sink;
    sink.out = &mine;
    cpu::FillConvexPolygon(e.points, {0, 0, kWidth, kHeight}, scratch, sink);
    for (const Run& s : mine)
      for (int32_t x = s.x0; x < s.x1; ++x) covered[size_t(s.row) * kWidth + x] = 1;
    const auto* bits = reinterpret_cast<const uint32_t*>(pixman_image_get_data(mask));
    const int stride = pixman_image_get_stride(mask) / 4;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        // PIXMAN_a1 keeps the leftmost pixel in the word's lowest bit on a little-endian machine.
        const bool t = (bits[y * stride + x / 32] >> (x % 32)) & 1;
        const bool o = covered[size_t(y) * kWidth + x];
        both += o && t;
        onlyOurs += o && !t;
        onlyTheirs += t && !o;
      }
    pixman_image_unref(mask);
  }
  std::printf("pixman coverage ellipses %zu pixels_both %lld only_ours %lld only_pixman %lld\n", ellipses.size(),
              static_cast<long long>(both), static_cast<long long>(onlyOurs), static_cast<long long>(onlyTheirs));

  // Bilinear sampling of an opaque copy of the sprite (SRC, so only the sampling differs).
  cpu::Texture sprite = Sprite(true);
  std::vector<uint32_t> ourSprite(size_t(kWidth) * kHeight, 0), theirSprite(size_t(kWidth) * kHeight, 0);
  DrawSpriteOurs(sprite, ourSprite, BlendSolid);
  {
    PixmanSprite p(sprite, false);
    pixman_image_t* target = Wrap(theirSprite, kWidth, kHeight);
    DrawSpritePixman(p, target, PIXMAN_OP_SRC);
    pixman_image_unref(target);
  }
  d = Diff(ourSprite, theirSprite);
  int64_t drawn = 0;
  for (uint32_t v : ourSprite) drawn += v != 0;
  std::printf("pixman bilinear-scaled pixels %lld differing %lld beyond_two %lld largest %d\n",
              static_cast<long long>(drawn), static_cast<long long>(d.differing), static_cast<long long>(d.beyondTwo),
              d.largest);

  // The same with the sprite's soft edge blended over the background: pixman filters
  // premultiplied texels, GL (and we) the texels as stored.
  sprite = Sprite();
  ours = Background();
  std::vector<uint32_t> theirs2 = Background();
  DrawSpriteOurs(sprite, ours, BlendAlpha);
  {
    PixmanSprite p(sprite, true);
    pixman_image_t* target = Wrap(theirs2, kWidth, kHeight);
    DrawSpritePixman(p, target, PIXMAN_OP_OVER);
    pixman_image_unref(target);
  }
  d = Diff(ours, theirs2);
  std::printf("pixman bilinear-over pixels %lld differing %lld beyond_two %lld largest %d\n",
              static_cast<long long>(drawn), static_cast<long long>(d.differing), static_cast<long long>(d.beyondTwo),
              d.largest);
  pixman_image_unref(dst);
}

void BM_Ellipses_OurSpans(benchmark::State& state) {
  const auto ellipses = MakeEllipses();
  std::vector<uint32_t> frame = Background();
  std::vector<int32_t> scratch(2 * kHeight);
  struct Paint : cpu::SpanSink {
    uint32_t* frame;
    uint32_t color;
    void Span(int32_t row, int32_t x0, int32_t x1) override {
      cpu::PaintColorSpan(frame + size_t(row) * kWidth + x0, x1 - x0, color, BlendAlpha);
    }
  } sink;
  sink.frame = frame.data();
  for (auto _ : state) {
    for (const Ellipse& e : ellipses) {
      sink.color = e.color;
      cpu::FillConvexPolygon(e.points, {0, 0, kWidth, kHeight}, scratch, sink);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Ellipses_OurSpans)->Unit(benchmark::kMillisecond);

void BM_Ellipses_OurKernelOnPrecomputedSpans(benchmark::State& state) {
  const auto ellipses = MakeEllipses();
  const auto spans = SpansOf(ellipses);
  std::vector<uint32_t> frame = Background();
  for (auto _ : state) {
    for (size_t e = 0; e < ellipses.size(); ++e)
      for (const Run& s : spans[e])
        cpu::PaintColorSpan(&frame[size_t(s.row) * kWidth + s.x0], s.x1 - s.x0, ellipses[e].color, BlendAlpha);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Ellipses_OurKernelOnPrecomputedSpans)->Unit(benchmark::kMillisecond);

void BM_Ellipses_PixmanOnPrecomputedSpans(benchmark::State& state) {
  const auto ellipses = MakeEllipses();
  const auto spans = SpansOf(ellipses);
  std::vector<uint32_t> frame = Background();
  pixman_image_t* dst = Wrap(frame, kWidth, kHeight);
  std::vector<pixman_image_t*> solids;
  for (const Ellipse& e : ellipses) {
    const pixman_color_t c = Premultiplied(e.color);
    solids.push_back(pixman_image_create_solid_fill(&c));
  }
  for (auto _ : state) {
    for (size_t e = 0; e < ellipses.size(); ++e)
      for (const Run& s : spans[e])
        pixman_image_composite32(PIXMAN_OP_OVER, solids[e], nullptr, dst, 0, 0, 0, 0, s.x0, s.row, s.x1 - s.x0, 1);
    benchmark::ClobberMemory();
  }
  for (auto* s : solids) pixman_image_unref(s);
  pixman_image_unref(dst);
}
BENCHMARK(BM_Ellipses_PixmanOnPrecomputedSpans)->Unit(benchmark::kMillisecond);

void BM_Ellipses_PixmanTriangles(benchmark::State& state) {
  const auto ellipses = MakeEllipses();
  std::vector<uint32_t> frame = Background();
  pixman_image_t* dst = Wrap(frame, kWidth, kHeight);
  std::vector<pixman_image_t*> solids;
  std::vector<std::vector<pixman_triangle_t>> fans;
  for (const Ellipse& e : ellipses) {
    const pixman_color_t c = Premultiplied(e.color);
    solids.push_back(pixman_image_create_solid_fill(&c));
    fans.push_back(FanOf(e));
  }
  for (auto _ : state) {
    for (size_t e = 0; e < ellipses.size(); ++e)
      pixman_composite_triangles(PIXMAN_OP_OVER, solids[e], dst, PIXMAN_a1, 0, 0, 0, 0, int(fans[e].size()),
                                 fans[e].data());
    benchmark::ClobberMemory();
  }
  for (auto* s : solids) pixman_image_unref(s);
  pixman_image_unref(dst);
}
BENCHMARK(BM_Ellipses_PixmanTriangles)->Unit(benchmark::kMillisecond);

void BM_ScaledSprite_Ours(benchmark::State& state) {
  const cpu::Texture sprite = Sprite();
  std::vector<uint32_t> frame = Background();
  for (auto _ : state) {
    DrawSpriteOurs(sprite, frame, BlendAlpha);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScaledSprite_Ours)->Unit(benchmark::kMicrosecond);

void BM_ScaledSprite_Pixman(benchmark::State& state) {
  PixmanSprite sprite(Sprite(), true);
  std::vector<uint32_t> frame = Background();
  pixman_image_t* dst = Wrap(frame, kWidth, kHeight);
  for (auto _ : state) {
    DrawSpritePixman(sprite, dst, PIXMAN_OP_OVER);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(dst);
}
BENCHMARK(BM_ScaledSprite_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  PrintPixelComparison();
  std::fflush(stdout);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

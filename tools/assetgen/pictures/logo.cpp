// The group logo, 300 × 120, RGB keyed on black by a tRNS chunk.
// The intro cuts it into one-pixel rows and draws each row 2.6 times wider and 10 times taller, one
// pixel below the previous row. On screen the logo therefore keeps its row count but is 780 pixels
// wide, and below every shape the bottom row hangs down nine more pixels wherever the rows under it
// are see-through. So the logo is designed at 780 × 120 and squeezed to 300 columns, and every shape
// gets a near-black outline whose bottom edge becomes a dark drop shadow.
#include <cmath>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/field.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

constexpr int kW = 300, kH = 120;
constexpr float kStretch = 2.6f;
constexpr int kWide = 780;
const Color kOutline = Rgb(1, 1, 1);

// A line of text fitted to a width and centred, as a distance field in screen-shaped coordinates.
Field Line(const std::string& text, const char* font, float em, float width, float shear, float baseline,
           float tracking) {
  TextStyle style{FontPath(font), em, 1, shear, tracking, 2};
  style.xScale = width / TextWidth(text, style);
  style.tracking = tracking;
  float w = TextWidth(text, style);
  return SignedDistance(RenderText(text, style, (kWide - w) / 2 + shear * 0.3f * em, baseline));
}

}  // namespace

Bytes DrawLogo() {
  Canvas wide(kWide, kH);
  const float topCap = 4, baseTop = 64;  // "QUORVEL": cap top and baseline
  Field big = Line("QUORVEL", "DejaVuSans-Bold.ttf", 82, 700, 0.22f, baseTop, 6);
  const float lowCap = 78, baseLow = 104;
  Field small = Line("DUNASTRIKE", "DejaVuSans-Bold.ttf", 36, 560, 0.22f, baseLow, 20);

  auto bigD = [&](float x, float y) { return big.Sample(x, y); };
  auto smallD = [&](float x, float y) { return small.Sample(x, y); };

  // Chrome: a sky half above the horizon line and a warm earth half below it.
  auto chrome = [&](float x, float y) {
    float t = (y - topCap) / (baseTop - topCap);
    Color c;
    if (t < 0.52f)
      c = Mix(Rgb(18, 40, 130), Rgb(200, 228, 255), Smooth(0.0f, 0.52f, t));
    else
      c = Mix(Rgb(120, 52, 18), Rgb(255, 214, 120), Smooth(0.52f, 1.0f, t));
    if (std::abs(t - 0.52f) < 0.035f) c = Rgb(255, 255, 255);
    // Highlight along the upper inner edge.
    float d = -bigD(x, y);
    float up = bigD(x, y - 2.5f) - bigD(x, y);
    if (d < 4 && up > 0.8f) c = Mix(c, Rgb(255, 255, 255), 0.55f * Smooth(0.8f, 2.2f, up) * (1 - Smooth(1, 4, d)));
    return c;
  };
  // The group's second word: a cyan to magenta to orange sweep, lit along its top.
  auto sunset = [&](float x, float y) {
    float t = (y - lowCap) / (baseLow - lowCap);
    float h = Clamp01((x - 110) / 560.f);
    Color hue = h < 0.5f ? Mix(Rgb(40, 210, 255), Rgb(255, 60, 200), Smooth(0, 0.5f, h))
                          : Mix(Rgb(255, 60, 200), Rgb(255, 180, 30), Smooth(0.5f, 1, h));
    Color c = Mix(Rgb(255, 255, 255), hue, Smooth(0.0f, 0.45f, t));
    return Mix(c, Scale(hue, 0.6f), Smooth(0.6f, 1.0f, t));
  };

  // Outlines are drawn with three rows vertically and about one source column across.
  auto outlined = [](auto d) { return [d](float x, float y) { return d(x, y) - 2.4f; }; };
  wide.Fill(wide.Whole(), outlined(bigD), kOutline);
  wide.Paint(wide.Whole(), bigD, chrome);
  wide.Fill(wide.Whole(), outlined(smallD), kOutline);
  wide.Paint(wide.Whole(), smallD, sunset);

  // Squeeze 780 columns into 300 by averaging each source column's share.
  Canvas logo(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float a = x * kStretch, b = (x + 1) * kStretch;
      Color sum{0, 0, 0, 0};
      for (int u = int(std::floor(a)); u < int(std::ceil(b)); ++u) {
        float w = std::min(b, float(u + 1)) - std::max(a, float(u));
        if (u < 0 || u >= kWide || w <= 0) continue;
        const Color& p = wide.At(u, y);
        sum.r += p.r * w, sum.g += p.g * w, sum.b += p.b * w, sum.a += p.a * w;
      }
      logo.At(x, y) = {sum.r / kStretch, sum.g / kStretch, sum.b / kStretch, sum.a / kStretch};
    }
  return EncodePng(ToKeyedRgb(logo, true));
}

}  // namespace assetgen

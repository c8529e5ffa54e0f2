// The end picture, 400 × 300 on see-through black: golden "THE END" with a dark outline and shadow,
// the group's name beneath and a few sparkles. It slides down over the landscape at 200/255 brightness.
#include <cmath>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/field.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {
namespace {

// The pen starts at (400 - w) / 2, which centres the line on the 400-pixel canvas: a width of 180
// starts it at 110. Measuring and rendering share one style, or the centring would drift.
Field Centred(const std::string& text, const char* font, float em, float xScale, float baseline, float tracking) {
  TextStyle style{FontPath(font), em, xScale, 0, tracking, 3};
  float w = TextWidth(text, style);
  return SignedDistance(RenderText(text, style, (400 - w) / 2, baseline));
}

void Sparkle(Canvas& c, float x, float y, float r) {
  auto star = [=](float u, float v) {
    float dx = std::abs(u - x), dy = std::abs(v - y);
    // A four-pointed star: the union of two thin diamonds.
    float a = dx / r + dy / (r * 0.22f) - 1, b = dx / (r * 0.22f) + dy / r - 1;
    // The smaller value joins the diamonds. Each changes by about 4.65 / r per pixel, so the
    // factor r × 0.2 brings the slope near 1, which Paint needs for an edge one pixel wide.
    return std::min(a, b) * r * 0.2f;
  };
  c.Fill(Around(x, y, r, r), star, Rgb(255, 255, 230));
}

}  // namespace

Bytes DrawTheEnd() {
  Canvas c(400, 300);
  Field the = Centred("THE", "DejaVuSerif-Bold.ttf", 64, 1.0f, 100, 10);
  Field end = Centred("END", "DejaVuSerif-Bold.ttf", 128, 1.0f, 210, 6);
  Field name = Centred("quorvel dunastrike", "DejaVuSans-Bold.ttf", 22, 1.0f, 250, 1);

  auto gold = [](float top, float bottom) {
    // The shader copies top and bottom because it runs after gold has returned. The two ramps do
    // not meet at t = 0.5, which leaves a hard line across the letters, at y = 77 for 54 to 100.
    return [=](float, float y) {
      float t = Clamp01((y - top) / (bottom - top));
      Color c = t < 0.5f ? Mix(Rgb(255, 250, 200), Rgb(250, 190, 60), Smooth(0, 0.5f, t))
                          : Mix(Rgb(190, 100, 20), Rgb(255, 210, 90), Smooth(0.5f, 1, t));
      return c;
    };
  };
  struct Word {
    const Field* field;
    float top, bottom;
  };
  for (const Word& w : {Word{&the, 54, 100}, Word{&end, 118, 210}}) {
    const Field& field = *w.field;
    const float top = w.top, bottom = w.bottom;
    auto d = [&](float x, float y) { return field.Sample(x, y); };
    // Shadow, outline and face are laid over each other in this order. Sampling at (x - 5, y - 6)
    // moves the shadow 5 right and 6 down; subtracting 2 widens it by 2 pixels.
    c.Fill(c.Whole(), [&](float x, float y) { return field.Sample(x - 5, y - 6) - 2; }, Rgb(20, 12, 40));
    c.Fill(c.Whole(), [&](float x, float y) { return d(x, y) - 3; }, Rgb(1, 1, 1));
    c.Paint(c.Whole(), d, gold(top, bottom));
  }
  c.Fill(c.Whole(), [&](float x, float y) { return name.Sample(x, y) - 2; }, Rgb(1, 1, 1));
  c.Paint(c.Whole(), [&](float x, float y) { return name.Sample(x, y); },
          [](float x, float) { return Mix(Rgb(120, 220, 255), Rgb(255, 140, 230), Clamp01((x - 100) / 200)); });
  Sparkle(c, 70, 70, 14);
  Sparkle(c, 338, 120, 18);
  Sparkle(c, 58, 196, 10);
  Sparkle(c, 352, 232, 11);
  Sparkle(c, 300, 48, 9);
  return EncodePng(ToKeyedRgb(c, false));
}

}  // namespace assetgen

// The credits roll of scene 4: typed out one character at a time at random intervals, each
// revealed character drawn as a grey shadow and a tinted glyph that bob at their own rates.
#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/clock.h"
#include "intro/font_map.h"
#include "intro/scenes.h"
#include "support/numeric.h"
#include "support/random.h"

// Declared extern in scenes.h, so this constant has external linkage. "#" ends a line.
constexpr std::string_view CreditsText =
    "credits:##code done by: tarvek#music done by: tarvek#gfx done by: tarvek###greets fly out to:#"
    "quib..velmoth..dranquist..pormel..#sivtrel..glomer#and all out there#";
static_assert(CreditsText.size() == kCreditsTextLength);

void LayoutCredits(IntroState& s) {
  float pen = 100, line = 190;
  for (int i = 1; i <= kCreditsTextLength; ++i) {
    std::string_view c = CreditsText.substr(i - 1, 1);
    if (c == "#") {
      line = line + 20;
      pen = 100;
      c = "";  // in no table, so a line end gets no glyph
    }
    if (auto frame = FindFontFrame(c)) {
      pen = pen + 15;
      s.creditX[i] = pen;
      s.creditY[i] = line;
      s.creditFrame[i] = *frame;
    }
  }
}

namespace {
// One tint channel: the angle is kept as a 32-bit float before its sine is taken.
int32_t Tint(float x, double divisor, double offset) {
  const float angle = float(x - (ElapsedMillis() + offset) / divisor);
  return TruncateToInt(128.0 + FloatRemainder(50.0 * SinDegrees(angle), 255.0));
}
}  // namespace

void DrawCredits(IntroState& s) {
  constexpr int kShowAll = kCreditsTextLength;
  SetDrawAlpha(1);

  const int32_t clock = ElapsedMillis();
  if (MillisSince(clock, s.creditsLastReveal) > double(s.creditsDelay) && s.creditsShown < kShowAll) {
    s.creditsShown = s.creditsShown + 1;
    s.creditsLastReveal = float(clock);
    s.creditsDelay = float(RandomRange(90, 400));
  }

  const int32_t shown = TruncateToInt(s.creditsShown);
  for (int i = 1; i <= shown; ++i) {
    SetDrawScale(0.8f, 0.8f);
    SetDrawColor(100, 100, 100);
    // Each character bobs at its own rate; the rate falls along the text.
    const double w =
        double(3.14f) * SinDegrees(double(s.creditsWaveTime) * (kCreditsTextLength + 1 - i) / double(800 - 4 * i));
    DrawImageFrame(s.images.fontImage, s.creditX[i], float(s.creditY[i] + w), s.creditFrame[i]);

    const int32_t red = Tint(s.creditX[i], 8, double(0.001f));
    const int32_t green = Tint(s.creditX[i], 10, double(0.002f));
    const int32_t blue = Tint(s.creditX[i], 11, double(0.003f));
    SetDrawColor(red, green, blue);
    DrawImageFrame(s.images.fontImage, float(s.creditX[i] - double(1.3f)), float(s.creditY[i] + w - 1),
                   s.creditFrame[i]);
    // A 32-bit sum, wrapping as the clock does.
    s.creditsWaveTime = float(static_cast<int32_t>(static_cast<uint32_t>(ElapsedMillis()) + 1u));
  }
  SetDrawScale(1, 1);
}

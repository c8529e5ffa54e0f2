// The font scroller along the bottom of the screen: laid out once far beyond the right edge,
// then moved 2 pixels per frame until its last character has passed x = -41.
#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/font_map.h"
#include "intro/scenes.h"
#include "support/numeric.h"

// Declared extern in scenes.h, so this constant has external linkage.
constexpr std::string_view ScrollText =
    "quorvel dunastrike is proud to present you an retro intro....korvo:une..........coded in some "
    "vantirous nights and without coffee........ but now take a look and enjoy your journey back to "
    "ancient times....... ";
static_assert(ScrollText.size() == kScrollTextLength);

void LayoutScroller(IntroState& s) {
  float pen = 2200;
  for (int i = 1; i <= kScrollTextLength; ++i) {
    if (auto frame = FindFontFrame(ScrollText.substr(i - 1, 1))) {
      pen = pen + 35;
      s.scrollX[i] = pen;
      s.scrollFrame[i] = *frame;
    }
  }
}

namespace {
// One color channel: 128 plus a 50-pixel wave whose angle is kept as a 32-bit float.
float Channel(double wave) { return float(128.0 + FloatRemainder(50.0 * wave, 360.0)); }
}  // namespace

void DrawFontScroller(IntroState& s) {
  constexpr float kWrapAt = -41;
  SetDrawAlpha(1);
  for (int i = 1; i <= kScrollTextLength; ++i) {
    const double x = s.scrollX[i];
    const float red = Channel(SinDegrees(float(x - (ElapsedMillis() + double(0.01f)) / 4)));
    const float green = Channel(CosDegrees(float((ElapsedMillis() + double(0.02f)) / 4 + x)));
    const float blue = Channel(SinDegrees(float((ElapsedMillis() + double(0.03f)) / 4 + x)));

    SetDrawColor(255, 255, 255);
    SetDrawScale(1.51f, 1.51f);
    DrawImageFrame(s.images.fontBackImage, s.scrollX[i], s.scrollY, s.scrollFrame[i]);
    SetDrawScale(1.5f, 1.5f);
    SetDrawColor(TruncateToInt(red), TruncateToInt(green), TruncateToInt(blue));
    DrawImageFrame(s.images.fontImage, s.scrollX[i], s.scrollY, s.scrollFrame[i]);

    s.scrollX[i] = s.scrollX[i] - 2;
    // The last character's position is read before it moves, except in its own step.
    if (!(s.scrollX[kScrollTextLength] > kWrapAt)) s.scrollStopped = 1;
    if (!(s.scrollX[i] > kWrapAt)) s.scrollX[i] = s.scrollX[i] + 40 * kScrollTextLength;
  }
  SetDrawScale(1, 1);
}

// The group logo: 119 one-pixel rows stretched to 780 x 10 and swayed on a sine wave that runs
// up the logo. Once the header band has grown it drops in from above and then starts scene 0.
#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"
#include "support/numeric.h"

namespace {
constexpr int kLogoRows = 119;

// The row's left edge: 5 pixels of sway around S, a quarter degree per millisecond and five
// degrees per row.
float RowX(const IntroState& s, int row) {
  const int32_t logoWidth = GetImageWidth(s.images.logoStrip);
  // A missing logo (width 0) must not divide by zero; it would draw nothing anyway.
  const int32_t left = logoWidth > 0 ? DisplayWidth() / logoWidth : 0;
  const int32_t t = ElapsedMillis();
  return float(left + 5.0 * SinDegrees(double(t / 4 + 5 * row)));
}
}  // namespace

void DrawLogo(IntroState& s) {
  SetDrawColor(255, 255, 255);
  for (int r = 0; r < kLogoRows; ++r) {
    SetDrawScale(2.6f, 10.0f);
    if (s.introPhase == 1) {
      const float y = float(double(s.logoDrop) + r + 10.0);
      DrawImageFrame(s.images.logoStrip, RowX(s, r), y, r);
      if (s.logoDrop < 0) {
        s.logoDrop = s.logoDrop + 0.003f;
        if (!(s.logoDrop < 0)) {
          s.sceneIndex = 0;
          s.introPhase = 2;
        }
      }
    }
    // Tested after the drop step, so the row in which the logo arrives is drawn twice.
    if (s.introPhase > 1) DrawImageFrame(s.images.logoStrip, RowX(s, r), float(r + 10), r);
    SetDrawScale(1, 1);
  }
}

// The grey star field flying outward from the screen centre, drawn over every scene from 0 on.
#include "platform/display.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"
#include "support/numeric.h"
#include "support/random.h"

void DrawStarField(IntroState& s, int32_t mode) {
  if (mode == 2) {
    s.starsHidden = 0;
    if (s.starAlpha < 1) s.starAlpha = static_cast<float>(s.starAlpha + double(0.01f));
  }
  if (s.starsHidden != 0) return;
  if (s.sceneIndex == 3 || s.sceneIndex == 5) {
    s.starAlpha = static_cast<float>(s.starAlpha - double(0.01f));
    // Still drawn in this call, at alpha at or just below 0.
    if (s.starAlpha <= 0) s.starsHidden = 1;
  }
  for (int k = 1; k <= kStarCount; ++k) {
    // A fresh grey per star and frame makes the field twinkle.
    const auto grey = static_cast<float>(RandomRange(100, 200));
    SetDrawColor(TruncateToInt(grey), TruncateToInt(grey), TruncateToInt(grey));
    SetDrawAlpha(s.starAlpha);
    PlotPoint(s.starX[k], s.starY[k]);

    // Away from the centre by a three-hundredth of the distance: stars accelerate outward.
    const int32_t gw2 = DisplayWidth() / 2, gh2 = DisplayHeight() / 2;
    // In double throughout: an int minus a float would round the distance to a float first.
    const double y = s.starY[k], x = s.starX[k];
    s.starY[k] = static_cast<float>(y - (gh2 - y) / 300.0);
    s.starX[k] = static_cast<float>(x - (gw2 - x) / 300.0);
    if (s.starX[k] <= 0 || s.starX[k] > 800) s.starX[k] = static_cast<float>(RandomRange(DisplayWidth(), 0));
    if (s.starY[k] <= 0 || s.starY[k] > 600) s.starY[k] = static_cast<float>(RandomRange(DisplayHeight(), 0));
  }
}

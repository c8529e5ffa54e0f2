// Scene 4: 900 lines from a wide circle toward one point, and the bob figure turning about a
// vertical axis in front of them.
#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"
#include "support/numeric.h"

void DrawScene4(IntroState& s) {
  s.driftTime = 180;
  const double pi = double(3.14f), drift = s.driftTime;
  const double W = s.W, H = s.H;
  for (int i = 1; i <= 900; ++i) {
    // sin(i * 180) is zero up to rounding: the blue channel comes out 127 for every line.
    SetDrawColor(0, 0, TruncateToInt(60 * SinDegrees(i * drift) + double(0.01f) + 127));
    DrawLineSegment(static_cast<float>(pi * drift * SinDegrees(2 * i) + W / 2),
                    static_cast<float>(pi * drift * CosDegrees(2 * i) + H / 2),
                    static_cast<float>(W / 2 + drift - pi * SinDegrees(4 * i) * CosDegrees(i * drift)),
                    static_cast<float>(H / 2 + drift - pi * CosDegrees(4 * i) * SinDegrees(i * drift)), 1);
  }
  // 68 is the point count divided by 4 in integers.
  constexpr int kOffset = kBobFigurePoints / 4;
  for (int k = 0; k < kBobFigurePoints; ++k) {
    SetDrawColor(255, 255, 255);
    SetDrawAlpha(0.5f);
    SetDrawScale(0.2f, 0.2f);
    const double turn = SinDegrees(ElapsedMillis() * double(0.01f));
    DrawImageFrame(s.images.bob, static_cast<float>(W / 2 - kOffset + turn * (s.bobFigureX[k] * 4.0)),
                   static_cast<float>(H / 2 - kOffset + s.bobFigureY[k] * 4.0), 0);
  }
}

// Scene 1: 700 lines from a turning spiral toward the screen centre.
#include <cmath>

#include "platform/display.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"
#include "support/numeric.h"

void DrawScene1(IntroState& s) {
  s.spin = static_cast<float>(s.spin + 1.0);
  if (s.spin >= 360) s.spin = 0;  // 360 itself is never drawn
  auto t = static_cast<float>(ElapsedMillis() * double(0.01f));
  // The inner radius is i / sqrt(i * t), which has no value for t <= 0 (a clock reading of 0,
  // or a system clock past 2^31 ms that reads negative). Use the magnitude of t instead, and
  // one millisecond's worth (0.01) for t = 0: after the clock wraps the figure looks as it did
  // just before, and no infinity or NaN ever reaches the drawing layer.
  if (t <= 0) t = t < 0 ? -t : 0.01f;

  const double halfW = s.W / 2.0, halfH = s.H / 2.0;
  for (int i = 1; i <= 700; ++i) {
    SetDrawColor(0, 0, TruncateToInt(50 * SinDegrees(i) + double(0.01f) + 127));
    const double a = s.spin + double(i);
    const double k = i / SquareRoot(i * double(t));
    DrawLineSegment(static_cast<float>(halfW - i * SinDegrees(a)), static_cast<float>(halfH + i * CosDegrees(a)),
                    static_cast<float>(halfW - k * SinDegrees(a)), static_cast<float>(halfH + k * AtanDegrees(a)), 1);
  }
}

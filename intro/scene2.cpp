// Scene 2: 900 triples of lines whose spread `reach` ramps up to 10 and back down to 0,
// which ends the scene.
#include "platform/display.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"
#include "support/numeric.h"

void DrawScene2(IntroState& s) {
  const double pi = double(3.14f), wobble = double(3.14f) * double(0.02f);
  const double W = s.W, H = s.H;
  for (int i = 1; i <= 900; ++i) {
    SetDrawColor(TruncateToInt(30 * SinDegrees(double(s.reach) + s.driftTime) + double(0.01f) + 127), 0,
                 TruncateToInt(60 * SinDegrees(i * double(s.driftTime)) + double(0.01f) + 127));
    const double reach = s.reach, drift = s.driftTime;
    const double x2 = (reach * i - W / 2) - pi * SinDegrees(4 * i) * CosDegrees(i * drift);
    const double e = pi * CosDegrees(4 * i) * SinDegrees(i * drift);
    const auto f = [](double v) { return static_cast<float>(v); };

    DrawLineSegment(f(10 * i - W / 2 + drift + wobble * SinDegrees(2 * i)),
                    f(4 * i - H / 2 + drift + wobble * CosDegrees(2 * i)), f(x2), f(reach * i * i / 3 + H - e), 1);
    DrawLineSegment(f(15 * i - W / 2 + drift - wobble * SinDegrees(2 * i)),
                    f(4 * i - H / 2 + drift - wobble * CosDegrees(2 * i)), f(x2),
                    f((i / 2) * reach * i / 3 + H - e), 1);
    DrawLineSegment(f(10 * i - W / 2 + pi * drift * SinDegrees(2 * i)),
                    f(4 * i - H / 2 + pi * drift * CosDegrees(2 * i)), f(x2), f(reach * i / 4 + H / 2 - e), 1);

    // The ramp steps once per line index, so the switch to falling can come mid-frame.
    s.driftTime = static_cast<float>(ElapsedMillis() * double(0.001f));
    if (s.reachFalling == 0) s.reach = static_cast<float>(s.reach + double(0.000001f) * (i / 100));
    if (s.reach >= 10) s.reachFalling = 1;
    if (s.reachFalling == 1) s.reach = static_cast<float>(s.reach - double(0.000001f) * (i / 50));
    // `reach` also starts at 0, so without the falling flag the first line would end the scene.
    if (s.reachFalling == 1 && s.reach <= 0) s.scene2Done = 1;
  }
}

// Scene 3: eleven rings of 23 pairs of translucent ellipses around a swaying centre.
#include "platform/display.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"
#include "support/numeric.h"
#include "support/random.h"

namespace {

// Creeps one variable toward its target by 0.001 per step and draws a new target once both
// truncate to the same integer (which includes the very first step, when both are 0).
void StepSway(float& value, float& target, double bound) {
  if (value < target) value = static_cast<float>(value + double(0.001f));
  if (value > target) value = static_cast<float>(value - double(0.001f));
  if (TruncateToInt(value) == TruncateToInt(target)) target = static_cast<float>(RandomRange(-bound, bound));
}

}  // namespace

void DrawScene3(IntroState& s) {
  const double step = double(3.14f);
  const double faintRadius = 100 / double(1.3f);
  const double strongGrowth = 100 / double(1.6f);
  for (int i = 1; i <= 11; ++i) {
    for (int j = 1; j <= 23; ++j) {
      const double a = s.orbitAngle + (5 * j) * step;
      const double sx = CosDegrees(10 * i) * (300 * CosDegrees(double(s.swayX) + 3 * i));
      const double sy = SinDegrees(10 * i) * (200 * SinDegrees(double(s.swayY) + 2 * i));
      const double ringRed = 200 * SinDegrees(i) + FloatRemainder(double(0.04f) * i, double(255.0f));

      int32_t gw2 = DisplayWidth() / 2, gh2 = DisplayHeight() / 2;
      SetDrawColor(TruncateToInt(ringRed + 41), 0,
                   TruncateToInt(50 * SinDegrees(i) + FloatRemainder(double(0.01f) * i, double(255.0f)) + 10));
      SetDrawAlpha(0.17f);
      FillOval(static_cast<float>(gw2 - CosDegrees(a) * (faintRadius * i / 2) - 17.5 * i + sx),
               static_cast<float>(gh2 + SinDegrees(a) * (faintRadius * i / 2) - 17.5 * i + sy),
               static_cast<float>(35 * i), static_cast<float>(35 * i));

      gw2 = DisplayWidth() / 2;
      gh2 = DisplayHeight() / 2;
      SetDrawAlpha(0.4f);
      SetDrawColor(TruncateToInt(ringRed + 40), 0, TruncateToInt(s.ringGlow[i] * double(0.1f)));
      const auto size = static_cast<float>(36 * i + strongGrowth);
      FillOval(static_cast<float>(gw2 + CosDegrees(a) * (100 * i / 2) - 18 * i + sx),
               static_cast<float>(gh2 + SinDegrees(a) * (100 * i / 2) - 18 * i + sy), size, size);

      // The state advances once per ellipse pair, not once per frame.
      s.orbitAngle = static_cast<float>(ElapsedMillis() * double(0.07f));
      StepSway(s.swayX, s.swayXTarget, 850);
      StepSway(s.swayY, s.swayYTarget, 650);
      float& glow = s.ringGlow[s.glowIndex];
      glow = static_cast<float>(glow + double(0.6f) / i);
      if (glow >= 200) {
        glow = 0;
        s.glowIndex += 1;
      }
      // Ring 1 glows only on the first pass.
      if (s.glowIndex > 11) s.glowIndex = 2;
    }
  }
}

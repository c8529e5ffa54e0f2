// Scene 5: the landscape that stays until Escape: sky and sun, color bands, clouds, meadow,
// the end picture sliding down, and the sunflowers.
#include <cstddef>

#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/clock.h"
#include "intro/scenes.h"
#include "support/numeric.h"

void DrawColorBands(IntroState& s) {
  const int32_t H = DisplayHeight();
  // The band arrays have 801 entries; a taller display still only gets the bands they hold.
  const int last = static_cast<int>(s.bandRed.size()) - 1;
  for (int y = 1; y <= H && y <= last; y += 8) {
    SetDrawColor(TruncateToInt(s.bandRed[y]), TruncateToInt(s.bandGreen[y]), TruncateToInt(s.bandBlue[y]));
    SetBlendMode(BlendAlpha);
    SetDrawAlpha(s.bandAlpha);
    FillRect(0, static_cast<float>(y), 800.0f, 8.0f);
    // The color for the next frame; the remainders leave these values as they are.
    s.bandRed[y] = static_cast<float>(128.0 + FloatRemainder(50.0 * SinDegrees(y - double(s.bandPhaseRed)), 360.0));
    s.bandGreen[y] = static_cast<float>(128.0 + FloatRemainder(50.0 * CosDegrees(y + double(s.bandPhaseGreen)), 360.0));
    s.bandBlue[y] = static_cast<float>(128.0 + FloatRemainder(50.0 * SinDegrees(y + double(s.bandPhaseBlue)), 360.0));
    // Green and blue follow the red phase rather than stepping on their own.
    s.bandPhaseRed += 0.003f;
    s.bandPhaseGreen = s.bandPhaseRed + 0.003f;
    s.bandPhaseBlue = s.bandPhaseRed + 0.003f;
  }
  if (s.bandFull == 0) s.bandAlpha += 0.001f;
  if (s.bandAlpha >= 0.3f) s.bandFull = 1;
}

void DrawSunflowers(IntroState& s) {
  const auto now = static_cast<float>(ElapsedMillis());
  if (MillisSince(now, s.sunflowerTickMillis) > 150.0) {
    s.sunflowerFrame += 1;
    s.sunflowerTickMillis = now;
  }
  if (s.sunflowerFrame == 12) s.sunflowerFrame = 1;
  const int32_t f = s.sunflowerFrame;
  // The right pair runs the animation backwards.
  DrawImageFrame(s.images.sunflowerStrip, 50.0f, 500.0f, f);
  DrawImageFrame(s.images.sunflowerStrip, 200.0f, 477.0f, f);
  DrawImageFrame(s.images.sunflowerStrip, 500.0f, 477.0f, 11 - f);
  DrawImageFrame(s.images.sunflowerStrip, 650.0f, 500.0f, 11 - f);
}

void RunScene5(IntroState& s) {
  // No color is set for sky and sun: they take the white the logo left in the last frame.
  SetDrawAlpha(1.0f);
  SetDrawScale(1, 2);
  DrawImageFrame(s.images.sky, 0, 0, 0);
  SetDrawScale(1, 1);
  DrawImageFrame(s.images.sun, 740.0f, 120.0f, 0);
  DrawColorBands(s);
  s.scrollStopped = 1;

  const int32_t W = DisplayWidth(), H = DisplayHeight();
  for (int i = 1; i <= 9; ++i) {
    if (i <= 4) {  // the far layer
      SetDrawColor(150, 150, 150);
      SetDrawAlpha(0.6f);
      SetDrawScale(0.65f, 0.65f);
    } else {
      SetDrawColor(200, 200, 200);
      SetDrawAlpha(0.7f);
      SetDrawScale(0.85f, 0.85f);
    }
    DrawImageFrame(s.images.cloud, s.cloudX[i], s.cloudY[i], 0);
    s.cloudX[i] += s.cloudSpeed[i];
    if (s.cloudX[i] > W) s.cloudX[i] = static_cast<float>(-GetImageWidth(s.images.cloud));
  }

  // Still the near clouds' grey: meadow, end picture and sunflowers show at 200/255.
  SetDrawAlpha(1.0f);
  SetDrawScale(1, 1);
  DrawImageFrame(s.images.meadow, 0, 300.0f, 0);
  DrawImageFrame(s.images.endPicture, static_cast<float>(W / 2 - 200), s.endY, 0);
  if (s.endY < H / 4 - 50) s.endY += 0.1f;
  DrawSunflowers(s);
  FadeSceneIn(s);
  DrawStarField(s, 1);
}

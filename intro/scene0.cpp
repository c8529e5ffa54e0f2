// Scene 0: the 30 x 30 picture of tinted bobs that turns about both axes, breathes, drifts,
// fades in over 100 frames and out step by step on the millisecond clock.
#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/clock.h"
#include "intro/scenes.h"
#include "support/numeric.h"

namespace {

// The tint of entry i: the picture darkens from its top rows (small i) to its bottom rows.
void SetDotColor(int32_t type, int i, double s) {
  const int tenth = i / 10, twentieth = i / 20;
  // Type 0's color is set first for every entry, then replaced for the other types.
  SetDrawColor(0, 0, TruncateToInt(127.0 + s - twentieth));
  const auto channel = [&](double base, int step) { return TruncateToInt(base + s - step); };
  switch (type) {
    case 1: SetDrawColor(channel(211, tenth), channel(129, tenth), channel(53, twentieth)); break;
    case 2: SetDrawColor(channel(239, tenth), channel(155, tenth), channel(79, twentieth)); break;
    case 3: SetDrawColor(channel(105, tenth), channel(105, tenth), channel(105, twentieth)); break;
    case 4: SetDrawColor(channel(111, twentieth), channel(111, twentieth), channel(111, twentieth)); break;
    case 5: SetDrawColor(channel(0, twentieth), channel(62, twentieth), channel(126, twentieth)); break;
    default: break;
  }
}

// Entry 0 leads: the direction flips on its scale alone, and the spacing follows each entry's
// scale change, so it changes from entry to entry within a frame.
void Breathe(IntroState& s, int i) {
  float& scale = s.dotScale[i];
  if (scale < 1 && s.dotShrinking == 0) {
    scale += 0.001f;
    s.dotSpacing += scale / 10000.0f;
  }
  if (s.dotScale[0] >= 1) s.dotShrinking = 1;
  if (s.dotShrinking == 1) {
    scale -= 0.001f;
    s.dotSpacing -= scale / 10000.0f;
  }
  if (s.dotShrinking == 1 && s.dotScale[0] <= 0.3f) s.dotShrinking = 0;
}

// The centre drifts against the direction in which sin t and cos t open the picture.
void Drift(IntroState& s, double sinT, double cosT) {
  const double sideways = SinDegrees(0.029999999329447746);
  s.driftWidth = static_cast<float>(sinT > 0 ? s.driftWidth - sideways : s.driftWidth + sideways);
  if (cosT > 0) {
    s.driftHeight -= 0.0015f;
  } else {
    s.driftHeight += 0.0015f;
  }
}

}  // namespace

void RunScene0(IntroState& s) {
  if (s.introPhase == 2 && s.dotAlpha < 1) {
    s.dotAlpha += 0.01f;
  } else {
    s.introPhase = 3;
  }

  const double pi = double(3.14f);
  for (int i = 0; i < kDotCount; ++i) {
    const double t = s.dotAngle, sinT = SinDegrees(t), cosT = CosDegrees(t);
    SetDrawAlpha(s.dotAlpha);
    SetDrawScale(s.dotScale[i], s.dotScale[i]);
    SetDotColor(s.dotType[i], i, sinT);
    // Entry 893 sits at (0, 0) and is never drawn, but takes part in every other step.
    if (s.dotX[i] > double(0.1f)) {
      const double spacing = s.dotSpacing, offset = kDotCount / spacing;
      const double x = s.driftWidth / double(2.0f) - offset + spacing * s.dotX[i] * sinT + cosT -
                       SinDegrees(pi * spacing * i);
      const double y = s.driftHeight / double(2.0f) - offset + 150.0 + spacing * s.dotY[i] * cosT +
                       CosDegrees(pi * spacing * i);
      DrawImageFrame(s.images.bob, static_cast<float>(x), static_cast<float>(y), 0);
    }
    Breathe(s, i);
    Drift(s, sinT, cosT);
    s.dotAngle = static_cast<float>(ElapsedMillis() * double(0.03f));

    if (s.introPhase == 3) {
      const auto now = static_cast<float>(ElapsedMillis());
      if (MillisSince(now, s.dotTickMillis) > 100.0) {
        s.dotAlpha -= 0.0015f;
        s.dotTickMillis = now;
      }
      // Every remaining entry of the last frame repeats this, so the mark is entry 893's reading.
      if (s.dotAlpha <= 0) {
        s.sceneStartMillis = now;
        s.sceneIndex = 1;
      }
    }
  }
  SetDrawScale(1, 1);
  DrawStarField(s, 2);
}

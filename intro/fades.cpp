// The sequencer's two fades: a black overlay taken from alpha 1 to 0 (reveal) and back (cover,
// which then moves to the next scene). Each takes 1001 calls in 32-bit float steps of 0.001.
#include "platform/display.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"

namespace {
void DrawBlackOverlay(float alpha) {
  SetDrawAlpha(alpha);
  SetDrawColor(0, 0, 0);
  FillRect(0, 0, float(DisplayWidth()), float(DisplayHeight()));
}
}  // namespace

void FadeSceneIn(IntroState& s) {
  if (s.fadeState != 0) return;
  DrawBlackOverlay(s.fadeAlpha);
  s.fadeAlpha = s.fadeAlpha - 0.001f;
  if (!(s.fadeAlpha > 0)) {
    s.fadeAlpha = 0;
    s.fadeState = 1;
    s.creditsLastReveal = float(ElapsedMillis());
  }
}

void FadeSceneOut(IntroState& s) {
  if (s.fadeState != 1) return;
  DrawBlackOverlay(s.fadeAlpha);
  s.fadeAlpha = s.fadeAlpha + 0.001f;
  if (!(s.fadeAlpha < 1)) {
    s.fadeAlpha = 1;
    s.fadeState = 0;
    s.sceneIndex = s.sceneIndex + 1;
  }
  // The sunflowers of scene 5 count their first step from the last frame of the cover.
  s.sunflowerTickMillis = float(ElapsedMillis());
}

// The one way out: Escape held at a frame's exit check starts a fade to white over 200 frames,
// and the program ends before the 201st is presented.
#include "platform/display.h"
#include "platform/input.h"
#include "gfx/render2d.h"
#include "intro/scenes.h"

void CheckExit(IntroState& s) {
  constexpr int kEscape = 27;
  if (IsKeyDown(kEscape) != 0) s.exitRequested = 1;
  if (s.exitRequested == 1) ExitFade(s);
}

void ExitFade(IntroState& s) {
  // No color, scale or blend mode of its own: the logo left white and scale 1, the band
  // BlendAlpha, so the picture fades to white.
  SetDrawAlpha(s.exitAlpha);
  FillRect(0, 0, 800.0f, 600.0f);
  s.exitAlpha = s.exitAlpha + 0.005f;
  if (!(s.exitAlpha < 1)) EndProgram();
}

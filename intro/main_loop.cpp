// One frame of the intro and the endless loop around it. The scene blocks are tested in order,
// each after the previous one ran, so a scene change draws the old and the new block together.
#include "platform/display.h"
#include "gfx/render2d.h"
#include "intro/clock.h"
#include "intro/scenes.h"

namespace {
// The clock as the sequencer compares it: stored as a 32-bit float.
double Now() { return double(float(ElapsedMillis())); }

void RunSceneBlocks(IntroState& s) {
  if (s.sceneIndex == 0) RunScene0(s);
  if (s.sceneIndex == 1) {
    DrawScene1(s);
    FadeSceneIn(s);
    if (MillisSince(Now(), s.sceneStartMillis) > 400.0) FadeSceneOut(s);
    DrawStarField(s, 1);
  }
  if (s.sceneIndex == 2) {
    DrawScene2(s);
    FadeSceneIn(s);
    if (s.scene2Done == 1) {
      FadeSceneOut(s);
      // Rewritten in every frame of the cover, so it ends as the moment scene 3 begins.
      s.sceneStartMillis = float(ElapsedMillis());
    }
    DrawStarField(s, 1);
  }
  if (s.sceneIndex == 3) {
    DrawScene3(s);
    FadeSceneIn(s);
    if (MillisSince(Now(), s.sceneStartMillis) > 45000.0) FadeSceneOut(s);
    DrawStarField(s, 1);
  }
  if (s.sceneIndex == 4) {
    DrawScene4(s);
    DrawCredits(s);
    FadeSceneIn(s);
    // Still measured from the start of scene 3.
    if (MillisSince(Now(), s.sceneStartMillis) > 135000.0) FadeSceneOut(s);
    DrawStarField(s, 2);
  }
  if (s.sceneIndex == 5) RunScene5(s);
}

// The dark-blue band grows from the centre, one pixel per side and half a pixel down per frame;
// the sizes drawn are those from before this frame's growth.
void DrawHeaderBand(IntroState& s) {
  const float centre = float(DisplayWidth() / 2);
  SetBlendMode(BlendAlpha);
  SetDrawAlpha(1.0f);
  SetDrawColor(50, 50, 105);
  SetDrawScale(1, 1);
  FillRect(centre, 0, s.headerHalfWidth, s.headerHeight);
  SetDrawScale(1, 1);
  FillRect(centre, 0, -s.headerHalfWidth, s.headerHeight);

  if (s.introPhase == 0 && s.headerHalfWidth < 400) s.headerHalfWidth = s.headerHalfWidth + 1.0f;
  if (s.introPhase == 0 && s.headerHeight < 120) s.headerHeight = s.headerHeight + 0.5f;
  if (s.introPhase == 0 && s.headerHalfWidth >= 400 && s.headerHeight >= 120) s.introPhase = 1;
}
}  // namespace

void RunFrame(IntroState& s) {
  ClearFrame();
  RunSceneBlocks(s);
  if (s.scrollStopped == 0) DrawFontScroller(s);
  DrawHeaderBand(s);
  SetDrawColor(0, 0, 0);
  DrawLineSegment(0, 120, 800, 120, 1);
  DrawLogo(s);
  if (s.sceneIndex == 4) DrawEggWalker(s);
  CheckExit(s);
  PresentFrame(-1);
}

void RunMainLoop(IntroState& s) {
  for (;;) RunFrame(s);
}

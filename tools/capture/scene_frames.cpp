/*
 * Steps an undrawn intro to record where each scene begins, then picks a representative frame from
 * those starts.
 */
#include "tools/capture/scene_frames.h"

#include "runner/offscreen_intro.h"

std::array<int64_t, 6> FindSceneStarts(int32_t firstFrameMillis, std::optional<int64_t> escapeAt) {
  std::array<int64_t, 6> starts;
  starts.fill(-1);
  OffscreenIntroOptions options;
  options.firstFrameMillis = firstFrameMillis;
  OffscreenIntro intro(options);
  if (escapeAt) intro.PressKey(27, *escapeAt);
  while (starts[5] < 0 && intro.Step()) {
    // Looping from 0 gives a scene jumped over the same start as the one reached: from 1 to 3,
    // both 2 and 3.
    for (int k = 0; k <= intro.State().sceneIndex && k <= 5; ++k)
      if (starts[k] < 0) starts[k] = intro.Frame();
  }
  return starts;
}

int64_t SceneFrame(const std::array<int64_t, 6>& starts, int k) {
  if (k < 0 || k > 5 || starts[k] < 0) return -1;
  if (k == 5) return starts[5] + 1200;
  if (starts[k + 1] < 0) return -1;
  return (starts[k] + starts[k + 1]) / 2;
}

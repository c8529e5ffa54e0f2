#pragma once
// Shared by the test executables: the intro run offscreen at the virtual 60 Hz clock
// (OffscreenIntro, from tools/capture) and small checks on pictures read back from it.
//
//   OffscreenIntro intro;                     // boot clock 10'000'000 ms, draws nothing yet
//   intro.RunTo(679);                          // frames 1..679 without drawing (fast)
//   Picture p = intro.Render(680);             // frame 680 drawn with OpenGL, as presented
//   EXPECT_EQ(p.At(400, 60), (Rgba{50, 50, 105, 255}));
#include <cstdint>
#include <functional>

#include "tools/capture/offscreen_intro.h"
#include "tools/capture/picture.h"

// Each channel within `tolerance` of the expected value (alpha ignored).
bool Near(Rgba pixel, Rgba expected, int tolerance = 2);
std::function<bool(Rgba)> NearTo(Rgba expected, int tolerance = 2);
bool IsBlack(Rgba pixel);
// Red, green and blue all at least `level`.
bool IsBrighterThan(Rgba pixel, int level);

// Runs a fresh intro until `done` holds after a frame (at most `limit` frames) and returns the
// number of that frame, or -1.
int64_t FirstFrameWhere(OffscreenIntro& intro, const std::function<bool(const IntroState&)>& done, int64_t limit);

#pragma once
// Shared by the test executables: the intro run offscreen at the virtual 60 Hz clock
// (OffscreenIntro, from runner/) and small checks on pictures read back from it.
//
//   OffscreenIntro intro;                     // boot clock 10'000'000 ms, draws nothing yet
//   intro.RunTo(679);                          // frames 1..679 without drawing (fast)
//   Picture p = intro.Render(680);             // frame 680 drawn with OpenGL, as presented
//   EXPECT_EQ(p.At(400, 60), (Rgba{50, 50, 105, 255}));
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>

#include "runner/offscreen_intro.h"
#include "runner/picture.h"

// Each channel within `tolerance` of the expected value (alpha ignored).
bool Near(Rgba pixel, Rgba expected, int tolerance = 2);
std::function<bool(Rgba)> NearTo(Rgba expected, int tolerance = 2);
bool IsBlack(Rgba pixel);
bool IsWhite(Rgba pixel);
// Red, green and blue all at least `level`.
bool IsBrighterThan(Rgba pixel, int level);

// Four bytes in RGBA order (as a driver keeps its color) as a pixel.
inline Rgba AsRgba(const std::array<uint8_t, 4>& bytes) { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }

// How the checks print pixels and boxes when they fail.
void PrintTo(const Rgba& pixel, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const Box& box);

// Runs a fresh intro until `done` holds after a frame (at most `limit` frames) and returns the
// number of that frame, or -1.
int64_t FirstFrameWhere(OffscreenIntro& intro, const std::function<bool(const IntroState&)>& done, int64_t limit);

// The egg that walks in along the top in scene 4, plays two animations and walks out.
#include "platform/display.h"
#include "gfx/image.h"
#include "gfx/render2d.h"
#include "intro/clock.h"
#include "intro/scenes.h"

namespace {
constexpr int32_t kLastWalkFrame = 7;
constexpr int32_t kFirstAnimationEnd = 47;
constexpr int32_t kSecondAnimationEnd = 58;
}  // namespace

void DrawEggWalker(IntroState& s) {
  if (s.eggX >= DisplayWidth() + 64) return;  // gone for good
  const int32_t gw2 = DisplayWidth() / 2;
  // Each step tests the state the previous one left; all compare against one reading.
  const double clock = ElapsedMillis();
  const auto walk = [&] {
    s.eggX = static_cast<float>(s.eggX + 2.0);
    s.eggFrame += 1;
    if (s.eggFrame > kLastWalkFrame) s.eggFrame = 0;
    s.eggTick = static_cast<float>(clock);
  };

  if (s.eggX < gw2 && MillisSince(clock, s.eggTick) > 60.0) walk();
  if (s.eggX >= gw2 && s.eggPhase == 0 && MillisSince(clock, s.eggTick) > 200.0) {
    s.eggFrame += 1;
    if (s.eggFrame == kFirstAnimationEnd) s.eggPhase = 1;
    s.eggTick = static_cast<float>(clock);
  }
  if (s.eggPhase == 1 && MillisSince(clock, s.eggTick) > 4500.0) {
    s.eggTick = static_cast<float>(clock);
    s.eggPhase = 2;
  }
  // The timer is not restarted here, so after the first 200 ms this advances every call.
  if (s.eggPhase == 2 && MillisSince(clock, s.eggTick) > 200.0) {
    s.eggFrame += 1;
    if (s.eggFrame > kSecondAnimationEnd) s.eggPhase = 3;
  }
  // Fires in the same call that passed frame 58, so frame 59 is never drawn.
  if (s.eggPhase == 3 && MillisSince(clock, s.eggTick) > 60.0) walk();

  SetDrawAlpha(1);
  DrawImageFrame(s.images.eggStrip, s.eggX, 56, s.eggFrame);
}

// Frames drawn with OpenGL offscreen and read back: properties of the overlays that stay on
// screen through every scene, and one look at the middle of each scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "harness/harness.h"

namespace {
constexpr Rgba kBand{50, 50, 105, 255};
bool IsBand(Rgba p) { return Near(p, kBand, 0); }
bool IsGrey(Rgba p) { return p.r == p.g && p.g == p.b; }
int Brightest(Rgba p) { return std::max({p.r, p.g, p.b}); }
}  // namespace

TEST(RenderedFrames, OpeningBandRuleAndLogo) {
  OffscreenIntro intro;

  // Frame 200: the band is 2 x 199 by 99.5 pixels (its size before this frame's growth), and
  // nothing else is on screen yet.
  const Picture f200 = intro.Render(200);
  intro.StopDrawing();
  ASSERT_FALSE(f200.Empty());
  EXPECT_EQ(f200.Count(201, 0, 599, 99, [](Rgba p) { return !IsBand(p); }), 0);
  EXPECT_EQ(f200.Count(0, 0, 800, 600, IsBand), 398 * 100);  // the half row at the bottom rounds in
  EXPECT_EQ(f200.Count(0, 0, 800, 600, [](Rgba p) { return !IsBand(p) && !IsBlack(p); }), 0);

  // Frame 500: the full band, the black rule along its lower edge, the logo dropping into it.
  const Picture f500 = intro.Render(500);
  intro.StopDrawing();
  EXPECT_EQ(f500.Count(0, 120, 800, 121, IsBlack), 800);
  EXPECT_EQ(f500.Count(0, 80, 800, 120, [](Rgba p) { return !IsBand(p); }), 0);  // below the logo
  EXPECT_GT(f500.Count(0, 0, 800, 75, [](Rgba p) { return !IsBand(p); }), 5000);
  EXPECT_EQ(f500.Count(0, 121, 800, 600, [](Rgba p) { return !IsBlack(p); }), 0);

  // Frame 700: the logo at rest between y = 10 and 138, over the band and the rule.
  const Picture f700 = intro.Render(700);
  EXPECT_EQ(f700.Count(0, 0, 800, 10, [](Rgba p) { return !IsBand(p); }), 0);
  for (int y = 10; y < 120; y += 10)
    EXPECT_GT(f700.Count(0, y, 800, y + 10, [](Rgba p) { return !IsBand(p) && !IsBlack(p); }), 500) << y;
  EXPECT_LT(f700.Count(0, 120, 800, 121, IsBlack), 800);  // the logo's shadow rows cover the rule
  // Below the logo only dim stars and scene 0's fading-in bobs far down.
  EXPECT_EQ(f700.Count(0, 139, 800, 200, [](Rgba p) { return Brightest(p) > 60; }), 0);
}

TEST(RenderedFrames, MiddleOfEveryScene) {
  OffscreenIntro intro;
  // Frames after each scene's first, to about its middle.
  const std::array<int64_t, 6> into = {2400, 1000, 2500, 1800, 2200, 1200};
  std::array<Picture, 6> pictures;
  for (int k = 0; k < 6; ++k) {
    ASSERT_TRUE(intro.RunUntil([k](const IntroState& s) { return s.sceneIndex == k; }, 40'000)) << k;
    pictures[k] = intro.Render(intro.Frame() + into[k]);
    intro.StopDrawing();
    ASSERT_FALSE(pictures[k].Empty()) << k;
    SCOPED_TRACE(k);
    // The band above the logo and the logo itself in every scene.
    EXPECT_EQ(pictures[k].Count(0, 0, 800, 10, [](Rgba p) { return !IsBand(p); }), 0);
    EXPECT_GT(pictures[k].Count(0, 10, 800, 120, [](Rgba p) { return !IsBand(p); }), 20'000);
  }
  const auto area = [](const Picture& p, const std::function<bool(Rgba)>& pred) {
    return p.Count(0, 140, 800, 540, pred);
  };

  // Scene 0: tinted bobs; the scroller still runs along the bottom.
  EXPECT_GT(area(pictures[0], [](Rgba p) { return p.r > p.g && p.g > p.b && p.r >= 60; }), 2000);
  EXPECT_GT(pictures[0].Count(0, 550, 800, 600, [](Rgba p) { return !IsGrey(p); }), 2000);
  // Scene 1: only blue lines and grey stars.
  EXPECT_EQ(area(pictures[1], [](Rgba p) { return !IsGrey(p) && (p.r != 0 || p.g != 0); }), 0);
  EXPECT_GT(area(pictures[1], [](Rgba p) { return p.r == 0 && p.g == 0 && p.b > 40; }), 5000);
  // Scene 2: red and blue lines without green.
  EXPECT_EQ(area(pictures[2], [](Rgba p) { return !IsGrey(p) && p.g != 0; }), 0);
  EXPECT_GT(area(pictures[2], [](Rgba p) { return p.r > 40 && p.g == 0; }), 5000);
  // Scene 3: translucent red-and-blue ellipses over most of the screen.
  EXPECT_GT(area(pictures[3], [](Rgba p) { return p.r > 20 && p.g == 0; }), 100'000);
  // Scene 4: lines of blue 127, and the credits in their box.
  EXPECT_GT(area(pictures[4], [](Rgba p) { return p.r == 0 && p.g == 0 && p.b == 127; }), 1000);
  EXPECT_GT(pictures[4].Count(115, 185, 650, 400, [](Rgba p) { return p.g > 100 && !IsGrey(p); }), 1000);
  // Scene 5: the meadow over the lower half, the sky above it, the scroller gone.
  EXPECT_GT(pictures[5].Count(0, 380, 800, 600, [](Rgba p) { return p.g > p.r && p.g > p.b; }), 800 * 220 / 2);
  EXPECT_GT(pictures[5].Count(0, 140, 800, 300, [](Rgba p) { return p.b > p.r; }), 800 * 160 / 2);
}

// The opening before scene 0 and the sequencer's own state, run offscreen at the virtual clock
// with the drawing driver that draws nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d_module.h"
#include "sound/output/open_audio_output.h"
#include "harness/harness.h"
#include "intro/scenes.h"
#include "support/random.h"


TEST(StartupDraws, RandomNumbersInTheirOrder) {
  OffscreenIntro intro;
  const IntroState& s = intro.State();
  ResetRandomState();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.cloudY[i], float(RandomIntRange(120, 150))) << "cloud " << i;
  EXPECT_EQ(s.cloudY[0], 132.0f);
  EXPECT_EQ(s.creditsDelay, float(RandomRange(90, 400)));
  for (int k = 1; k <= kStarCount; ++k) {
    EXPECT_EQ(s.starX[k], float(RandomRange(800, 0))) << "star " << k;
    EXPECT_EQ(s.starY[k], float(RandomRange(600, 0))) << "star " << k;
  }
}

TEST(StartupState, ValuesBeforeTheFirstFrame) {
  OffscreenIntroOptions options;
  options.bootMillis = 123'456;
  OffscreenIntro intro(options);
  const IntroState& s = intro.State();
  EXPECT_EQ(s.W, 800.0f);
  EXPECT_EQ(s.H, 600.0f);
  for (auto* image : {&s.images.sunflowerStrip, &s.images.endPicture, &s.images.eggStrip, &s.images.bob,
                      &s.images.logoStrip, &s.images.meadow, &s.images.sky, &s.images.cloud, &s.images.sun,
                      &s.images.fontImage, &s.images.fontBackImage})
    EXPECT_TRUE(*image);  // among them the font named "Incbin::plasmafont.png"
  EXPECT_TRUE(s.music);
  // Start-up's clock readings; opening the display presented two cleared frames before them.
  EXPECT_EQ(s.eggTick, float(ElapsedMillis()));
  EXPECT_EQ(s.dotTickMillis, float(ElapsedMillis()));
  EXPECT_EQ(ElapsedMillis(), 123'456 + 16 + 17);
  // Clouds 1-4 at 1.5 cloud widths apart, 5-9 from the right, speeds 0.04 + 0.01 i.
  const float cloudX[10] = {0, 150, 300, 450, 600, 832, 640, 448, 256, 64};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.cloudX[i], cloudX[i]) << i;
    EXPECT_EQ(s.cloudSpeed[i], float(double(0.04f) + i * double(0.01f))) << i;
  }
  // The color bands are a running float sum, which drifts from 0.3 x i.
  float ramp = 0;
  for (int i = 1; i <= 800; ++i) {
    ramp += 0.3f;
    ASSERT_EQ(s.bandGreen[i], ramp) << i;
    ASSERT_EQ(s.bandBlue[i], ramp) << i;
    ASSERT_EQ(s.bandRed[i], 1.0f) << i;
  }
  EXPECT_NE(s.bandGreen[800], 240.0f);
  // The 894th dot pair is read from the start of the dot types.
  EXPECT_EQ(s.dotX[893], 0.0f);
  EXPECT_EQ(s.dotY[893], 0.0f);
  EXPECT_EQ(s.dotType[893], 0);
  EXPECT_EQ(s.dotScale[0], 0.3f);
  EXPECT_EQ(s.dotScale[893], 0.3f);
  EXPECT_EQ(s.scrollY, 550.0f);
  EXPECT_EQ(s.creditsShown, -12.0f);
  EXPECT_EQ(s.sceneIndex, -1);
  EXPECT_EQ(s.driftWidth, 800.0f);
  EXPECT_EQ(s.driftHeight, 600.0f);
  EXPECT_EQ(intro.Offscreen().Log().cursorVisible, false);
}

TEST(StartupState, SecondCallReturnsAtOnce) {
  OffscreenIntro intro;
  intro.RunTo(10);
  const int32_t random = CurrentRandomState();
  const float x = intro.State().scrollX[1];
  Startup(intro.State());
  EXPECT_EQ(CurrentRandomState(), random);
  EXPECT_EQ(intro.State().scrollX[1], x);
}

TEST(Opening, BandGrowsFor400FramesThenTheLogoDropsFor281) {
  OffscreenIntro intro;
  const IntroState& s = intro.State();
  intro.RunTo(399);
  EXPECT_EQ(s.introPhase, 0);
  EXPECT_EQ(s.headerHalfWidth, 399.0f);
  EXPECT_EQ(s.headerHeight, 120.0f);  // the height is done in frame 240
  EXPECT_EQ(s.logoDrop, -100.0f);     // no logo before frame 400

  intro.RunTo(400);
  EXPECT_EQ(s.introPhase, 1);
  EXPECT_EQ(s.headerHalfWidth, 400.0f);
  EXPECT_LT(s.logoDrop, -99.0f);  // the drop starts in the frame in which the band is done

  intro.RunTo(679);
  EXPECT_EQ(s.sceneIndex, -1);
  EXPECT_LT(s.logoDrop, 0.0f);
  intro.RunTo(680);
  EXPECT_EQ(s.sceneIndex, 0);
  EXPECT_EQ(s.introPhase, 2);
  EXPECT_GE(s.logoDrop, 0.0f);
  EXPECT_EQ(s.dotAlpha, 0.01f);  // scene 0 has not drawn yet

  intro.RunTo(681);
  EXPECT_EQ(s.dotAlpha, 0.02f);  // it draws from the next frame
  EXPECT_EQ(s.headerHalfWidth, 400.0f);
  EXPECT_EQ(s.headerHeight, 120.0f);
}

TEST(Opening, LogoDropTakes33346Steps) {
  // The drop's float arithmetic on its own: -100 to 0 in steps of 0.003.
  float drop = -100.0f;
  int steps = 0;
  while (drop < 0) {
    drop += 0.003f;
    ++steps;
  }
  EXPECT_EQ(steps, 33346);
  EXPECT_EQ(steps, 280 * 119 + 26);  // during row 25 of the 281st frame
}

TEST(Scroller, StopsInFrame4796) {
  OffscreenIntro intro;
  const IntroState& s = intro.State();
  intro.RunTo(4795);
  ASSERT_EQ(s.scrollStopped, 0);
  EXPECT_EQ(s.scrollX[210], 9550.0f - 2 * 4795);
  intro.RunTo(4796);
  EXPECT_EQ(s.scrollStopped, 1);
  // The last character wrapped in the frame that stopped the scroller; nothing moves after it.
  EXPECT_EQ(s.scrollX[210], 9550.0f - 2 * 4796 + 8400);
  const auto positions = s.scrollX;
  intro.RunTo(4900);
  EXPECT_EQ(s.scrollX, positions);
  // Characters that wrapped before the stop are still beyond the right edge.
  for (int i = 1; i <= kScrollTextLength; ++i) EXPECT_TRUE(s.scrollX[i] >= 1043 || s.scrollX[i] < 0) << i;
}

TEST(SceneFade, TakesAThousandAndOneCallsEachWay) {
  OffscreenIntro intro;
  IntroState& s = intro.State();
  ASSERT_EQ(s.fadeState, 0);
  ASSERT_EQ(s.fadeAlpha, 1.0f);
  int calls = 0;
  s.creditsLastReveal = 0;
  while (s.fadeState == 0 && calls < 2000) {
    const float before = s.fadeAlpha;
    FadeSceneOut(s);  // does nothing while a reveal is due
    ASSERT_EQ(s.fadeAlpha, before);
    FadeSceneIn(s);
    ++calls;
  }
  EXPECT_EQ(calls, 1001);
  EXPECT_EQ(s.fadeAlpha, 0.0f);
  EXPECT_EQ(s.creditsLastReveal, float(ElapsedMillis()));

  const int32_t scene = s.sceneIndex;
  s.sunflowerTickMillis = 0;
  calls = 0;
  while (s.fadeState == 1 && calls < 2000) {
    const float before = s.fadeAlpha;
    FadeSceneIn(s);  // does nothing while a cover is due
    ASSERT_EQ(s.fadeAlpha, before);
    FadeSceneOut(s);
    ++calls;
  }
  EXPECT_EQ(calls, 1001);
  EXPECT_EQ(s.fadeAlpha, 1.0f);
  EXPECT_EQ(s.sceneIndex, scene + 1);
  EXPECT_EQ(s.sunflowerTickMillis, float(ElapsedMillis()));
}

TEST(StartupState, ThrowsOneLineWhenTheDisplayCannotOpen) {
  OffscreenOptions options;
  options.refuseWindows = true;
  auto previous = SetPlatform(std::make_unique<OffscreenPlatform>(options));
  UseCaptureAudioOutput();
  UseNullRender2DDriver(false);  // the OpenGL driver, which needs a window
  IntroState s;
  try {
    Startup(s);
    ADD_FAILURE() << "start-up went on without a display";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("display"), std::string::npos) << what;
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
  EXPECT_FALSE(s.images.bob);  // nothing was loaded
  SetPlatform(std::move(previous));
}

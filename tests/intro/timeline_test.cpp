// The whole intro, start-up to Escape in scene 5 (about 22,000 frames), run offscreen at the
// virtual clock with the drawing driver that draws nothing, and checked against the sequence.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/display.h"
#include "harness/harness.h"

namespace {
// What one frame left behind, plus the clock the frame ran at.
struct FrameRecord {
  int32_t clock;
  int32_t sceneIndex, introPhase, fadeState;
  float fadeAlpha, dotAlpha, sceneStartMillis, creditsShown, bandAlpha, reach, swayXTarget;
};

class WholeIntro : public ::testing::Test {
 protected:
  // records[f] is frame f (records[0] is start-up's state).
  std::vector<FrameRecord> records;
  // change[k]: the frame in which sceneIndex became k.
  std::array<int64_t, 6> change{};

  FrameRecord Record(int32_t clock) const {
    const IntroState& s = intro.State();
    return {clock,          s.sceneIndex,       s.introPhase,   s.fadeState, s.fadeAlpha, s.dotAlpha,
            s.sceneStartMillis, s.creditsShown, s.bandAlpha, s.reach,     s.swayXTarget};
  }

  // Runs to the frame in which scene 5 begins, then `extra` frames more.
  void RunThroughScene5(int64_t extra) {
    records.push_back(Record(ElapsedMillis()));
    int64_t stopAt = 40'000;
    while (intro.Frame() < stopAt) {
      const int32_t clock = ElapsedMillis();
      ASSERT_TRUE(intro.Step()) << "ended in frame " << intro.Frame();
      records.push_back(Record(clock));
      const auto& now = records.back();
      const auto& before = records[records.size() - 2];
      if (now.sceneIndex != before.sceneIndex) {
        ASSERT_EQ(now.sceneIndex, before.sceneIndex + 1) << "frame " << intro.Frame();
        change[now.sceneIndex] = intro.Frame();
        if (now.sceneIndex == 5) stopAt = intro.Frame() + extra;
      }
    }
    ASSERT_EQ(records.back().sceneIndex, 5);
  }

  // The first frame of scene k after `from` in which its cover has begun.
  int64_t CoverStart(int32_t k) const {
    for (int64_t f = change[k]; f < int64_t(records.size()); ++f)
      if (records[f].sceneIndex == k && records[f].fadeState == 1 && records[f].fadeAlpha > 0) return f;
    return -1;
  }

  OffscreenIntro intro;
};
}  // namespace

TEST_F(WholeIntro, ScenesZeroToFiveThenEscape) {
  ASSERT_NO_FATAL_FAILURE(RunThroughScene5(3000));
  const auto& r = records;

  // The opening: scene 0 from the logo's arrival in frame 680.
  EXPECT_EQ(change[0], 680);
  EXPECT_EQ(r[780].introPhase, 2);  // fading in for 100 frames from frame 681
  EXPECT_EQ(r[781].introPhase, 3);

  // Scene 0 ends after 674 fade-out steps, handing over to scene 1 in the same frame.
  int steps = 0;
  for (int64_t f = change[0] + 1; f <= change[1]; ++f)
    if (r[f].dotAlpha < r[f - 1].dotAlpha) ++steps;
  EXPECT_EQ(steps, 674);
  EXPECT_LE(r[change[1]].dotAlpha, 0.0f);

  // Every change of scene has one frame in which the new block draws too: its reveal has made
  // its first step from full black, and its figure its first move.
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r[change[k]].fadeState, 0);
    EXPECT_EQ(r[change[k]].fadeAlpha, 0.999f);
  }
  EXPECT_GT(r[change[2]].reach, 0.0f);
  EXPECT_EQ(r[change[2] - 1].reach, 0.0f);
  EXPECT_NE(r[change[3]].swayXTarget, 0.0f);
  EXPECT_EQ(r[change[3] - 1].swayXTarget, 0.0f);
  EXPECT_EQ(r[change[4]].creditsShown, -11.0f);
  EXPECT_EQ(r[change[4] - 1].creditsShown, -12.0f);
  EXPECT_EQ(r[change[5]].bandAlpha, 0.002f);
  EXPECT_EQ(r[change[5] - 1].bandAlpha, 0.001f);

  // Scene 1: a reveal and a cover of 1001 frames each, the cover starting in the reveal's last.
  EXPECT_EQ(CoverStart(1), change[1] + 1000);
  EXPECT_EQ(change[2] - change[1] + 1, 2001);

  // Scene 2 covers in its 4112th frame (its first is the frame in which it began).
  EXPECT_EQ(CoverStart(2) - change[2] + 1, 4112);
  EXPECT_EQ(change[3], CoverStart(2) + 1000);

  // Scenes 3 and 4 cover once 45 s and 135 s have passed since the mark set as scene 3 began.
  const float mark = r[change[3]].sceneStartMillis;
  EXPECT_EQ(mark, float(r[change[3]].clock));
  EXPECT_EQ(r[change[4]].sceneStartMillis, mark);
  EXPECT_EQ(r[change[5]].sceneStartMillis, mark);
  const int64_t cover3 = CoverStart(3), cover4 = CoverStart(4);
  EXPECT_GT(double(r[cover3].clock), mark + 45000.0);
  EXPECT_LE(double(r[cover3 - 1].clock), mark + 45000.0);
  EXPECT_GT(double(r[cover4].clock), mark + 135000.0);
  EXPECT_LE(double(r[cover4 - 1].clock), mark + 135000.0);
  EXPECT_EQ(change[4], cover3 + 1000);
  EXPECT_EQ(change[5], cover4 + 1000);

  // The credits reveal from -12 to 163, one character per frame at most, only in scene 4.
  for (int64_t f = 1; f < int64_t(r.size()); ++f) {
    const float step = r[f].creditsShown - r[f - 1].creditsShown;
    ASSERT_TRUE(step == 0 || (step == 1 && r[f].sceneIndex == 4)) << "frame " << f;
  }
  EXPECT_EQ(r[change[5]].creditsShown, 163.0f);

  // Scene 5 began about 351 s after the first frame, later by what scene 0's fade-out steps
  // lost to the 60 Hz frame grid (each waits 7 frames, about 117 ms, for its 101 ms).
  const double scene5At = (r[change[5]].clock - r[1].clock) / 1000.0;
  EXPECT_GT(scene5At, 351.0);
  EXPECT_LT(scene5At, 351.0 + 674 * 0.0167);
  RecordProperty("scene5_frame", std::to_string(change[5]));

  // Scene 5 lasts until Escape.
  for (int64_t f = change[5]; f < int64_t(r.size()); ++f) ASSERT_EQ(r[f].sceneIndex, 5);
  const int64_t pressed = intro.Frame() + 1;
  intro.PressKey(27, pressed);
  intro.RunTo(pressed + 1000);
  EXPECT_TRUE(intro.Ended());
  EXPECT_EQ(intro.Frame(), pressed + 200);
  EXPECT_EQ(intro.ExitCode(), 0);
}

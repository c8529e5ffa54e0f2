// Which frames a capture pictures, and which it will picture next (so it knows whether to keep
// drawing between them).
#include <gtest/gtest.h>

#include "tools/capture/picture_choice.h"

TEST(PictureChoice, EveryKthFrameOfTheSpanOrThePicks) {
  CaptureOptions o;
  o.outDir = "d";
  o.from = 10;
  o.every = 4;
  const PictureChoice span(o, {});
  EXPECT_TRUE(span.Span());
  const std::optional<int64_t> end = 22, unknown;
  const struct {
    int64_t frame;
    bool wanted;
    std::optional<int64_t> next;
  } cases[] = {{1, false, 10}, {9, false, 10}, {10, true, 14}, {11, false, 14}, {13, false, 14},
               {14, true, 18}, {18, true, 22}, {22, true, std::nullopt}, {26, false, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(span.Wanted(c.frame, end), c.wanted);
    EXPECT_EQ(span.Next(c.frame, end), c.next);
  }
  // Before the end of the span is known, the frames go on.
  EXPECT_TRUE(span.Wanted(26, unknown));
  EXPECT_EQ(span.Next(26, unknown), 30);

  const PictureChoice picked(o, {700, 3, 5000});
  EXPECT_FALSE(picked.Span());
  EXPECT_TRUE(picked.Wanted(3, end));
  EXPECT_FALSE(picked.Wanted(10, end));  // the span's frames are not pictured beside picks
  EXPECT_EQ(picked.Next(3, end), 700);
  EXPECT_EQ(picked.Next(5000, end), std::nullopt);
  EXPECT_EQ(picked.LastPick(), 5000);

  CaptureOptions none;
  none.trace = "t.csv";
  EXPECT_FALSE(PictureChoice(none, {}).Wanted(1, unknown));
}

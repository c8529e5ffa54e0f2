// The font map and the two text layouts built from it at start-up.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "intro/font_map.h"
#include "intro/scenes.h"

TEST(FontMap, EveryFrameIsTheUpperCaseCodeMinus32) {
  EXPECT_EQ(FontMap.size(), 31u);
  for (const auto& entry : FontMap) {
    ASSERT_EQ(entry.character.size(), 1u);
    // For "z", 'Z' is 90, so the frame is 58. A space gives 0, which is a real frame, so a failed
    // lookup is told apart by its empty result. The cast keeps toupper defined for negative chars.
    EXPECT_EQ(entry.frame, std::toupper(static_cast<unsigned char>(entry.character[0])) - 32) << entry.character;
  }
  EXPECT_EQ(FindFontFrame(" "), 0);
  EXPECT_EQ(FindFontFrame("z"), 58);
  // Upper case, digits, other punctuation, the line end and the empty string have no glyph.
  for (const char* missing : {"A", "0", "!", "#", "", "ab"}) EXPECT_FALSE(FindFontFrame(missing)) << missing;
}

TEST(ScrollerLayout, CharactersStart35PixelsApartFrom2235) {
  IntroState s;
  LayoutScroller(s);
  EXPECT_EQ(ScrollText.size(), 210u);
  EXPECT_EQ(ScrollText.back(), ' ');
  EXPECT_EQ(s.scrollX[0], 0.0f);  // entry 0 is not used
  for (int i = 1; i <= kScrollTextLength; ++i) {
    EXPECT_EQ(s.scrollX[i], 2200.0f + 35.0f * i) << i;
    // The layout arrays count from 1 and the text from 0, hence i - 1. The last x is 2200 + 35 *
    // 210 = 9550.
    EXPECT_EQ(s.scrollFrame[i], *FindFontFrame(ScrollText.substr(i - 1, 1))) << i;
  }
  EXPECT_EQ(s.scrollX[1], 2235.0f);
  EXPECT_EQ(s.scrollX[210], 9550.0f);
  EXPECT_EQ(s.scrollFrame[1], 49);  // "q"
}

TEST(CreditsLayout, EightLinesStartingAt115) {
  IntroState s;
  LayoutCredits(s);
  EXPECT_EQ(CreditsText.size(), 163u);
  // Rebuild the lines from the layout: y -> text in x order.
  std::map<float, std::map<float, char>> lines;
  for (int i = 1; i <= kCreditsTextLength; ++i) {
    const char c = CreditsText[i - 1];
    // A line break takes up an entry but has no glyph, so its place stays zero and it is kept out
    // of the rebuilt lines.
    if (c == '#') {
      EXPECT_EQ(s.creditX[i], 0.0f);
      EXPECT_EQ(s.creditY[i], 0.0f);
      EXPECT_EQ(s.creditFrame[i], 0);
      continue;
    }
    EXPECT_EQ(s.creditFrame[i], *FindFontFrame(std::string(1, c))) << i;
    lines[s.creditY[i]][s.creditX[i]] = c;
  }
  const std::map<float, std::string> expected = {
      {190, "credits:"},
      {230, "code done by: tarvek"},
      {250, "music done by: tarvek"},
      {270, "gfx done by: tarvek"},
      {330, "greets fly out to:"},
      {350, "quib..velmoth..dranquist..pormel.."},
      {370, "sivtrel..glomer"},
      {390, "and all out there"},
  };
  // Has to stop here on a mismatch, since lines[y] below would insert an empty line for an unknown
  // y.
  ASSERT_EQ(lines.size(), expected.size());
  for (const auto& [y, text] : expected) {
    const auto& glyphs = lines[y];
    std::string got;
    // Spaces take a 15-pixel step like other characters, so the 34-character line has its last one
    // at 115 + 33 * 15 = 610. Whole numbers this small are exact in float, so comparing for
    // equality works.
    float x = 115;
    for (const auto& [gx, c] : glyphs) {
      EXPECT_EQ(gx, x) << "line " << y;
      x += 15;
      got += c;
    }
    EXPECT_EQ(got, text);
  }
}

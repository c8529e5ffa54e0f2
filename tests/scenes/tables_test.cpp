/*
 * Checks the intro's number tables both value by value through a TableReader and as the arrays
 * that ReadDotTables and ReadBobFigure fill in an IntroState. The tables follow one another in a
 * single stream: a reader that passes the end of the positions or the types goes on into the next
 * table, while passing the end of the figure throws. Positions and types belong together by index
 * alone, so a cell left out of one is left out of both.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "intro/tables.h"

namespace {

TEST(IntroTables, DotPositionsAreTheGridInRowOrderWithoutSevenCells) {
  // The full grid has 30 * 30 = 900 cells; without these seven, 893 pairs remain, the count the
  // loop has to reach.
  const std::set<std::pair<int, int>> leftOut = {{27, 2}, {28, 2}, {27, 3}, {28, 3}, {1, 29}, {1, 30}, {2, 30}};
  TableReader reader(IntroTable::DotPositions);
  std::size_t read = 0;
  for (int y = 1; y <= 30; ++y)
    for (int x = 1; x <= 30; ++x) {
      if (leftOut.count({x, y})) continue;
      ASSERT_EQ(reader.Next(), x) << "entry " << read;
      ASSERT_EQ(reader.Next(), y) << "entry " << read;
      ++read;
    }
  EXPECT_EQ(read, kDotPositionPairs);
}

TEST(IntroTables, StreamRunsOnIntoTheNextTable) {
  TableReader reader(IntroTable::DotPositions);
  // A position takes two reads, x then y, so 2 * 893 = 1786 reads lead to the first dot type.
  for (std::size_t k = 0; k < 2 * kDotPositionPairs; ++k) reader.Next();
  TableReader types(IntroTable::DotTypes);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(reader.Next(), types.Next());

  TableReader beforeFigure(IntroTable::DotTypes);
  for (std::size_t k = 0; k < kDotTypeValues; ++k) beforeFigure.Next();
  // 13 and 4 are the x and y of the figure's first point, so the figure directly follows the
  // types.
  EXPECT_EQ(beforeFigure.Next(), 13);
  EXPECT_EQ(beforeFigure.Next(), 4);

  TableReader figure(IntroTable::BobFigure);
  for (std::size_t k = 0; k < 2 * kBobFigurePairs; ++k) figure.Next();
  EXPECT_THROW(figure.Next(), std::out_of_range);
}

TEST(IntroTables, DotTypesFollowTheRowsAndEndInZeros) {
  TableReader reader(IntroTable::DotTypes);
  std::map<int, int> histogram;
  std::vector<int> values;
  for (std::size_t k = 0; k < kDotTypeValues; ++k) values.push_back(reader.Next());
  for (int v : values) ++histogram[v];
  // Row 1 read straight off, then row 2 leaves out x = 27 and 28.
  const std::vector<int> row1 = {0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 30), row1);
  // Row 2 starts at index 30. Its x = 26 sits at 30 + 25 = 55, and with 27 and 28 left out, x = 29
  // comes next at 56.
  EXPECT_EQ(values[30 + 25], 1);
  EXPECT_EQ(values[30 + 26], 0);  // x = 29 of row 2
  for (std::size_t k = kDotPositionPairs; k < kDotTypeValues; ++k) EXPECT_EQ(values[k], 0) << k;
  // Counted by hand from the rows: 5 type-5 cells per row 23-30 plus four in row 22.
  EXPECT_EQ(histogram[5], 4 + 8);
  EXPECT_EQ(histogram[3], 13 + 2 + 5 * 3 + 4 + 2);
  EXPECT_EQ(histogram[1], 15 * 2 + 20);
  EXPECT_EQ(histogram[2], 15 * 20);
}

TEST(IntroTables, StartUpReadGivesEntry893AtOriginWithTypeZero) {
  auto s = std::make_unique<IntroState>();
  // No value expected below is -1, so a zero found there was written by the read.
  s->dotX.fill(-1);
  s->dotY.fill(-1);
  s->dotType.fill(-1);
  ReadDotTables(*s);
  EXPECT_EQ(s->dotX[0], 1.0f);
  EXPECT_EQ(s->dotY[0], 1.0f);
  EXPECT_EQ(s->dotX[892], 30.0f);
  EXPECT_EQ(s->dotY[892], 30.0f);
  // The 893 positions end at index 892. Entry 893 matches what the stream holds next, the first
  // two dot types, 0 and 0.
  EXPECT_EQ(s->dotX[893], 0.0f);
  EXPECT_EQ(s->dotY[893], 0.0f);
  EXPECT_EQ(s->dotType[893], 0);
  EXPECT_EQ(s->dotType[892], 0);
  EXPECT_EQ(s->dotType[5], 2);
}

TEST(IntroTables, BobFigureRowsHaveTheDocumentedCounts) {
  auto s = std::make_unique<IntroState>();
  ReadBobFigure(*s);
  std::map<int, int> perRow;
  for (int k = 0; k < kBobFigurePoints; ++k) {
    ++perRow[static_cast<int>(s->bobFigureY[k])];
    if (k == 0) continue;
    // Points run row by row and x rises strictly inside a row, so no point can occur twice.
    EXPECT_GE(s->bobFigureY[k], s->bobFigureY[k - 1]);
    if (s->bobFigureY[k] == s->bobFigureY[k - 1]) {
      EXPECT_GT(s->bobFigureX[k], s->bobFigureX[k - 1]);
    }
  }
  const std::map<int, int> expected = {{4, 5},   {5, 7},   {6, 9},   {7, 11},  {8, 13},  {9, 15},  {10, 17},
                                       {11, 19}, {12, 17}, {13, 17}, {14, 21}, {15, 21}, {16, 19}, {17, 17},
                                       {18, 15}, {19, 13}, {20, 8},  {21, 8},  {22, 8},  {23, 8},  {24, 7}};
  EXPECT_EQ(perRow, expected);
  EXPECT_EQ(s->bobFigureX[0], 13.0f);
  EXPECT_EQ(s->bobFigureY[0], 4.0f);
  EXPECT_EQ(s->bobFigureX[274], 21.0f);
  EXPECT_EQ(s->bobFigureY[274], 24.0f);
  // The eye holes: x = 10, 11 and 19, 20 are missing from rows 12 and 13.
  for (int k = 0; k < kBobFigurePoints; ++k) {
    if (s->bobFigureY[k] == 12 || s->bobFigureY[k] == 13) {
      const float x = s->bobFigureX[k];
      EXPECT_TRUE(x != 10 && x != 11 && x != 19 && x != 20) << x;
    }
  }
}

}  // namespace

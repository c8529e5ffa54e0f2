/*
 * Three integer tables are laid end to end in one array at compile time: dot positions as x, y
 * pairs, dot types, and the BobFigure pairs. BuildStream expands the rows and runs below into that
 * array. A TableReader starts at a chosen table and then walks on through the array without
 * stopping where the table ends. ReadDotTables and ReadBobFigure use such readers to fill the
 * float and integer arrays of IntroState, and the first of them depends on the types following the
 * positions directly.
 */
#include "intro/tables.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace {

// The bob picture, one string per grid row y = 1 to 30, x = 1 to 30 from left to right: the
// color type of each cell, '-' for a cell that is not in the picture. Entries are the cells
// in row order.
constexpr std::array<std::string_view, 30> kDotRows = {
    "000012222222222222222222210000",  // 1
    "00001222222222222222222221--00",  // 2
    "00001222222222222222222221--00",  // 3
    "000012222222222222222222210000",  // 4
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",
    "000012222222222222222222210000",  // 15
    "000001111111111111111111100000",  // 16
    "000000000000000000000000000000",  // 17
    "000000000000000000000000000000",
    "000000000000000000000000000000",
    "000000000000000000000000000000",
    "000000000000000000000000000000",  // 21
    "000000033333333333335555000000",  // 22
    "000000344444444444430000500000",  // 23
    "000000344003444444430000500000",  // 24
    "000000344003444444430000500000",
    "000000344003444444430000500000",
    "000000344003444444430000500000",
    "000000344003444444430000500000",  // 28
    "-00000344334444444430000500000",  // 29
    "--0000344444444444430000500000",  // 30
};

// BobFigure, row by row: y and up to four runs of x (first, last), ascending.
struct FigureRow {
  int y;
  // Runs left out of a row are zero-filled, and BuildStream skips a run whose first x is 0, so a
  // real run has to start at 1 or more.
  std::array<std::array<int, 2>, 4> runs;
};
constexpr std::array<FigureRow, 21> kFigureRows = {{
    {4, {{{13, 17}}}},
    {5, {{{12, 18}}}},
    {6, {{{11, 19}}}},
    {7, {{{10, 20}}}},
    {8, {{{9, 21}}}},
    {9, {{{8, 22}}}},
    {10, {{{7, 23}}}},
    {11, {{{6, 24}}}},
    {12, {{{5, 9}, {12, 18}, {21, 25}}}},
    {13, {{{5, 9}, {12, 18}, {21, 25}}}},
    {14, {{{4, 10}, {12, 18}, {20, 26}}}},
    {15, {{{5, 25}}}},
    {16, {{{6, 24}}}},
    {17, {{{7, 23}}}},
    {18, {{{8, 22}}}},
    {19, {{{9, 21}}}},
    {20, {{{9, 10}, {12, 13}, {15, 16}, {20, 21}}}},
    {21, {{{9, 10}, {12, 13}, {16, 17}, {19, 20}}}},
    {22, {{{10, 11}, {13, 14}, {17, 18}, {20, 21}}}},
    {23, {{{10, 11}, {14, 15}, {17, 18}, {20, 21}}}},
    {24, {{{9, 10}, {14, 15}, {17, 18}, {21, 21}}}},
}};

constexpr std::size_t kPositionsStart = 0;
constexpr std::size_t kTypesStart = kPositionsStart + 2 * kDotPositionPairs;
constexpr std::size_t kFigureStart = kTypesStart + kDotTypeValues;
constexpr std::size_t kStreamLength = kFigureStart + 2 * kBobFigurePairs;

constexpr std::array<int32_t, kStreamLength> BuildStream() {
  std::array<int32_t, kStreamLength> out{};
  // Two cursors fill both dot tables in one walk, which keeps entry n of each on the same cell. A
  // '-' advances neither: row 2 has gaps at x = 27 and 28, so (26, 2) is entry 55 and (29, 2) is
  // entry 56.
  std::size_t pos = kPositionsStart, type = kTypesStart;
  for (int y = 1; y <= 30; ++y) {
    for (int x = 1; x <= 30; ++x) {
      const char c = kDotRows[y - 1][x - 1];
      if (c == '-') continue;
      out[pos++] = x;
      out[pos++] = y;
      out[type++] = c - '0';
    }
  }
  // The types after the 893 cells stay 0: entry 893 and six more.
  if (pos != kTypesStart || type != kTypesStart + kDotPositionPairs) throw "dot table size";
  pos = kFigureStart;
  for (const auto& row : kFigureRows) {
    for (const auto& run : row.runs) {
      if (run[0] == 0) continue;
      // Both ends count: {13, 17} in row 4 gives five points, {21, 21} in row 24 gives one.
      for (int x = run[0]; x <= run[1]; ++x) {
        out[pos++] = x;
        out[pos++] = row.y;
      }
    }
  }
  // kStream is constexpr, so reaching a throw here stops the build; editing a row or run means
  // keeping the counts in step.
  if (pos != kStreamLength) throw "figure table size";
  return out;
}

constexpr auto kStream = BuildStream();

// Entry n has its x at 2 * n and its y at 2 * n + 1. These checks catch swapped or shifted pairs
// that the length checks would let through.
static_assert(kStream[0] == 1 && kStream[1] == 1, "entry 0 is (1, 1)");
static_assert(kStream[2 * 29] == 30 && kStream[2 * 29 + 1] == 1, "entry 29 is (30, 1)");
static_assert(kStream[2 * 30] == 1 && kStream[2 * 30 + 1] == 2, "entry 30 is (1, 2)");
static_assert(kStream[kTypesStart - 2] == 30 && kStream[kTypesStart - 1] == 30, "entry 892 is (30, 30)");
static_assert(kStream[kFigureStart] == 13 && kStream[kFigureStart + 1] == 4, "BobFigure starts at (13, 4)");
static_assert(kStream[kStreamLength - 2] == 21 && kStream[kStreamLength - 1] == 24, "BobFigure ends at (21, 24)");

constexpr std::size_t StartOf(IntroTable table) {
  switch (table) {
    case IntroTable::DotPositions: return kPositionsStart;
    case IntroTable::DotTypes: return kTypesStart;
    case IntroTable::BobFigure: return kFigureStart;
  }
  // A value outside the enum starts at the end, so the first Next() throws.
  return kStreamLength;
}

}  // namespace

TableReader::TableReader(IntroTable start) : position_(StartOf(start)) {}

int32_t TableReader::Next() {
  if (position_ >= kStream.size()) throw std::out_of_range("read past the end of the intro's tables");
  return kStream[position_++];
}

void ReadDotTables(IntroState& s) {
  TableReader positions(IntroTable::DotPositions);
  // There are 893 cells but 894 dots. The last pair is read from the first two types, both 0,
  // which puts dot 893 at (0, 0).
  for (int i = 0; i < kDotCount; ++i) {
    s.dotX[i] = static_cast<float>(positions.Next());
    s.dotY[i] = static_cast<float>(positions.Next());
  }
  // The types need their own reader, because the first one already stands two values into them.
  TableReader types(IntroTable::DotTypes);
  for (int i = 0; i < kDotCount; ++i) s.dotType[i] = types.Next();
}

void ReadBobFigure(IntroState& s) {
  TableReader figure(IntroTable::BobFigure);
  // The 275 pairs end exactly at the end of kStream; one more Next() would throw.
  for (int k = 0; k < kBobFigurePoints; ++k) {
    s.bobFigureX[k] = static_cast<float>(figure.Next());
    s.bobFigureY[k] = static_cast<float>(figure.Next());
  }
}

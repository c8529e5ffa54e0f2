#pragma once
// The constant tables of the effects. They lie one after another in one stream of integers,
// dot positions, then dot types, then BobFigure, and are read from a chosen starting table:
// a read that runs past the end of one table continues with the first values of the next.
#include <cstddef>
#include <cstdint>

#include "intro/state.h"

enum class IntroTable { DotPositions, DotTypes, BobFigure };

constexpr std::size_t kDotPositionPairs = 893;
constexpr std::size_t kDotTypeValues = 900;
constexpr std::size_t kBobFigurePairs = 275;

// Sequential reader over the table stream. Throws std::out_of_range past the last table.
class TableReader {
 public:
  explicit TableReader(IntroTable start);
  int32_t Next();

 private:
  std::size_t position_;
};

// The reads of start-up: 894 dot pairs (the last is the first two dot types, 0 and 0), then
// 894 dot types from their table's start.
void ReadDotTables(IntroState& s);
// The 275 pairs of BobFigure.
void ReadBobFigure(IntroState& s);

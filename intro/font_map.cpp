/*
 * Finds a character's frame by scanning a small table for an exact match; capitals, digits and the
 * empty string have no entry and give nullopt, so LayoutCredits skips them.
 */
#include "intro/font_map.h"

const std::array<FontMapEntry, 31> FontMap = {{
    {" ", 0},  {"a", 33}, {"b", 34}, {"c", 35}, {"d", 36}, {"e", 37}, {"f", 38}, {"g", 39},
    {"h", 40}, {"i", 41}, {"j", 42}, {"k", 43}, {"l", 44}, {"m", 45}, {"n", 46}, {"o", 47},
    {"p", 48}, {"q", 49}, {"r", 50}, {"s", 51}, {"t", 52}, {"u", 53}, {"v", 54}, {"w", 55},
    {"x", 56}, {"y", 57}, {"z", 58}, {".", 14}, {"(", 8},  {")", 9},  {":", 26},
}};

std::optional<int32_t> FindFontFrame(std::string_view character) {
  for (const auto& entry : FontMap)
    if (entry.character == character) return entry.frame;
  return std::nullopt;
}

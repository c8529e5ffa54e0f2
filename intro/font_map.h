#pragma once
// The character-to-frame table of the two font strips, shared by the scroller and the credits.
// Each frame number is the ASCII code of the upper-case character minus 32; lower-case letters
// show the upper-case glyphs.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

struct FontMapEntry {
  std::string_view character;
  int32_t frame;
};

extern const std::array<FontMapEntry, 31> FontMap;

// The frame of a one-character string, or nothing when the map has no glyph for it.
std::optional<int32_t> FindFontFrame(std::string_view character);

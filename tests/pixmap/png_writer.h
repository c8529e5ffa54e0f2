#pragma once
// Writes small PNG files in memory with libpng, for decoder fixtures.
#include <cstdint>
#include <vector>

struct PngRecipe {
  int32_t width = 0, height = 0;
  int colorType = 0, bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;  // packed as they go into the file
  std::vector<uint8_t> palette;            // r, g, b per entry
  std::vector<uint8_t> trnsAlpha;          // palette alphas
  std::vector<uint16_t> trnsKey;           // grey {g} or color {r, g, b}
};

std::vector<uint8_t> WritePng(const PngRecipe& recipe);

// Packs samples of the given bit depth into one row, most significant bits first; 16-bit big-endian.
std::vector<uint8_t> PackSamples(const std::vector<uint32_t>& samples, int bitDepth);

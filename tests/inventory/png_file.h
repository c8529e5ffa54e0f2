#pragma once
// A committed PNG read back for inspection: its chunk list, header fields and pixels.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace inventory {

struct PngFile {
  std::vector<std::string> chunks;  // chunk types in file order
  bool endsWithIend = false;        // the IEND chunk's last byte is the file's last byte
  int width = 0, height = 0, bitDepth = 0, colorType = 0, interlace = 0;
  int paletteEntries = 0;
  std::vector<std::uint8_t> trns;   // raw tRNS payload, empty when absent
  // Pixels as RGBA: the file's own alpha for color type 6, else alpha 0 exactly where the pixel is
  // pure black, which is how the intro's loader keys pictures without alpha.
  std::vector<std::array<std::uint8_t, 4>> pixels;

  const std::array<std::uint8_t, 4>& At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  bool Has(const std::string& chunk) const;
};

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// Throws std::runtime_error when the bytes are not a readable PNG.
PngFile ParsePng(const std::vector<std::uint8_t>& bytes);

}  // namespace inventory

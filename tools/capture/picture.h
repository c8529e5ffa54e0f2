#pragma once
// A finished frame read back from the display: RGBA bytes, row 0 at the top.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return rgba.empty(); }
  Rgba At(int x, int y) const;
  // Pixels inside the box [x0, x1) x [y0, y1) (clipped to the picture) that match `pred`.
  int64_t Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const;
  // The picture as an opaque RGB PNG file's bytes; throws std::runtime_error when empty.
  std::vector<uint8_t> EncodePng() const;
  // Writes an RGB PNG file (complete or not at all); false with the reason in `why` when it cannot.
  bool WritePng(const std::string& path, std::string& why) const;
};

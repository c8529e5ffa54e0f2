#pragma once
// A frame read back from a display: RGBA bytes, row 0 at the top. The one picture type of the
// offscreen runs, the capture tool and the tests.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
  // Channel i: 0 red, 1 green, 2 blue, 3 alpha.
  uint8_t operator[](size_t i) const { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
  uint8_t& operator[](size_t i) { return i == 0 ? r : i == 1 ? g : i == 2 ? b : a; }
};

// Pixels held elsewhere: width x height RGBA bytes, row 0 at the top, rows packed.
struct RgbaView {
  const uint8_t* rgba = nullptr;
  int width = 0, height = 0;
  size_t Bytes() const { return size_t(width) * size_t(height) * 4; }
};

// A box of pixels: [x0, x1) x [y0, y1).
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  bool operator==(const Box&) const = default;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return rgba.empty(); }
  RgbaView View() const { return {rgba.data(), width, height}; }
  // Throws std::out_of_range outside the picture.
  Rgba At(int x, int y) const;
  // Pixels inside the box [x0, x1) x [y0, y1) (clipped to the picture) that match `pred`.
  int64_t Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const;
  // Pixels of the whole picture that match, given where they are.
  int Count(const std::function<bool(int x, int y, const Rgba&)>& match) const;
  // The smallest box holding every pixel that matches; all zero when none does.
  Box Extent(const std::function<bool(const Rgba&)>& match) const;
};

// A presented frame as the platform kept it, shared rather than copied. Nobody writes into it
// again, so any thread may read it while holding it.
struct SharedPicture {
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<uint8_t>> rgba;

  bool Empty() const { return !rgba || rgba->size() != size_t(width) * size_t(height) * 4 || rgba->empty(); }
  RgbaView View() const { return {rgba ? rgba->data() : nullptr, width, height}; }
};

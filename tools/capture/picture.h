#pragma once
// A finished frame read back from the display: RGBA bytes, row 0 at the top.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// Pixels held elsewhere: width x height RGBA bytes, row 0 at the top, rows packed.
struct RgbaView {
  const uint8_t* rgba = nullptr;
  int width = 0, height = 0;
  size_t Bytes() const { return size_t(width) * size_t(height) * 4; }
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  bool Empty() const { return rgba.empty(); }
  RgbaView View() const { return {rgba.data(), width, height}; }
  Rgba At(int x, int y) const;
  // Pixels inside the box [x0, x1) x [y0, y1) (clipped to the picture) that match `pred`.
  int64_t Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const;
  // The picture as an opaque RGB PNG file's bytes; throws std::runtime_error when empty.
  std::vector<uint8_t> EncodePng() const;
  // Writes an RGB PNG file (complete or not at all); false with the reason in `why` when it cannot.
  bool WritePng(const std::string& path, std::string& why) const;
};

// A presented frame as the platform kept it, shared rather than copied. Nobody writes into it
// again, so any thread may read it while holding it.
struct SharedPicture {
  int width = 0, height = 0;
  std::shared_ptr<const std::vector<uint8_t>> rgba;

  bool Empty() const { return !rgba || rgba->size() != size_t(width) * size_t(height) * 4 || rgba->empty(); }
  RgbaView View() const { return {rgba ? rgba->data() : nullptr, width, height}; }
};

// The picture as an opaque RGB PNG file's bytes (the alpha is dropped), into `bytes`, whose
// memory is used again; throws std::runtime_error when it is empty. Safe on several threads at once.
void EncodeRgbPng(RgbaView picture, std::vector<uint8_t>& bytes);

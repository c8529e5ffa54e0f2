/*
 * Reads pixels of a finished frame and turns it into a PNG. Count() tests pixels through the
 * bounds-checked At(), and WritePng() encodes the whole image in memory with EncodePng() before it
 * opens a file, turning exceptions from either step into a false return.
 */
#include "tools/capture/picture.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>

#include "tools/capture/output_file.h"

Rgba Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the picture");
  // Four bytes a pixel, rows packed: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1)
  // * 4 = 36.
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

int64_t Picture::Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgba)>& pred) const {
  int64_t n = 0;
  // The box is clipped here, so At() stays within its bounds; a box wholly outside counts 0.
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
      if (pred(At(x, y))) ++n;
  return n;
}

std::vector<uint8_t> Picture::EncodePng() const {
  if (Empty() || rgba.size() != size_t(width) * height * 4) throw std::runtime_error("no picture to write");
  // The screen has no meaningful alpha: write opaque RGB.
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i) std::copy_n(&rgba[i * 4], 3, &rgb[i * 3]);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr)) {
    std::vector<uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) {
      // The second call sets `size` to the bytes really written, and the buffer is cut to that.
      bytes.resize(size);
      return bytes;
    }
  }
  const std::string why = image.message[0] ? image.message : "cannot encode the picture";
  png_image_free(&image);
  throw std::runtime_error(why);
}

bool Picture::WritePng(const std::string& path, std::string& why) const {
  try {
    const std::vector<uint8_t> bytes = EncodePng();
    WriteWholeFile(path, bytes.data(), bytes.size());
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
}

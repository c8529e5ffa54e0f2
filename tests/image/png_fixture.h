#pragma once
// Small PNG pictures made in the test and registered as compiled-in files under test names.
#include <png.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assets/embedded_files.h"

// Rows of width * channels bytes, top first; color type as libpng names it (PNG_COLOR_TYPE_RGB ...).
inline std::vector<uint8_t> EncodePng(int width, int height, int colorType, const std::vector<uint8_t>& pixels) {
  const int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * width * channels);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Registers the picture as "incbin::<name>"; returns that URL.
inline std::string RegisterPng(const std::string& name, int width, int height, int colorType,
                               const std::vector<uint8_t>& pixels) {
  static std::map<std::string, std::vector<uint8_t>> files;  // the table keeps pointers into these
  auto& bytes = files[name];
  if (bytes.empty()) {
    bytes = EncodePng(width, height, colorType, pixels);
    RegisterEmbeddedFile(name, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  return "incbin::" + name;
}

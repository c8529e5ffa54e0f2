#include "tools/capture/png_picture.h"

#include <png.h>

#include <stdexcept>

#include "tools/capture/output_file.h"

namespace {
void AppendToVector(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}
[[noreturn]] void Fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }
constexpr int kPngCompressionLevel = 3;
}  // namespace

void EncodeRgbPng(RgbaView picture, std::vector<uint8_t>& bytes) {
  if (!picture.rgba || picture.width <= 0 || picture.height <= 0) throw std::runtime_error("no picture to write");
  bytes.clear();
  // Room for a frame that hardly compresses, so the bytes are not moved as they grow.
  bytes.reserve(picture.Bytes() * 3 / 4 + 4096);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot encode the picture: out of memory");
  }
  try {
    png_set_write_fn(png, &bytes, AppendToVector, NoFlush);
    // Frames are written by the thousand: a fast setting that still shrinks flat areas well.
    // Unfiltered rows deflate in two thirds of the time the "up" filter's differences take, into
    // files about 1.5 % smaller, over 100 frames from the opening to the white fade.
    png_set_compression_level(png, kPngCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // The screen has no meaningful alpha: libpng drops the fourth byte of each pixel as it takes
    // the row, so the frame is read in place, with no RGB copy of it.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t row = size_t(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.rgba + size_t(y) * row);
    png_write_end(png, info);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
}

std::vector<uint8_t> EncodePng(const Picture& picture) {
  if (picture.Empty() || picture.rgba.size() != picture.View().Bytes()) throw std::runtime_error("no picture to write");
  std::vector<uint8_t> bytes;
  EncodeRgbPng(picture.View(), bytes);
  return bytes;
}

bool WritePng(const Picture& picture, const std::string& path, std::string& why) {
  try {
    const std::vector<uint8_t> bytes = EncodePng(picture);
    WriteWholeFile(path, bytes.data(), bytes.size());
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
}

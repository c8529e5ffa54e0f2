/*
 * Turns PNG bytes into a PngFile in two passes over one buffer: a manual walk through the chunks,
 * then a libpng decode of header, palette count and pixels. libpng pulls its input through
 * ReadBytes and reports errors through Fail, which raises std::runtime_error. Alpha comes from the
 * file only for color type 6; for the others it is worked out from the colour after decoding.
 */
#include "inventory/png_file.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace inventory {
namespace {

struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t pos = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->pos + count > r->bytes->size()) png_error(png, "truncated");
  std::memcpy(out, r->bytes->data() + r->pos, count);
  r->pos += count;
}
[[noreturn]] void Fail(png_structp, png_const_charp message) { throw std::runtime_error(message); }

// The first byte is widened before the shift, because as a plain int a value of 128 or more would
// not fit after moving 24 bits. Bytes 0, 0, 1, 44 give 300.
std::uint32_t BigEndian(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

}  // namespace

bool PngFile::Has(const std::string& chunk) const {
  return std::find(chunks.begin(), chunks.end(), chunk) != chunks.end();
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PngFile ParsePng(const std::vector<std::uint8_t>& bytes) {
  PngFile f;
  // Walk the chunks by hand: libpng does not tell where IEND ends or which chunks it skipped.
  std::size_t at = 8;
  // Starts behind the 8-byte signature. A chunk has 12 bytes around its payload (length, type,
  // checksum), so an IEND of length 0 at offset 100 must end a file of exactly 112 bytes.
  while (at + 12 <= bytes.size()) {
    std::uint32_t length = BigEndian(&bytes[at]);
    std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
    f.chunks.push_back(type);
    if (type == "tRNS" && at + 8 + length <= bytes.size())
      f.trns.assign(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + length));
    at += 12 + std::size_t(length);
    if (type == "IEND") {
      f.endsWithIend = at == bytes.size();
      break;
    }
  }

  Reader reader{&bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
  png_infop info = png_create_info_struct(png);
  // Holds references to both pointers and frees them on return as well as when a later step
  // throws.
  struct Cleanup {
    png_structp& png;
    png_infop& info;
    ~Cleanup() { png_destroy_read_struct(&png, &info, nullptr); }
  } cleanup{png, info};
  png_set_read_fn(png, &reader, ReadBytes);
  png_read_info(png, info);
  f.width = int(png_get_image_width(png, info));
  f.height = int(png_get_image_height(png, info));
  f.bitDepth = png_get_bit_depth(png, info);
  f.colorType = png_get_color_type(png, info);
  f.interlace = png_get_interlace_type(png, info);
  png_colorp palette = nullptr;
  if (png_get_valid(png, info, PNG_INFO_PLTE)) png_get_PLTE(png, info, &palette, &f.paletteEntries);
  if (f.colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  // The filler makes RGB rows four bytes wide, as the buffer below expects; its 0xFF is replaced
  // by the black key at the end.
  if (f.colorType != PNG_COLOR_TYPE_RGB_ALPHA) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Must follow the transformations and precede the read, so that libpng applies them to the rows.
  png_read_update_info(png, info);
  std::vector<std::uint8_t> data(std::size_t(f.width) * f.height * 4);
  std::vector<png_bytep> rows(f.height);
  for (int y = 0; y < f.height; ++y) rows[y] = data.data() + std::size_t(y) * f.width * 4;
  png_read_image(png, rows.data());
  f.pixels.resize(std::size_t(f.width) * f.height);
  for (std::size_t i = 0; i < f.pixels.size(); ++i) {
    auto& p = f.pixels[i];
    std::copy_n(&data[i * 4], 4, p.begin());
    if (f.colorType != PNG_COLOR_TYPE_RGB_ALPHA) p[3] = (p[0] | p[1] | p[2]) ? 255 : 0;
  }
  return f;
}

}  // namespace inventory

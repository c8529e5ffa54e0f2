/*
 * Checks the picture's size, buffer length and palette before any libpng call, then lets libpng
 * write the header, the optional palette or transparency chunk, the rows and the end chunk. The
 * write callback collects the output in one local vector, which is returned only after the end
 * chunk. Failed checks and libpng errors both leave as std::runtime_error, so a caller never
 * receives a partial image.
 */
#include "tools/assetgen/raster/png_writer.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace assetgen {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}
[[noreturn]] void Fail(png_structp, png_const_charp message) {
  throw std::runtime_error(std::string("PNG encoding failed: ") + message);
}

int BytesPerPixel(PngPicture::Type type) {
  switch (type) {
    case PngPicture::Type::Rgb: return 3;
    case PngPicture::Type::Palette: return 1;
    case PngPicture::Type::Rgba: return 4;
  }
  // A value outside the enumerators gives 0, so the size check in EncodePng then rejects any
  // non-empty pixel buffer.
  return 0;
}

// Frees the libpng structures however the encoding ends.
struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

Bytes EncodePng(const PngPicture& picture) {
  const int bpp = BytesPerPixel(picture.type);
  // Rows carry no padding: a 2 x 3 Rgb picture needs exactly 18 bytes. The signs are tested first
  // because the cast would turn a negative width into a huge number.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != std::size_t(picture.width) * picture.height * bpp)
    throw std::runtime_error("PNG encoding failed: pixel count does not match the size");
  if (picture.type == PngPicture::Type::Palette && (picture.palette.empty() || picture.palette.size() > 256))
    throw std::runtime_error("PNG encoding failed: palette needs 1 to 256 entries");

  Bytes out;
  WriteStruct ws;
  // libpng reports errors through a callback that must not return; throwing across its C frames is
  // safe here because no libpng state is used after the throw and the structures are freed by RAII.
  ws.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
  if (!ws.png) throw std::runtime_error("PNG encoding failed: out of memory");
  ws.info = png_create_info_struct(ws.png);
  if (!ws.info) throw std::runtime_error("PNG encoding failed: out of memory");
  png_set_write_fn(ws.png, &out, Append, NoFlush);
  png_set_compression_level(ws.png, 9);
  // The enumerators' values are PNG's own colour type codes, so they must not be renumbered.
  png_set_IHDR(ws.png, ws.info, picture.width, picture.height, 8, int(picture.type), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (picture.type == PngPicture::Type::Palette) {
    for (const auto& c : picture.palette) palette.push_back({c[0], c[1], c[2]});
    png_set_PLTE(ws.png, ws.info, palette.data(), int(palette.size()));
  }
  png_color_16 key{};
  if (picture.type == PngPicture::Type::Rgb && picture.keyBlack) png_set_tRNS(ws.png, ws.info, nullptr, 0, &key);
  // Writes the chunks that precede the image data, so the palette and transparency must be set by
  // now.
  png_write_info(ws.png, ws.info);
  const std::size_t stride = std::size_t(picture.width) * bpp;
  for (int y = 0; y < picture.height; ++y)
    png_write_row(ws.png, const_cast<png_bytep>(picture.pixels.data() + stride * y));
  png_write_end(ws.png, nullptr);
  return out;
}

}  // namespace assetgen

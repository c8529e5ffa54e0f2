/*
 * Allocates pixel buffers, makes views into them and moves pixels between them. Allocate makes the
 * owned memory, while CreateStatic and Window only point at memory that exists already; a window
 * holds its parent through _source. Paste, Convert and the single-pixel calls leave format changes
 * to ConvertPixelRow. Rows are stepped by pitch, not by width, because a row may be followed by
 * padding or by the parent's other pixels.
 */
#include "gfx/pixmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// An unknown format counts as 0 bytes, which also keeps it from indexing the table.
int32_t FormatBytes(int32_t format) { return IsPixelFormat(format) ? BytesPerPixel[format] : 0; }

}  // namespace

int32_t TPixmap::RowBytes() const { return width * FormatBytes(format); }

uint8_t* TPixmap::PixelPtr(int32_t x, int32_t y) const {
  return pixels + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * FormatBytes(format);
}

std::shared_ptr<TPixmap> TPixmap::Create(int32_t width, int32_t height, int32_t format, int32_t align) {
  return Allocate(width, height, format, align, true);
}

std::shared_ptr<TPixmap> TPixmap::CreateForOverwrite(int32_t width, int32_t height, int32_t format, int32_t align) {
  return Allocate(width, height, format, align, false);
}

std::shared_ptr<TPixmap> TPixmap::Allocate(int32_t width, int32_t height, int32_t format, int32_t align,
                                           bool zeroed) {
  if (width < 0 || height < 0 || !IsPixelFormat(format) || align < 1) {
    throw std::invalid_argument("Invalid pixmap size or format");
  }
  int64_t rowBytes = int64_t{width} * FormatBytes(format);
  // Rounds up to the alignment: a row of 15 bytes with align 4 gives (15 + 3) / 4 * 4 = 16.
  int64_t pitch = (rowBytes + align - 1) / align * align;
  int64_t capacity = pitch * height;
  if (capacity > std::numeric_limits<int32_t>::max()) throw std::invalid_argument("Pixmap too large");
  auto pixmap = std::make_shared<TPixmap>(Token{});
  // An empty pixmap still gets a buffer of one byte, though its capacity stays 0.
  const auto bytes = static_cast<size_t>(std::max<int64_t>(capacity, 1));
  pixmap->_buffer = zeroed ? AllocateZeroedBigBuffer(bytes) : AllocateBigBuffer(bytes);
  pixmap->pixels = pixmap->_buffer.get();
  pixmap->width = width;
  pixmap->height = height;
  pixmap->pitch = static_cast<int32_t>(pitch);
  pixmap->format = format;
  pixmap->capacity = static_cast<int32_t>(capacity);
  if (!zeroed && pitch > rowBytes) {
    for (int32_t y = 0; y < height; ++y) {
      std::memset(pixmap->pixels + y * pitch + rowBytes, 0, static_cast<size_t>(pitch - rowBytes));
    }
  }
  return pixmap;
}

std::shared_ptr<TPixmap> TPixmap::CreateStatic(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                               int32_t format) {
  auto pixmap = std::make_shared<TPixmap>(Token{});
  pixmap->pixels = pixels;
  pixmap->width = width;
  pixmap->height = height;
  pixmap->pitch = pitch;
  pixmap->format = format;
  pixmap->capacity = -1;
  return pixmap;
}

std::shared_ptr<TPixmap> TPixmap::Window(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The sums are 64-bit so that a large x + w cannot wrap around and pass as inside.
  bool inside = x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t{x} + w <= width && int64_t{y} + h <= height;
  if (!inside) throw std::out_of_range("Pixmap window outside its parent");
  auto window = CreateStatic(PixelPtr(x, y), w, h, pitch, format);
  // This needs a parent held by a shared_ptr, as the factories give. A window of a window holds
  // the nearer one, which holds its own parent in turn.
  window->_source = shared_from_this();
  return window;
}

std::shared_ptr<TPixmap> TPixmap::Copy() const {
  auto copy = CreateForOverwrite(width, height, format, 4);
  size_t rowBytes = static_cast<size_t>(RowBytes());
  // Row by row, since the source's pitch may differ from the copy's.
  for (int32_t y = 0; y < height; ++y) std::memcpy(copy->PixelPtr(0, y), PixelPtr(0, y), rowBytes);
  return copy;
}

void TPixmap::Paste(const TPixmap& source, int32_t x, int32_t y) {
  // Clip to this pixmap so a source that sticks out cannot write outside the buffer.
  int32_t x0 = std::max(0, -x);
  int32_t y0 = std::max(0, -y);
  // A source 10 wide pasted at x = -3 into a width of 5 gives x0 = 3 and x1 = min(10, 8) = 8, so
  // its columns 3 to 7 land on 0 to 4.
  int64_t x1 = std::min<int64_t>(source.width, int64_t{width} - x);
  int64_t y1 = std::min<int64_t>(source.height, int64_t{height} - y);
  if (x1 <= x0) return;
  for (int32_t i = y0; i < y1; ++i) {
    ConvertPixelRow(source.PixelPtr(x0, i), source.format, PixelPtr(x + x0, y + i), format,
                    static_cast<int32_t>(x1 - x0));
  }
}

std::shared_ptr<TPixmap> TPixmap::Convert(int32_t newFormat) const {
  // A source of no known format converts nothing: its result stays zero.
  auto result = FormatBytes(format) > 0 ? CreateForOverwrite(width, height, newFormat, 4)
                                        : Create(width, height, newFormat, 4);
  for (int32_t y = 0; y < height; ++y) ConvertPixelRow(PixelPtr(0, y), format, result->PixelPtr(0, y), newFormat, width);
  return result;
}

uint32_t TPixmap::ReadPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || !IsPixelFormat(format) || format == PixelFormatNone) return 0;
  uint8_t rgba[4];
  ConvertPixelRow(PixelPtr(x, y), format, rgba, Rgba8888, 1);
  // Memory holds red, green, blue, alpha, but the packed value has alpha on top: bytes 10, 20, 30,
  // 255 read as 0xFF0A141E.
  return uint32_t{rgba[3]} << 24 | uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
}

void TPixmap::WritePixel(int32_t x, int32_t y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const uint8_t rgba[4] = {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                           static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
  ConvertPixelRow(rgba, Rgba8888, PixelPtr(x, y), format, 1);
}

void TPixmap::ClearPixels(uint32_t argb) {
  if (!pixels) return;
  size_t rowBytes = static_cast<size_t>(RowBytes());
  // One fill over all rows is right only when they touch. An Rgba8888 window 10 wide in a parent
  // 100 wide has rows of 40 bytes and a pitch of at least 400, and the bytes between belong to the
  // parent's other pixels.
  if (argb == 0 && pitch == RowBytes()) {
    std::memset(pixels, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
  } else if (argb == 0) {
    for (int32_t y = 0; y < height; ++y) std::memset(PixelPtr(0, y), 0, rowBytes);
  } else {
    for (int32_t y = 0; y < height; ++y) {
      // Any other color goes through WritePixel, which converts it to this pixmap's format.
      for (int32_t x = 0; x < width; ++x) WritePixel(x, y, argb);
    }
  }
}

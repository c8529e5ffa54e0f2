#pragma once
// Pixel buffers: a rectangle of 8-bit-per-channel pixels with a row pitch, owned or borrowed.
// Rows made here are padded to a multiple of 4 bytes; padding bytes are never read or written.
#include <cstdint>
#include <memory>

#include "gfx/pixmap_convert.h"
#include "gfx/pixmap_format.h"
#include "support/big_buffer.h"

class TPixmap : public std::enable_shared_from_this<TPixmap> {
  struct Token {
    explicit Token() = default;
  };

 public:
  // Made only through Create and CreateStatic (and the operations below), always shared.
  explicit TPixmap(Token) {}
  virtual ~TPixmap() = default;
  TPixmap(const TPixmap&) = delete;
  TPixmap& operator=(const TPixmap&) = delete;

  virtual int32_t _pad() { return 0; }
  // No bounds check: the caller asks only for pixels inside.
  virtual uint8_t* PixelPtr(int32_t x, int32_t y) const;
  // A view of the rectangle that keeps this pixmap alive; writes through it change this pixmap.
  // Throws std::out_of_range when the rectangle is not inside.
  virtual std::shared_ptr<TPixmap> Window(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual std::shared_ptr<TPixmap> Copy() const;  // owned, pitch aligned to 4
  // Converts source into this pixmap's format with its top-left at (x, y); parts outside are left out.
  virtual void Paste(const TPixmap& source, int32_t x, int32_t y);
  virtual std::shared_ptr<TPixmap> Convert(int32_t format) const;  // always a new pixmap
  // Packed color 0xAARRGGBB; outside the pixmap reads 0 and writes nothing.
  virtual uint32_t ReadPixel(int32_t x, int32_t y) const;
  virtual void WritePixel(int32_t x, int32_t y, uint32_t argb);

  // Owned, zero-filled memory; pitch = (width * bytes per pixel + align - 1) / align * align.
  // Throws std::invalid_argument for a negative size, an unknown format or a size that does not fit.
  static std::shared_ptr<TPixmap> Create(int32_t width, int32_t height, int32_t format, int32_t align = 4);
  // The same for a caller that writes every pixel of every row itself: only the padding at the
  // rows' ends is cleared. A big pixmap's memory goes back to the system when it is freed.
  static std::shared_ptr<TPixmap> CreateForOverwrite(int32_t width, int32_t height, int32_t format,
                                                     int32_t align = 4);
  // Over memory that someone else owns and keeps alive (capacity -1).
  static std::shared_ptr<TPixmap> CreateStatic(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                                               int32_t format);
  void ClearPixels(uint32_t argb);

  int32_t RowBytes() const;  // width * bytes per pixel

  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t format = PixelFormatNone;
  int32_t capacity = -1;               // bytes owned, or -1 when the memory is someone else's
  std::shared_ptr<TPixmap> _source;    // the pixmap a window looks into

 private:
  static std::shared_ptr<TPixmap> Allocate(int32_t width, int32_t height, int32_t format, int32_t align,
                                           bool zeroed);
  BigBuffer _buffer;  // the owned memory when capacity >= 0
};

// A new Rgba8888 pixmap: the key color becomes alpha 0, colored with the mean of its non-key
// neighbours so filtering does not bleed the key in; every other pixel becomes opaque.
std::shared_ptr<TPixmap> ApplyColorKey(const TPixmap& pixmap, int32_t red, int32_t green, int32_t blue);

// A new pixmap of the given size in the source's format, by bilinear filtering in 32-bit floats.
std::shared_ptr<TPixmap> ResamplePixmap(const TPixmap& pixmap, int32_t width, int32_t height);

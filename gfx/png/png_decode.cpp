#include "gfx/png/png_decode.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Longer sides are refused before libpng allocates their rows.
constexpr png_uint_32 kMaxSide = 8192;

// What the read callback needs; lives in the C++ frame that outlasts every libpng call.
struct ReadContext {
  TStream* stream = nullptr;
  std::exception_ptr failure;  // a stream failure, rethrown once libpng has been left
};

// libpng's error path: quietly back to the setjmp in ReadImage. No message is printed.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep data, size_t length) {
  auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    while (length > 0) {
      auto chunk = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
      context->stream->ReadBytes(data, chunk);
      data += chunk;
      length -= static_cast<size_t>(chunk);
    }
  } catch (...) {
    context->failure = std::current_exception();
    failed = true;
  }
  // Outside the handler: nothing with a destructor is alive here when libpng jumps away.
  if (failed) png_error(png, "stream failure");
}

// The only frames that libpng may jump back into; they hold no C++ objects.
// The header, and the transforms: 16-bit samples stripped to 8 bits; palettes, grey below 8 bits
// and tRNS expanded; grey with alpha widened to RGBA, which is how the pixmap holds it.
__attribute__((noinline)) bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  // Only the chunks that make the pixels are read (IHDR, PLTE, tRNS, IDAT, IEND); every other
  // one is skipped unread. libpng reserves a chunk's announced length before reading it, so an
  // ancillary chunk of 120 bytes announcing 256 MB would otherwise reserve 256 MB.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const png_byte colorType = png_get_color_type(png, info);
  const bool greyWithAlpha = colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                             (colorType == PNG_COLOR_TYPE_GRAY && png_get_valid(png, info, PNG_INFO_tRNS));
  png_set_strip_16(png);
  png_set_expand(png);
  if (greyWithAlpha) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

// Every row straight into its place, then the rest of the file (its checksums included).
__attribute__((noinline)) bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

struct PngReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadStructs() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct StreamCloser {
  TStream& stream;
  ~StreamCloser() { stream.Close(); }
};

// The pixmap the decoded rows go to (all 8 bits per sample after the transforms), or null.
std::shared_ptr<TPixmap> PixmapFor(png_structp png, png_infop info, int64_t maxPixels) {
  const auto width = static_cast<int32_t>(png_get_image_width(png, info));
  const auto height = static_cast<int32_t>(png_get_image_height(png, info));
  if (int64_t{width} * height > maxPixels) return nullptr;
  if (png_get_bit_depth(png, info) != 8) return nullptr;
  int32_t format;
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY: format = I8; break;
    case PNG_COLOR_TYPE_RGB: format = Rgb888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = Rgba8888; break;  // also grey with alpha, widened
    default: return nullptr;
  }
  // The decoder writes every row whole.
  auto pixmap = TPixmap::CreateForOverwrite(width, height, format, 4);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(pixmap->RowBytes())) return nullptr;
  return pixmap;
}

}  // namespace

std::shared_ptr<TPixmap> DecodePngPixmap(const Url& url, int64_t maxPixels) {
  std::shared_ptr<TStream> stream = OpenReadStream(url);
  if (!stream) return nullptr;
  StreamCloser closer{*stream};

  const int32_t start = stream->Pos();
  png_byte signature[8];
  stream->ReadBytes(signature, 8);  // a file shorter than that fails as a stream
  if (png_sig_cmp(signature, 0, 8) != 0) return nullptr;

  ReadContext context;
  context.stream = stream.get();
  PngReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!structs.png) return nullptr;
  structs.info = png_create_info_struct(structs.png);
  if (!structs.info) return nullptr;
  png_set_read_fn(structs.png, &context, OnPngRead);

  if (!ReadHeader(structs.png, structs.info)) {
    if (context.failure) std::rethrow_exception(context.failure);
    return nullptr;  // "PNG ERROR": libpng rejected the data
  }
  std::shared_ptr<TPixmap> pixmap;
  std::vector<png_bytep> rows;
  try {
    pixmap = PixmapFor(structs.png, structs.info, maxPixels);
    if (!pixmap) return nullptr;
    rows.resize(static_cast<size_t>(pixmap->height));
    for (int32_t y = 0; y < pixmap->height; ++y) rows[static_cast<size_t>(y)] = pixmap->PixelPtr(0, y);
  } catch (const std::invalid_argument&) {
    return nullptr;  // dimensions no pixmap can hold
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!ReadRows(structs.png, structs.info, rows.data())) {
    if (context.failure) std::rethrow_exception(context.failure);
    return nullptr;  // "PNG ERROR"
  }
  // A picture is decoded once: the file's bytes need not stay in memory beside its pixels.
  stream->ReleaseRange(start, stream->Pos());
  return pixmap;
}

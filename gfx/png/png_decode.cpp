#include "gfx/png/png_decode.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

// Larger pictures are refused before libpng allocates their rows (at most 256 MB of RGBA).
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

// The only frame that libpng may jump back into; it holds no C++ objects.
__attribute__((noinline)) bool ReadImage(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_EXPAND, nullptr);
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

// Builds the pixmap from libpng's rows (all 8 bits per sample after the transforms).
std::shared_ptr<TPixmap> PixmapFromRows(png_structp png, png_infop info) {
  const auto width = static_cast<int32_t>(png_get_image_width(png, info));
  const auto height = static_cast<int32_t>(png_get_image_height(png, info));
  png_bytepp rows = png_get_rows(png, info);
  if (png_get_bit_depth(png, info) != 8 || !rows) return nullptr;
  int32_t format;
  switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY: format = I8; break;
    case PNG_COLOR_TYPE_RGB: format = Rgb888; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = Rgba8888; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = Rgba8888; break;
    default: return nullptr;
  }
  auto pixmap = TPixmap::Create(width, height, format, 4);
  const bool greyAlpha = png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY_ALPHA;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = rows[y];
    uint8_t* dst = pixmap->PixelPtr(0, y);
    if (!greyAlpha) {
      std::memcpy(dst, src, static_cast<size_t>(pixmap->RowBytes()));
      continue;
    }
    for (int32_t x = 0; x < width; ++x, src += 2, dst += 4) {
      dst[0] = dst[1] = dst[2] = src[0];
      dst[3] = src[1];
    }
  }
  return pixmap;
}

}  // namespace

std::shared_ptr<TPixmap> DecodePngPixmap(const Url& url) {
  std::shared_ptr<TStream> stream = OpenReadStream(url);
  if (!stream) return nullptr;
  StreamCloser closer{*stream};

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

  if (!ReadImage(structs.png, structs.info)) {
    if (context.failure) std::rethrow_exception(context.failure);
    return nullptr;  // "PNG ERROR": libpng rejected the data
  }
  try {
    return PixmapFromRows(structs.png, structs.info);
  } catch (const std::invalid_argument&) {
    return nullptr;  // dimensions no pixmap can hold
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

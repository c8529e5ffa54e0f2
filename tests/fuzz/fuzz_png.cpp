// Feeds any bytes through the picture loader chain (memory stream -> loader list -> PNG decoder)
// and checks the result: a sound pixmap or null. Any failure that escapes, any crash, leak or
// access outside a buffer is a finding.
//
// The chain's PNG loader is registered with a limit of kMaxPixels, as a caller that knows its
// pictures may register one. Without it, a few bytes announcing 8192 x 8192 pixels with enough
// compressed rows behind them make every run reserve, fault in and read back up to 256 MB under
// the sanitizer (a second or more each), and the fuzzer spends its time on a few such inputs
// once they are in the corpus. The limit leaves room for the intro's largest pictures
// (3840 x 64 and 800 x 300), so those and everything mutated from them still decode whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "assets/stream.h"
#include "gfx/pixmap.h"
#include "gfx/pixmap_loader.h"

namespace {

constexpr int64_t kMaxPixels = int64_t{1} << 20;

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_png: %s\n", what);
  std::abort();
}

// Every byte of every row is read, so a row shorter than its width shows up under the sanitizer.
uint32_t TouchRows(const TPixmap& pixmap) {
  uint32_t sum = 0;
  for (int32_t y = 0; y < pixmap.height; ++y) {
    const uint8_t* row = pixmap.PixelPtr(0, y);
    for (int32_t i = 0; i < pixmap.RowBytes(); ++i) sum += row[i];
  }
  return sum;
}

void CheckPixmap(const TPixmap& pixmap) {
  if (pixmap.width <= 0 || pixmap.height <= 0) Fail("empty pixmap");
  if (pixmap.format != I8 && pixmap.format != Rgb888 && pixmap.format != Rgba8888) Fail("unexpected format");
  if (pixmap.pitch < pixmap.RowBytes() || pixmap.pitch % 4 != 0) Fail("bad pitch");
  if (int64_t{pixmap.capacity} != int64_t{pixmap.pitch} * pixmap.height) Fail("bad capacity");
  TouchRows(pixmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The only loader in the list: the built-in ones are not started, so nothing unlimited follows.
  static TPixmapLoaderPNG limited(kMaxPixels);
  static PixmapLoaderRegistration registration(limited);
  auto stream = TRamStream::Create(data, static_cast<int32_t>(size), 1, 0);
  std::shared_ptr<TPixmap> pixmap = LoadPixmapFromUrl(std::shared_ptr<TStream>(stream));
  // The caller's stream stays usable: the chain closes only its own wrapper.
  if (stream->Pos() < 0 || stream->Pos() > stream->Size()) Fail("stream position out of range");
  if (!pixmap) return 0;
  if (int64_t{pixmap->width} * pixmap->height > kMaxPixels) Fail("a picture beyond the loader's limit");
  CheckPixmap(*pixmap);
  // What the image layer does next with a small picture: key it and make it RGBA.
  if (int64_t{pixmap->width} * pixmap->height <= 65536) {
    CheckPixmap(*pixmap->Convert(Rgba8888));
    TouchRows(*ApplyColorKey(*pixmap, 0, 0, 0));
  }
  return 0;
}

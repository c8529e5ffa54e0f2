#pragma once
// PNG decoding on libpng: 16-bit samples stripped to 8, palettes, low bit depths and tRNS
// expanded. Grey gives I8, RGB gives Rgb888, anything with alpha gives Rgba8888.
// A file that is not a PNG, or that libpng rejects, gives null; a stream that ends early
// raises TStreamReadException for the loader chain to handle.
#include <cstdint>
#include <memory>

#include "assets/stream.h"
#include "gfx/pixmap.h"

// The most pixels a picture may have: a side of up to 8192 pixels, 256 MB of RGBA at most.
inline constexpr int64_t kPngMaxPixels = int64_t{8192} * 8192;

// A picture of more than `maxPixels` pixels gives null before any memory is reserved for it.
std::shared_ptr<TPixmap> DecodePngPixmap(const Url& url, int64_t maxPixels = kPngMaxPixels);

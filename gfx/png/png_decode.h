#pragma once
// PNG decoding on libpng: 16-bit samples stripped to 8, palettes, low bit depths and tRNS
// expanded. Grey gives I8, RGB gives Rgb888, anything with alpha gives Rgba8888.
// A file that is not a PNG, or that libpng rejects, gives null; a stream that ends early
// raises TStreamReadException for the loader chain to handle.
#include <memory>

#include "assets/stream.h"
#include "gfx/pixmap.h"

std::shared_ptr<TPixmap> DecodePngPixmap(const Url& url);

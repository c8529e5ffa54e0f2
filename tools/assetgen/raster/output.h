#pragma once
// Turning a painted canvas into the pixel layout of each kind of picture.
#include "tools/assetgen/raster/canvas.h"
#include "tools/assetgen/raster/png_writer.h"

namespace assetgen {

// RGBA with the canvas' own soft alpha.
PngPicture ToRgba(const Canvas& canvas);
// RGB on pure black, the see-through key. A pixel with alpha of at least one half takes the object's
// own color (never pure black: (1, 1, 1) at the darkest); the rest become the key. Keyed edges are
// hard, since a soft edge would leave a dark fringe once the key is cut out.
PngPicture ToKeyedRgb(const Canvas& canvas, bool tRnsChunk);
// The same pixels reduced to a 256-entry palette whose entry 0 is the key; no tRNS.
PngPicture ToKeyedPalette(const Canvas& canvas);

}  // namespace assetgen

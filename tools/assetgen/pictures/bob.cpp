// The ball sprite: nearly white where the light hits it and light grey elsewhere, so that the scenes'
// tints come through in their own colors, with a soft edge.
#include <cmath>

#include "tools/assetgen/pictures/drawings.h"
#include "tools/assetgen/raster/output.h"

namespace assetgen {

Bytes DrawBob() {
  Canvas c(32, 32);
  const float cx = 16, cy = 16, r = 15.2f;
  // Light from the upper left, a little towards the viewer.
  const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
  c.Paint(
      c.Whole(), [&](float x, float y) { return SdCircle(x, y, cx, cy, r) / 1.3f; },
      [&](float x, float y) {
        float nx = (x - cx) / r, ny = (y - cy) / r;
        float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
        float diffuse = std::max(0.f, nx * lx + ny * ly + nz * lz);
        float rz = 2 * nz * (nx * lx + ny * ly + nz * lz) - lz;  // reflected light towards the viewer
        float specular = std::pow(std::max(0.f, rz), 24.f);
        // A faint bounce light along the lower rim keeps the dark side from going flat.
        float rim = std::pow(1 - nz, 3.f) * std::max(0.f, ny) * 0.25f;
        float v = 0.50f + 0.42f * diffuse + rim + 0.35f * specular;
        return Color{std::min(v, 1.f), std::min(v, 1.f), std::min(v * 1.01f, 1.f), 1};
      });
  return EncodePng(ToRgba(c));
}

}  // namespace assetgen

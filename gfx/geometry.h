#pragma once
// The geometry of the drawing layer, worked out once by the front end for every driver: the
// drawing transform, the polygon of a filled oval, the quad of an image frame with its texture
// coordinates, and the paint bytes a color and an alpha clamp to. The drivers get the results
// in device space and never see local coordinates or the matrix.
//
// Device space is what the drivers draw in: the coordinates of the virtual resolution (the
// display's size unless changed), x to the right, y down, pixel (c, r) the square from (c, r)
// to (c + 1, r + 1). Every rounding step below is part of the picture: both drivers draw these
// exact floats, so the same calls give the same pixels.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

struct DevicePoint {
  float x = 0.0f, y = 0.0f;
};

// A corner of a textured quad: where it lands and the texture coordinates it shows (0 to 1
// across the whole texture).
struct TexturedVertex {
  DevicePoint at;
  float s = 0.0f, t = 0.0f;
};
// Corners in drawing order: the source rectangle's top-left, top-right, bottom-right and
// bottom-left. The quad is a parallelogram (the transform is affine).
using TexturedQuad = std::array<TexturedVertex, 4>;
using DeviceQuad = std::array<DevicePoint, 4>;

// The drawing transform: a local point (x, y) lands at (x*ix + y*iy + tx, x*jx + y*jy + ty).
struct DrawTransform {
  float ix = 1.0f, iy = 0.0f, jx = 0.0f, jy = 1.0f;

  // The linear part in double; a caller adds its translation in double and rounds to float once.
  double LinearX(double x, double y) const { return x * ix + y * iy; }
  double LinearY(double x, double y) const { return x * jx + y * jy; }
  DevicePoint Map(double x, double y, float tx, float ty) const {
    return {static_cast<float>(LinearX(x, y) + tx), static_cast<float>(LinearY(x, y) + ty)};
  }
  // The corners of the local rectangle (x0, y0)-(x1, y1): (x0, y0), (x1, y0), (x1, y1), (x0, y1).
  DeviceQuad MapRect(float x0, float y0, float x1, float y1, float tx, float ty) const {
    return {Map(x0, y0, tx, ty), Map(x1, y0, tx, ty), Map(x1, y1, tx, ty), Map(x0, y1, tx, ty)};
  }
};

// The filled oval inscribed in the local box (x0, y0)-(x1, y1), as the polygon of
// OvalVertexCount vertices on it, mapped and moved by (tx, ty). The vertex at angle theta is the
// local point (cx + cos(theta) * xr, cy - sin(theta) * yr), theta = i * 360 / n degrees, starting
// at the rightmost point and going counter-clockwise on screen. `out` is resized to the count
// and reused between calls, so drawing allocates nothing once warm.
void MapOval(const DrawTransform& m, float x0, float y0, float x1, float y1, float tx, float ty,
             std::vector<DevicePoint>& out);

// trunc(|xr| + |yr|), at least 12, rounded down to a multiple of 4; xr and yr are the radii.
// At most kMaxOvalVertices: an oval far larger than any display would otherwise ask for
// billions of vertices (hours of work, gigabytes); at that count each edge of one that size is
// still shorter than its radius / 10,000.
inline constexpr int32_t kMaxOvalVertices = 1 << 16;
int32_t OvalVertexCount(float xr, float yr);

struct UnitCirclePoint {
  double cos, sin;  // of i * 360 / n degrees, exactly as CosDegrees and SinDegrees give them
};
// The n points of the unit circle, made once per n and kept for the life of the process.
// Empty for n above kMaxCachedOvalVertices (such ovals compute their points as they go).
inline constexpr int32_t kMaxCachedOvalVertices = 2048;
std::span<const UnitCirclePoint> UnitCircle(int32_t n);
// The point i of n without the cache.
UnitCirclePoint UnitCirclePointAt(int32_t i, int32_t n);

// The source rectangle (sx, sy, sw, sh), in texels, of a texture whose texel size is
// (uscale, vscale) in texture coordinates, shown on the corners of `quad`.
TexturedQuad TextureSource(const DeviceQuad& quad, float sx, float sy, float sw, float sh, float uscale,
                           float vscale);

// The color and alpha every primitive is drawn with, as the bytes the drivers draw.
struct PaintColor {
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;
  bool operator==(const PaintColor&) const = default;
};
// A color channel clamped to 0 ... 255.
uint8_t ColorByte(int32_t channel);
// An alpha clamped to 0.0 ... 1.0 (NaN to 0), times 255, truncated.
uint8_t AlphaByte(float alpha);

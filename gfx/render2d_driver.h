#pragma once
// The drawing driver behind the 2D front end: a graphics driver that also turns primitives into
// pixels. The front end does the geometry (gfx/geometry.h): a driver gets device-space points,
// lines and polygons, and through its image frames textured quads, drawn with the paint and the
// blend mode last set. A driver draws what it is given as its back end rasterises it; it adds
// nothing to the geometry but what its rasteriser needs (the half-pixel offset of points and
// lines, below), and keeps no matrix.
//
// One convention for bad input: no call reports an error. A primitive that covers no pixel (a
// polygon of fewer than three points or of no area, anything outside the viewport) draws
// nothing; one with a coordinate that is not finite draws nothing on the CPU driver and is left
// to the GL implementation on the GL driver.
#include <cstdint>
#include <memory>
#include <span>

#include "gfx/geometry.h"
#include "platform/graphics.h"

class TImageFrame;
class TPixmap;

class Render2DDriver : public TGraphicsDriver {
 public:
  // Null when no frame can be made; the image then tries again at its next draw.
  virtual std::shared_ptr<TImageFrame> CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap,
                                                             int32_t flags) = 0;

  // State: each applies to everything drawn after it.
  virtual void SetBlend(int32_t mode) = 0;
  // The color and alpha bytes, already clamped; sent whenever either changes.
  virtual void SetPaint(PaintColor paint) = 0;
  virtual void SetClsColor(uint8_t red, uint8_t green, uint8_t blue) = 0;
  // The clip rectangle in pixels, y down; the whole display turns clipping off.
  virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void SetLineWidth(float width) = 0;
  // The size of device space: it is mapped onto the whole display.
  virtual void SetResolution(float width, float height) = 0;

  // False for a driver that draws nothing: the front end then leaves out the geometry of the
  // primitives and image frames (and the calls below but Cls) instead of working it out for
  // nothing.
  virtual bool DrawsPrimitives() const { return true; }

  // Primitives, in device space.
  virtual void Cls() = 0;
  // Points and lines light the pixels their ends lie in: the point (10, 20) lights the pixel
  // whose square is (10, 20)-(11, 21). GL samples points and lines at pixel centres, so a driver
  // that rasterises by GL's rules moves them by half a pixel before drawing. A line leaves out
  // its last pixel, as GL's lines do.
  virtual void DrawPoint(DevicePoint p) = 0;
  virtual void DrawLine(DevicePoint a, DevicePoint b) = 0;
  // A filled polygon, convex or not, drawn as GL draws one: a fan of triangles round the first
  // point. Its vertices are not moved: a pixel is covered when its centre lies inside.
  virtual void DrawPolygon(std::span<const DevicePoint> points) = 0;
  // A pixmap's pixels at a device position, unscaled and unblended.
  virtual void DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) = 0;
  // The pixels of the rectangle as Rgba8888, row 0 at the top; null when there is nothing to read.
  virtual std::shared_ptr<TPixmap> GrabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

#pragma once
// The drawing driver behind the 2D front end: a graphics driver that also turns the drawing
// state and the primitives into pixels. Geometry comes as local coordinates (already offset by
// the handle) plus a translation; a local point (x, y) lands at (x*ix + y*iy + tx, x*jx + y*jy + ty)
// with the matrix of the last SetTransform.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/graphics.h"

class TImageFrame;
class TPixmap;

class Render2DDriver : public TGraphicsDriver {
 public:
  // Null when no frame can be made; the image then tries again at its next draw.
  virtual std::shared_ptr<TImageFrame> CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap,
                                                             int32_t flags) = 0;
  virtual void SetBlend(int32_t mode) = 0;
  virtual void SetAlpha(float alpha) = 0;
  virtual void SetColor(int32_t red, int32_t green, int32_t blue) = 0;
  virtual void SetClsColor(int32_t red, int32_t green, int32_t blue) = 0;
  virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void SetTransform(float ix, float iy, float jx, float jy) = 0;
  virtual void SetLineWidth(float width) = 0;
  virtual void Cls() = 0;
  virtual void Plot(float x, float y) = 0;
  virtual void DrawLine(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
  virtual void DrawRect(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
  virtual void DrawOval(float x0, float y0, float x1, float y1, float tx, float ty) = 0;
  // xy holds x, y pairs; fewer than three points or an odd count draws nothing.
  virtual void DrawPoly(std::span<const float> xy, float handleX, float handleY, float tx, float ty) = 0;
  virtual void DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) = 0;
  // The pixels of the rectangle as Rgba8888, row 0 at the top; null when there is nothing to read.
  virtual std::shared_ptr<TPixmap> GrabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  virtual void SetResolution(float width, float height) = 0;
};

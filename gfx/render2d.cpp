// The drawing front end: store in the current context, forward to the current driver. With no
// current context (no display, or after ClearCurrent) every call does nothing.
#include "gfx/render2d.h"

#include <vector>

#include "gfx/geometry.h"
#include "gfx/render2d_graphics.h"
#include "support/numeric.h"

namespace {

// What the getters report while no context is current: a fresh context's values.
const Render2DGraphics& Fallback() {
  static const auto fallback = Render2DGraphics::Create(nullptr, nullptr);
  return *fallback;
}

const Render2DGraphics& StateForReading() {
  const Render2DGraphics* g = CurrentRender2DGraphics();
  return g ? *g : Fallback();
}

void UpdateMatrix(Render2DGraphics& g) {
  const double s = SinDegrees(g.tform_rot);
  const double c = CosDegrees(g.tform_rot);
  g.tform_ix = static_cast<float>(c * g.tform_scale_x);
  g.tform_iy = static_cast<float>(-s * g.tform_scale_y);
  g.tform_jx = static_cast<float>(s * g.tform_scale_x);
  g.tform_jy = static_cast<float>(c * g.tform_scale_y);
}

// The vertices of the polygon being drawn, kept between calls so drawing allocates nothing.
std::vector<DevicePoint>& PolygonScratch() {
  static std::vector<DevicePoint> points;
  return points;
}

// Runs f on the current context and driver; does nothing when there are none.
template <class F>
void WithCurrent(F&& f) {
  Render2DGraphics* g = CurrentRender2DGraphics();
  Render2DDriver* d = CurrentRender2DDriver();
  if (g && d) f(*g, *d);
}

// The same for a primitive: nothing to do either when the driver draws nothing.
template <class F>
void DrawWithCurrent(F&& f) {
  Render2DGraphics* g = CurrentRender2DGraphics();
  Render2DDriver* d = CurrentRender2DDriver();
  if (g && d && d->DrawsPrimitives()) f(*g, *d);
}

}  // namespace

void SetDrawColor(int32_t red, int32_t green, int32_t blue) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    g.color_red = red;
    g.color_green = green;
    g.color_blue = blue;
    d.SetPaint(g.Paint());
  });
}

void SetDrawAlpha(float alpha) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    g.color_alpha = alpha;
    d.SetPaint(g.Paint());
  });
}

void SetBlendMode(int32_t mode) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    g.blend_mode = mode;
    d.SetBlend(mode);
  });
}

void SetClearColor(int32_t red, int32_t green, int32_t blue) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    g.clscolor_red = red;
    g.clscolor_green = green;
    g.clscolor_blue = blue;
    d.SetClsColor(ColorByte(red), ColorByte(green), ColorByte(blue));
  });
}

void SetDrawLineWidth(float width) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    g.line_width = width;
    d.SetLineWidth(width);
  });
}

void SetDrawRotation(float degrees) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver&) {
    g.tform_rot = degrees;
    UpdateMatrix(g);
  });
}

void SetDrawScale(float scaleX, float scaleY) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver&) {
    g.tform_scale_x = scaleX;
    g.tform_scale_y = scaleY;
    UpdateMatrix(g);
  });
}

void SetDrawViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    g.viewport_x = x;
    g.viewport_y = y;
    g.viewport_w = width;
    g.viewport_h = height;
    d.SetViewport(x, y, width, height);
  });
}

void SetDrawOrigin(float x, float y) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver&) {
    g.origin_x = x;
    g.origin_y = y;
  });
}

void SetDrawHandle(float x, float y) {
  WithCurrent([&](Render2DGraphics& g, Render2DDriver&) {
    g.handle_x = -x;
    g.handle_y = -y;
  });
}

void ClearFrame() {
  WithCurrent([](Render2DGraphics&, Render2DDriver& d) { d.Cls(); });
}

void PlotPoint(float x, float y) {
  DrawWithCurrent([&](Render2DGraphics& g, Render2DDriver& d) { d.DrawPoint({x + g.origin_x, y + g.origin_y}); });
}

void DrawLineSegment(float x, float y, float x2, float y2, int32_t drawLastPixel) {
  DrawWithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    const DrawTransform m = g.Transform();
    const float tx = x + g.origin_x, ty = y + g.origin_y;
    const float a = g.handle_x + x2 - x, b = g.handle_y + y2 - y;
    d.DrawLine(m.Map(g.handle_x, g.handle_y, tx, ty), m.Map(a, b, tx, ty));
    // Lines leave their end pixel out; plot it where the transform puts the end. The position
    // and the origin are added to it one after the other, in double.
    if (drawLastPixel != 0) {
      d.DrawPoint({static_cast<float>(m.LinearX(a, b) + x + g.origin_x),
                   static_cast<float>(m.LinearY(a, b) + y + g.origin_y)});
    }
  });
}

void FillRect(float x, float y, float width, float height) {
  DrawWithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    const DeviceQuad quad = g.Transform().MapRect(g.handle_x, g.handle_y, g.handle_x + width, g.handle_y + height,
                                                  x + g.origin_x, y + g.origin_y);
    d.DrawPolygon(quad);
  });
}

void FillOval(float x, float y, float width, float height) {
  DrawWithCurrent([&](Render2DGraphics& g, Render2DDriver& d) {
    std::vector<DevicePoint>& points = PolygonScratch();
    MapOval(g.Transform(), g.handle_x, g.handle_y, g.handle_x + width, g.handle_y + height, x + g.origin_x,
            y + g.origin_y, points);
    d.DrawPolygon(points);
  });
}

void GetDrawColor(int32_t& red, int32_t& green, int32_t& blue) {
  const auto& g = StateForReading();
  red = g.color_red;
  green = g.color_green;
  blue = g.color_blue;
}

float GetDrawAlpha() { return StateForReading().color_alpha; }
int32_t GetBlendMode() { return StateForReading().blend_mode; }

void GetClearColor(int32_t& red, int32_t& green, int32_t& blue) {
  const auto& g = StateForReading();
  red = g.clscolor_red;
  green = g.clscolor_green;
  blue = g.clscolor_blue;
}

float GetDrawLineWidth() { return StateForReading().line_width; }
float GetDrawRotation() { return StateForReading().tform_rot; }

void GetDrawScale(float& scaleX, float& scaleY) {
  const auto& g = StateForReading();
  scaleX = g.tform_scale_x;
  scaleY = g.tform_scale_y;
}

void GetDrawViewport(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  const auto& g = StateForReading();
  x = g.viewport_x;
  y = g.viewport_y;
  width = g.viewport_w;
  height = g.viewport_h;
}

void GetDrawOrigin(float& x, float& y) {
  const auto& g = StateForReading();
  x = g.origin_x;
  y = g.origin_y;
}

void GetDrawHandle(float& x, float& y) {
  const auto& g = StateForReading();
  x = -g.handle_x;
  y = -g.handle_y;
}

// The context's whole state, applied again through the front end (Render2DGraphics::Validate).
void Render2DGraphics::Validate() {
  // The front end acts on the current context, so only the current one can be applied.
  if (CurrentRender2DGraphics() != this || !_driver) return;
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  GetSettings(width, height, depth, hertz, flags);
  vres_mousexscale = width != 0 ? vres_width / static_cast<float>(width) : 1.0f;
  vres_mouseyscale = height != 0 ? vres_height / static_cast<float>(height) : 1.0f;
  _driver->SetResolution(vres_width, vres_height);
  SetBlendMode(blend_mode);
  SetDrawColor(color_red, color_green, color_blue);
  SetDrawAlpha(color_alpha);
  SetClearColor(clscolor_red, clscolor_green, clscolor_blue);
  SetDrawLineWidth(line_width);
  SetDrawRotation(tform_rot);
  SetDrawScale(tform_scale_x, tform_scale_y);
  SetDrawViewport(viewport_x, viewport_y, viewport_w, viewport_h);
  SetDrawOrigin(origin_x, origin_y);
  SetDrawHandle(-handle_x, -handle_y);
}

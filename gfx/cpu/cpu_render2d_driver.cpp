#include "gfx/cpu/cpu_render2d_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "gfx/cpu/cpu_image_frame.h"
#include "gfx/cpu/paint.h"
#include "gfx/gl/oval_vertices.h"
#include "platform/window_graphics.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "gfx/render2d_graphics.h"
#include "support/numeric.h"

namespace {

uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Window coordinates beyond this are clipped before snapping (far outside any frame, so the
// pixels do not change; the rasteriser's arithmetic stays within 64 bits).
constexpr double kGuard = 1 << 19;

struct Point2 {
  double x, y;
};

// Clips a polygon to the guard square, edge by edge; the result may be empty.
std::vector<Point2> ClipToGuard(std::vector<Point2> poly) {
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    const auto inside = [side](const Point2& p) {
      switch (side) {
        case 0: return p.x >= -kGuard;
        case 1: return p.x <= kGuard;
        case 2: return p.y >= -kGuard;
        default: return p.y <= kGuard;
      }
    };
    const auto cross = [side](const Point2& a, const Point2& b) {
      const double bound = (side % 2 == 0) ? -kGuard : kGuard;
      const double t = side < 2 ? (bound - a.x) / (b.x - a.x) : (bound - a.y) / (b.y - a.y);
      return Point2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    };
    std::vector<Point2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const Point2& a = poly[i];
      const Point2& b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    poly = std::move(out);
  }
  return poly;
}

}  // namespace

CpuRender2DDriver::CpuRender2DDriver(TWindowGraphicsDriver* windows) : windows_(windows) {}

// The drawing threads stop before the recording, the frame and their scratch memory go.
CpuRender2DDriver::~CpuRender2DDriver() { workers_.reset(); }

CpuRender2DDriver* CpuRender2DDriver::Instance() {
  static CpuRender2DDriver instance(WindowGraphicsDriver());
  return &instance;
}

std::vector<TGraphicsMode> CpuRender2DDriver::GraphicsModes() { return windows_->GraphicsModes(); }

std::shared_ptr<TGraphics> CpuRender2DDriver::AttachGraphics(void*, int32_t) { return nullptr; }

std::shared_ptr<TGraphics> CpuRender2DDriver::CreateGraphics(int32_t width, int32_t height, int32_t depth,
                                                             int32_t hertz, int32_t flags) {
  auto graphics = windows_->CreatePixelGraphics(width, height, depth, hertz, flags);
  return graphics ? Render2DGraphics::Create(std::move(graphics), this) : nullptr;
}

void CpuRender2DDriver::SetGraphics(const std::shared_ptr<TGraphics>& graphics) {
  Finish();
  auto g = std::dynamic_pointer_cast<Render2DGraphics>(graphics);
  if (!g || !g->_graphics) {
    Render2DGraphics::ClearCurrent();
    windows_->SetGraphics(nullptr);
    current_ = nullptr;
    return;
  }
  windows_->SetGraphics(g->_graphics);
  current_ = g->_graphics;
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  g->GetSettings(width, height, depth, hertz, flags);
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    frame_.assign(static_cast<size_t>(width) * height, 0);
  }
  clip_ = {0, 0, width_, height_};
  blend_ = 0;
  SetResolution(float(width_), float(height_));
  g->MakeCurrent();
}

void CpuRender2DDriver::Flip(int32_t sync) {
  Finish();
  if (!current_) return;
  windows_->FlipPixels({reinterpret_cast<const uint8_t*>(frame_.data()), width_, height_, width_ * 4}, sync);
}

void CpuRender2DDriver::SetThreads(int32_t threads) {
  Finish();
  threads_ = threads;
  workers_.reset();
}

int32_t CpuRender2DDriver::Threads() {
  if (!workers_) workers_ = std::make_unique<cpu::BandWorkers>(threads_);
  return workers_->Threads();
}

void CpuRender2DDriver::BeforeRecord() {
  if (workers_ && workers_->Drawing()) return;
  const int32_t threads = Threads();
  scratch_.resize(static_cast<size_t>(threads));
  failing_ = std::exchange(failNext_, {});
  workers_->Begin(height_, [this](int32_t thread, int32_t rowBegin, int32_t rowEnd, uint32_t from, uint32_t to) {
    if (!failing_.empty()) throw std::runtime_error(failing_);
    recording_.DrawBand({frame_.data(), width_, height_}, rowBegin, rowEnd, from, to,
                        scratch_[static_cast<size_t>(thread)]);
  });
}

void CpuRender2DDriver::AfterRecord() { workers_->Publish(recording_.Size()); }

void CpuRender2DDriver::FinishQuietly() noexcept {
  try {
    Finish();
  } catch (...) {
    if (!deferredFailure_) deferredFailure_ = std::current_exception();
  }
}

void CpuRender2DDriver::Finish() {
  if (deferredFailure_) std::rethrow_exception(std::exchange(deferredFailure_, nullptr));
  if (!workers_ || !workers_->Drawing()) return;
  // Drawn or failed, the recording is spent: a failed frame is never drawn again.
  struct Spent {
    cpu::FrameRecording& r;
    ~Spent() { r.Reset(); }
  } spent{recording_};
  workers_->Finish(recording_.Size());
}

const std::vector<uint32_t>& CpuRender2DDriver::Frame() {
  Finish();
  return frame_;
}

std::shared_ptr<TImageFrame> CpuRender2DDriver::CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap,
                                                                      int32_t flags) {
  return CpuImageFrame::CreateFromPixmap(*this, pixmap, flags);
}

void CpuRender2DDriver::SetBlend(int32_t mode) { blend_ = mode; }

void CpuRender2DDriver::SetAlpha(float alpha) {
  // NaN clamps to 0 (std::clamp would pass it through, and converting NaN is undefined).
  const double a = std::isnan(alpha) ? 0.0 : std::clamp(double(alpha), 0.0, 1.0);
  color_[3] = static_cast<uint8_t>(TruncateToInt(a * 255.0));
}

void CpuRender2DDriver::SetColor(int32_t red, int32_t green, int32_t blue) {
  color_[0] = ClampByte(red);
  color_[1] = ClampByte(green);
  color_[2] = ClampByte(blue);
}

void CpuRender2DDriver::SetClsColor(int32_t red, int32_t green, int32_t blue) {
  clsColor_ = cpu::PackRgba(ClampByte(red), ClampByte(green), ClampByte(blue), 255);
}

void CpuRender2DDriver::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t x1 = int64_t(x) + std::max(width, 0), y1 = int64_t(y) + std::max(height, 0);
  clip_ = {std::clamp(x, 0, width_), std::clamp(y, 0, height_), static_cast<int32_t>(std::clamp<int64_t>(x1, 0, width_)),
           static_cast<int32_t>(std::clamp<int64_t>(y1, 0, height_))};
}

void CpuRender2DDriver::SetTransform(float ix, float iy, float jx, float jy) {
  ix_ = ix;
  iy_ = iy;
  jx_ = jx;
  jy_ = jy;
}

void CpuRender2DDriver::SetLineWidth(float width) { lineWidth_ = width; }

void CpuRender2DDriver::SetResolution(float width, float height) {
  // An orthographic projection of (0, 0)-(width, height) with y down, as 32-bit factors.
  scaleX_ = 2.0f / width;
  offsetX_ = -width / width;
  scaleY_ = 2.0f / (0.0f - height);
  offsetY_ = -height / (0.0f - height);
}

CpuRender2DDriver::WindowPoint CpuRender2DDriver::ToWindow(float x, float y) const {
  // Object to clip coordinates, then clip to window coordinates (y up), each step in 32-bit
  // float as the GL pipeline computes it; returned with y down.
  const float cx = x * scaleX_ + offsetX_;
  const float cy = y * scaleY_ + offsetY_;
  const float halfW = float(width_) * 0.5f, halfH = float(height_) * 0.5f;
  const float wx = cx * halfW + halfW;
  const float wy = cy * halfH + halfH;
  return {wx, float(height_) - wy};
}

CpuRender2DDriver::WindowPoint CpuRender2DDriver::Mapped(float x, float y, float tx, float ty) const {
  return ToWindow(static_cast<float>(double(x) * ix_ + double(y) * iy_ + tx),
                  static_cast<float>(double(x) * jx_ + double(y) * jy_ + ty));
}

uint32_t CpuRender2DDriver::Color() const { return cpu::PackRgba(color_[0], color_[1], color_[2], color_[3]); }

cpu::Command CpuRender2DDriver::Paint(cpu::Command::Kind kind) const {
  cpu::Command c;
  c.kind = kind;
  c.blend = blend_;
  c.color = Color();
  c.clip = clip_;
  return c;
}

namespace {

// Window point (y down, as float) to the rasteriser's grid. The grid's rows count from the
// bottom as GL's do, so a y coordinate is snapped in GL's terms and then turned over.
bool Snap(float x, float yDown, int32_t height, cpu::FixedPoint& out) {
  int64_t fx = 0, fy = 0;
  if (!cpu::SnapCoordinate(x, fx) || !cpu::SnapCoordinate(float(height) - yDown, fy)) return false;
  out = {fx, int64_t(height - 1) * cpu::kSubpixelOne - fy};
  return true;
}

}  // namespace

void CpuRender2DDriver::RecordPolygon(const WindowPoint* points, size_t count, cpu::Command command,
                                      const std::shared_ptr<const cpu::Texture>& texture) {
  if (count < 3 || clip_.Empty() || !current_) return;
  std::vector<cpu::FixedPoint>& fixed = fixedScratch_;
  fixed.resize(count);
  bool snapped = true;
  for (size_t i = 0; i < count && snapped; ++i) snapped = Snap(points[i].x, points[i].y, height_, fixed[i]);
  if (!snapped) {
    // Beyond the guard band or not finite: clip what is finite, in double, then snap.
    std::vector<Point2> poly;
    for (size_t i = 0; i < count; ++i) {
      if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
      poly.push_back({points[i].x, points[i].y});
    }
    poly = ClipToGuard(std::move(poly));
    fixed.resize(poly.size());
    for (size_t i = 0; i < poly.size(); ++i)
      if (!Snap(float(poly[i].x), float(poly[i].y), height_, fixed[i])) return;
    if (fixed.size() < 3) return;
  }
  command.convex = cpu::MeasureConvexPolygon(fixed, command.extent);
  if (command.convex && command.extent.empty) return;
  BeforeRecord();
  if (texture)
    recording_.AddTextured(command, fixed.data(), static_cast<uint32_t>(fixed.size()), texture);
  else
    recording_.Add(command, fixed.data(), static_cast<uint32_t>(fixed.size()));
  AfterRecord();
}

void CpuRender2DDriver::Cls() {
  if (!current_ || clip_.Empty()) return;
  BeforeRecord();
  recording_.Clear(clsColor_, clip_);
  AfterRecord();
}

void CpuRender2DDriver::Plot(float x, float y) {
  if (!current_ || clip_.Empty()) return;
  const WindowPoint p = ToWindow(x + 0.5f, y + 0.5f);
  cpu::FixedPoint v;
  if (!Snap(p.x, p.y, height_, v)) return;
  BeforeRecord();
  recording_.Add(Paint(cpu::Command::Kind::Point), &v, 1);
  AfterRecord();
}

void CpuRender2DDriver::DrawLine(float x0, float y0, float x1, float y1, float tx, float ty) {
  if (!current_ || clip_.Empty()) return;
  const WindowPoint a = ToWindow(static_cast<float>(double(x0) * ix_ + double(y0) * iy_ + tx) + 0.5f,
                                 static_cast<float>(double(x0) * jx_ + double(y0) * jy_ + ty) + 0.5f);
  const WindowPoint b = ToWindow(static_cast<float>(double(x1) * ix_ + double(y1) * iy_ + tx) + 0.5f,
                                 static_cast<float>(double(x1) * jx_ + double(y1) * jy_ + ty) + 0.5f);
  // Lines wider than a pixel (rounded to whole pixels, as without smoothing) are the
  // parallelogram that spans `width` pixels across the line's minor axis.
  const float width = std::isfinite(lineWidth_) ? std::max(1.0f, std::round(lineWidth_)) : 1.0f;
  if (width > 1.0f) {
    const float h = width * 0.5f;
    if (std::fabs(b.x - a.x) >= std::fabs(b.y - a.y)) {
      const WindowPoint quad[4] = {{a.x, a.y - h}, {b.x, b.y - h}, {b.x, b.y + h}, {a.x, a.y + h}};
      RecordPolygon(quad, 4, Paint(cpu::Command::Kind::Polygon));
    } else {
      const WindowPoint quad[4] = {{a.x - h, a.y}, {b.x - h, b.y}, {b.x + h, b.y}, {a.x + h, a.y}};
      RecordPolygon(quad, 4, Paint(cpu::Command::Kind::Polygon));
    }
    return;
  }
  cpu::FixedPoint v[2];
  if (Snap(a.x, a.y, height_, v[0]) && Snap(b.x, b.y, height_, v[1])) {
    BeforeRecord();
    recording_.Add(Paint(cpu::Command::Kind::Line), v, 2);
    AfterRecord();
    return;
  }
  // An end beyond the guard band: keep the part inside it.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  double t0 = 0.0, t1 = 1.0;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const auto clipTo = [&](double p, double q) {  // keep where p * t <= q
    if (p == 0) return q >= 0;
    const double t = q / p;
    if (p < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    return t0 <= t1;
  };
  if (!clipTo(-dx, a.x + kGuard) || !clipTo(dx, kGuard - a.x) || !clipTo(-dy, a.y + kGuard) ||
      !clipTo(dy, kGuard - a.y))
    return;
  if (!Snap(float(a.x + dx * t0), float(a.y + dy * t0), height_, v[0]) ||
      !Snap(float(a.x + dx * t1), float(a.y + dy * t1), height_, v[1]))
    return;
  BeforeRecord();
  recording_.Add(Paint(cpu::Command::Kind::Line), v, 2);
  AfterRecord();
}

void CpuRender2DDriver::DrawRect(float x0, float y0, float x1, float y1, float tx, float ty) {
  const WindowPoint quad[4] = {Mapped(x0, y0, tx, ty), Mapped(x1, y0, tx, ty), Mapped(x1, y1, tx, ty),
                               Mapped(x0, y1, tx, ty)};
  RecordPolygon(quad, 4, Paint(cpu::Command::Kind::Polygon));
}

void CpuRender2DDriver::DrawOval(float x0, float y0, float x1, float y1, float tx, float ty) {
  if (!current_ || clip_.Empty()) return;
  const float xr = (x1 - x0) * 0.5f;
  const float yr = (y1 - y0) * 0.5f;
  const int32_t n = OvalVertexCount(xr, yr);
  const float cx = x0 + xr, cy = y0 + yr;
  std::vector<WindowPoint>& points = pointScratch_;
  points.resize(static_cast<size_t>(n));
  const auto place = [&](const UnitCirclePoint& p) {
    const double x = cx + p.cos * xr;
    const double y = cy - p.sin * yr;
    return ToWindow(static_cast<float>(x * ix_ + y * iy_ + tx), static_cast<float>(x * jx_ + y * jy_ + ty));
  };
  // One plain loop over the cached circle, which the compiler can keep in registers.
  if (const auto circle = UnitCircle(n); !circle.empty()) {
    for (size_t i = 0; i < circle.size(); ++i) points[i] = place(circle[i]);
  } else {
    for (int32_t i = 0; i < n; ++i) points[static_cast<size_t>(i)] = place(UnitCirclePointAt(i, n));
  }
  RecordPolygon(points.data(), points.size(), Paint(cpu::Command::Kind::Polygon));
}

void CpuRender2DDriver::DrawPoly(std::span<const float> xy, float handleX, float handleY, float tx, float ty) {
  if (xy.size() < 6 || xy.size() % 2 != 0) return;
  std::vector<WindowPoint>& points = pointScratch_;
  points.clear();
  for (size_t k = 0; k < xy.size(); k += 2) points.push_back(Mapped(xy[k] + handleX, xy[k + 1] + handleY, tx, ty));
  RecordPolygon(points.data(), points.size(), Paint(cpu::Command::Kind::Polygon));
}

void CpuRender2DDriver::DrawTextured(const std::shared_ptr<const cpu::Texture>& texture, float x0, float y0,
                                     float x1, float y1, float tx, float ty, float s0, float t0, float s1,
                                     float t1) {
  if (!current_ || clip_.Empty()) return;
  const WindowPoint quad[4] = {Mapped(x0, y0, tx, ty), Mapped(x1, y0, tx, ty), Mapped(x1, y1, tx, ty),
                               Mapped(x0, y1, tx, ty)};
  // Texture coordinates are affine over the quad (it is a parallelogram): solve for the
  // texel position as a function of the screen position from three corners.
  const double e1x = double(quad[1].x) - quad[0].x, e1y = double(quad[1].y) - quad[0].y;
  const double e2x = double(quad[3].x) - quad[0].x, e2y = double(quad[3].y) - quad[0].y;
  const double det = e1x * e2y - e1y * e2x;
  if (det == 0.0 || !std::isfinite(det)) return;
  const double u0 = double(s0 * float(texture->width)), u1 = double(s1 * float(texture->width));
  const double v0 = double(t0 * float(texture->height)), v1 = double(t1 * float(texture->height));
  cpu::Command c = Paint(cpu::Command::Kind::TexturedPolygon);
  // Screen (y down) first, then turned into GL's window terms (y up from the bottom edge).
  const double ux = (u1 - u0) * e2y / det, uy = -(u1 - u0) * e2x / det;
  const double vx = -(v1 - v0) * e1y / det, vy = (v1 - v0) * e1x / det;
  const double ua = u0 - ux * quad[0].x - uy * quad[0].y, va = v0 - vx * quad[0].x - vy * quad[0].y;
  cpu::TexelMapping& m = c.mapping;
  m.height = height_;
  m.u0 = float(ua + uy * height_);
  m.ux = float(ux);
  m.uy = float(-uy);
  m.v0 = float(va + vy * height_);
  m.vx = float(vx);
  m.vy = float(-vy);
  RecordPolygon(quad, 4, c, texture);
}

void CpuRender2DDriver::DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) {
  if (pixmap.width <= 0 || pixmap.height <= 0 || !current_ || clip_.Empty()) return;
  // The raster position must lie inside the view, or nothing is drawn.
  const float cx = float(x) * scaleX_ + offsetX_, cy = float(y) * scaleY_ + offsetY_;
  if (!(cx >= -1.0f && cx <= 1.0f && cy >= -1.0f && cy <= 1.0f)) return;
  const WindowPoint p = ToWindow(float(x), float(y));
  const auto rgba = pixmap.format == Rgba8888 ? nullptr : pixmap.Convert(Rgba8888);
  const TPixmap& src = rgba ? *rgba : pixmap;
  cpu::PixelBlock block;
  block.x = static_cast<int32_t>(std::ceil(p.x - 0.5f));
  block.y = static_cast<int32_t>(std::ceil(p.y - 0.5f));
  block.width = src.width;
  block.height = src.height;
  block.pixels.resize(static_cast<size_t>(src.width) * src.height);
  for (int32_t r = 0; r < src.height; ++r)
    std::memcpy(block.pixels.data() + static_cast<size_t>(r) * src.width, src.PixelPtr(0, r),
                static_cast<size_t>(src.width) * 4);
  BeforeRecord();
  recording_.AddPixels(Paint(cpu::Command::Kind::Pixels), std::move(block));
  AfterRecord();
}

std::shared_ptr<TPixmap> CpuRender2DDriver::GrabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  Finish();
  auto pixmap = TPixmap::Create(width, height, Rgba8888, 4);
  for (int32_t r = 0; r < height; ++r) {
    auto* out = reinterpret_cast<uint32_t*>(pixmap->PixelPtr(0, r));
    const int64_t sy = int64_t(y) + r;
    for (int32_t c = 0; c < width; ++c) {
      const int64_t sx = int64_t(x) + c;
      uint32_t value = 0;
      if (sx >= 0 && sx < width_ && sy >= 0 && sy < height_) value = frame_[static_cast<size_t>(sy) * width_ + sx];
      std::memcpy(out + c, &value, 4);
    }
  }
  return pixmap;
}

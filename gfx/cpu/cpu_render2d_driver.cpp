#include "gfx/cpu/cpu_render2d_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "gfx/cpu/cpu_image_frame.h"
#include "gfx/cpu/paint.h"
#include "platform/window_graphics.h"
#include "gfx/pixmap.h"
#include "gfx/render2d.h"
#include "gfx/render2d_graphics.h"
#include "support/numeric.h"

namespace {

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

void CpuRender2DDriver::SetPaint(PaintColor paint) { paint_ = paint; }

void CpuRender2DDriver::SetClsColor(uint8_t red, uint8_t green, uint8_t blue) {
  clsColor_ = cpu::PackRgba(red, green, blue, 255);
}

void CpuRender2DDriver::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t x1 = int64_t(x) + std::max(width, 0), y1 = int64_t(y) + std::max(height, 0);
  clip_ = {std::clamp(x, 0, width_), std::clamp(y, 0, height_), static_cast<int32_t>(std::clamp<int64_t>(x1, 0, width_)),
           static_cast<int32_t>(std::clamp<int64_t>(y1, 0, height_))};
}

// GL refuses a width of 0 or less (an error that changes nothing): the width set before stays.
void CpuRender2DDriver::SetLineWidth(float width) {
  if (!(width <= 0.0f)) lineWidth_ = width;
}

void CpuRender2DDriver::SetResolution(float width, float height) {
  // An orthographic projection of (0, 0)-(width, height) with y down, as 32-bit factors.
  scaleX_ = 2.0f / width;
  offsetX_ = -width / width;
  scaleY_ = 2.0f / (0.0f - height);
  offsetY_ = -height / (0.0f - height);
}

CpuRender2DDriver::ClipPoint CpuRender2DDriver::ToClip(float x, float y) const {
  return {x * scaleX_ + offsetX_, y * scaleY_ + offsetY_};
}

CpuRender2DDriver::WindowPoint CpuRender2DDriver::ToWindow(float x, float y) const {
  // Object to clip coordinates, then clip to window coordinates (y up), each step in 32-bit
  // float as the GL pipeline computes it; returned with y down.
  const ClipPoint c = ToClip(x, y);
  const float halfW = float(width_) * 0.5f, halfH = float(height_) * 0.5f;
  const float wx = c.x * halfW + halfW;
  const float wy = c.y * halfH + halfH;
  return {wx, float(height_) - wy};
}

bool CpuRender2DDriver::InClipVolume(float x, float y) const {
  const ClipPoint c = ToClip(x, y);
  return c.x >= -1.0f && c.x <= 1.0f && c.y >= -1.0f && c.y <= 1.0f;
}

uint32_t CpuRender2DDriver::Color() const { return cpu::PackRgba(paint_.red, paint_.green, paint_.blue, paint_.alpha); }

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

template <class WindowAt>
void CpuRender2DDriver::RecordPolygon(size_t count, const WindowAt& window, cpu::Command command,
                                      const std::shared_ptr<const cpu::Texture>& texture) {
  if (count < 3 || clip_.Empty() || !current_) return;
  std::vector<cpu::FixedPoint>& fixed = fixedScratch_;
  fixed.resize(count);
  bool snapped = true;
  for (size_t i = 0; i < count && snapped; ++i) {
    const WindowPoint p = window(i);
    snapped = Snap(p.x, p.y, height_, fixed[i]);
  }
  if (!snapped) {
    // Beyond the guard band or not finite: clip what is finite, in double, then snap.
    std::vector<Point2> poly;
    for (size_t i = 0; i < count; ++i) {
      const WindowPoint p = window(i);
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
      poly.push_back({p.x, p.y});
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

// The rasteriser follows GL's rules, which sample points and lines at pixel centres: the half
// pixel puts a point given at a pixel's corner on that pixel's centre, as the GL driver does.
void CpuRender2DDriver::DrawPoint(DevicePoint point) {
  if (!current_ || clip_.Empty()) return;
  // GL drops a point whose vertex lies outside the clip volume before it snaps anything, so a
  // point a hair outside the frame lights nothing even where snapping would put it on the edge.
  if (!InClipVolume(point.x + 0.5f, point.y + 0.5f)) return;
  const WindowPoint p = ToWindow(point.x + 0.5f, point.y + 0.5f);
  cpu::FixedPoint v;
  if (!Snap(p.x, p.y, height_, v)) return;
  BeforeRecord();
  recording_.Add(Paint(cpu::Command::Kind::Point), &v, 1);
  AfterRecord();
}

void CpuRender2DDriver::DrawLine(DevicePoint from, DevicePoint to) {
  if (!current_ || clip_.Empty()) return;
  const WindowPoint a = ToWindow(from.x + 0.5f, from.y + 0.5f);
  const WindowPoint b = ToWindow(to.x + 0.5f, to.y + 0.5f);
  // Lines wider than a pixel (rounded to whole pixels, as without smoothing) are the
  // parallelogram that spans `width` pixels across the line's minor axis.
  const float width = std::isfinite(lineWidth_) ? std::max(1.0f, std::round(lineWidth_)) : 1.0f;
  if (width > 1.0f) {
    const float h = width * 0.5f;
    if (std::fabs(b.x - a.x) >= std::fabs(b.y - a.y)) {
      const WindowPoint quad[4] = {{a.x, a.y - h}, {b.x, b.y - h}, {b.x, b.y + h}, {a.x, a.y + h}};
      RecordPolygon(4, [&](size_t i) { return quad[i]; }, Paint(cpu::Command::Kind::Polygon));
    } else {
      const WindowPoint quad[4] = {{a.x - h, a.y}, {b.x - h, b.y}, {b.x + h, b.y}, {a.x + h, a.y}};
      RecordPolygon(4, [&](size_t i) { return quad[i]; }, Paint(cpu::Command::Kind::Polygon));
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

void CpuRender2DDriver::DrawPolygon(std::span<const DevicePoint> points) {
  if (!current_ || clip_.Empty()) return;
  RecordPolygon(
      points.size(), [&](size_t i) { return ToWindow(points[i].x, points[i].y); },
      Paint(cpu::Command::Kind::Polygon));
}

void CpuRender2DDriver::DrawTextured(const std::shared_ptr<const cpu::Texture>& texture, const TexturedQuad& corners) {
  if (!current_ || clip_.Empty()) return;
  WindowPoint quad[4];
  for (size_t i = 0; i < 4; ++i) quad[i] = ToWindow(corners[i].at.x, corners[i].at.y);
  // Texture coordinates are affine over the quad (it is a parallelogram): solve for the
  // texel position as a function of the screen position from three corners.
  const double e1x = double(quad[1].x) - quad[0].x, e1y = double(quad[1].y) - quad[0].y;
  const double e2x = double(quad[3].x) - quad[0].x, e2y = double(quad[3].y) - quad[0].y;
  const double det = e1x * e2y - e1y * e2x;
  if (det == 0.0 || !std::isfinite(det)) return;
  // Texel positions at the three corners, and their changes along the two edges.
  const auto texel = [&](const TexturedVertex& v) {
    return std::pair{double(v.s * float(texture->width)), double(v.t * float(texture->height))};
  };
  const auto [u0, v0] = texel(corners[0]);
  const auto [u1, v1] = texel(corners[1]);
  const auto [u3, v3] = texel(corners[3]);
  const double du1 = u1 - u0, dv1 = v1 - v0, du3 = u3 - u0, dv3 = v3 - v0;
  cpu::Command c = Paint(cpu::Command::Kind::TexturedPolygon);
  // Screen (y down) first, then turned into GL's window terms (y up from the bottom edge).
  const double ux = (du1 * e2y - du3 * e1y) / det, uy = (du3 * e1x - du1 * e2x) / det;
  const double vx = (dv1 * e2y - dv3 * e1y) / det, vy = (dv3 * e1x - dv1 * e2x) / det;
  const double ua = u0 - ux * quad[0].x - uy * quad[0].y, va = v0 - vx * quad[0].x - vy * quad[0].y;
  cpu::TexelMapping& m = c.mapping;
  m.height = height_;
  m.u0 = float(ua + uy * height_);
  m.ux = float(ux);
  m.uy = float(-uy);
  m.v0 = float(va + vy * height_);
  m.vx = float(vx);
  m.vy = float(-vy);
  RecordPolygon(4, [&](size_t i) { return quad[i]; }, c, texture);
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

#pragma once
// A drawing driver that forwards every call to another one (OpenGL or the one that draws
// nothing) and records each float argument that is not finite, device coordinates included, so a
// run can prove that no NaN or infinity ever reaches the drawing back end. It also counts the
// image frames it hands out and how many are still alive, to show that frames are not made
// afresh without end.
// Header only: the soak tool and the tests both use it.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gfx/image_frame.h"
#include "gfx/render2d_driver.h"
#include "gfx/render2d_graphics.h"

class CheckingRender2DDriver : public Render2DDriver {
 public:
  struct Findings {
    int64_t calls = 0;            // drawing and state calls seen
    int64_t nonFiniteCalls = 0;   // calls with at least one NaN or infinite argument
    std::string firstNonFinite;   // the name of the first such call
    int64_t framesMade = 0;
    int64_t framesLive = 0;
  };

  explicit CheckingRender2DDriver(Render2DDriver* inner) : inner_(inner), findings_(std::make_shared<Findings>()) {}

  const Findings& Seen() const { return *findings_; }

  std::vector<TGraphicsMode> GraphicsModes() override { return inner_->GraphicsModes(); }
  std::shared_ptr<TGraphics> AttachGraphics(void* handle, int32_t flags) override {
    return Claim(inner_->AttachGraphics(handle, flags));
  }
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override {
    return Claim(inner_->CreateGraphics(width, height, depth, hertz, flags));
  }
  // The inner driver makes the context current with the context's driver, which is now us.
  void SetGraphics(const std::shared_ptr<TGraphics>& graphics) override { inner_->SetGraphics(graphics); }
  void Flip(int32_t sync) override { inner_->Flip(sync); }

  std::shared_ptr<TImageFrame> CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap, int32_t flags) override {
    auto frame = inner_->CreateFrameFromPixmap(pixmap, flags);
    if (!frame) return nullptr;
    ++findings_->framesMade;
    return std::make_shared<CheckingFrame>(std::move(frame), findings_);
  }
  void SetBlend(int32_t mode) override { Count(), inner_->SetBlend(mode); }
  void SetPaint(PaintColor paint) override { Count(), inner_->SetPaint(paint); }
  void SetClsColor(uint8_t r, uint8_t g, uint8_t b) override { Count(), inner_->SetClsColor(r, g, b); }
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override { Count(), inner_->SetViewport(x, y, w, h); }
  void SetLineWidth(float width) override { Check("SetLineWidth", {width}), inner_->SetLineWidth(width); }
  void Cls() override { Count(), inner_->Cls(); }
  void DrawPoint(DevicePoint p) override { Check("DrawPoint", {p.x, p.y}), inner_->DrawPoint(p); }
  void DrawLine(DevicePoint a, DevicePoint b) override {
    Check("DrawLine", {a.x, a.y, b.x, b.y}), inner_->DrawLine(a, b);
  }
  void DrawPolygon(std::span<const DevicePoint> points) override {
    Count();
    for (const DevicePoint& p : points) {
      Note("DrawPolygon", p.x);
      Note("DrawPolygon", p.y);
    }
    inner_->DrawPolygon(points);
  }
  void DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) override { Count(), inner_->DrawPixmap(pixmap, x, y); }
  std::shared_ptr<TPixmap> GrabPixmap(int32_t x, int32_t y, int32_t w, int32_t h) override {
    return inner_->GrabPixmap(x, y, w, h);
  }
  void SetResolution(float width, float height) override {
    Check("SetResolution", {width, height}), inner_->SetResolution(width, height);
  }

 private:
  class CheckingFrame : public TImageFrame {
   public:
    CheckingFrame(std::shared_ptr<TImageFrame> inner, std::shared_ptr<Findings> findings)
        : inner_(std::move(inner)), findings_(std::move(findings)) {
      ++findings_->framesLive;
    }
    ~CheckingFrame() override { --findings_->framesLive; }
    void Draw(const DeviceQuad& corners, float sx, float sy, float sw, float sh) override {
      ++findings_->calls;
      bool bad = false;
      for (const DevicePoint& p : corners) bad = bad || !std::isfinite(p.x) || !std::isfinite(p.y);
      for (float v : {sx, sy, sw, sh}) bad = bad || !std::isfinite(v);
      if (bad && findings_->nonFiniteCalls++ == 0) findings_->firstNonFinite = "DrawImageFrame";
      inner_->Draw(corners, sx, sy, sw, sh);
    }

   private:
    std::shared_ptr<TImageFrame> inner_;
    std::shared_ptr<Findings> findings_;
  };

  // Contexts made by the inner driver name us as their driver, so the front end calls us.
  std::shared_ptr<TGraphics> Claim(std::shared_ptr<TGraphics> graphics) {
    if (auto context = std::dynamic_pointer_cast<Render2DGraphics>(graphics)) context->_driver = this;
    return graphics;
  }
  void Count() { ++findings_->calls; }
  void Check(const char* call, std::initializer_list<float> values) {
    ++findings_->calls;
    for (float v : values) Note(call, v);
  }
  void Note(const char* call, float v) {
    if (std::isfinite(v)) return;
    // One call counts once, however many of its arguments are bad.
    if (lastBadCall_ == findings_->calls) return;
    lastBadCall_ = findings_->calls;
    if (findings_->nonFiniteCalls++ == 0) findings_->firstNonFinite = call;
  }

  Render2DDriver* inner_;
  std::shared_ptr<Findings> findings_;
  int64_t lastBadCall_ = -1;
};

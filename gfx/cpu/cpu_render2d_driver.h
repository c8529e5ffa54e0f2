#pragma once
// The drawing driver that draws on the CPU, with the same pixels as the OpenGL driver: the same
// vertices, snapped to the same sub-pixel grid, covered by the same rules, blended with the same
// 8-bit rounding. Primitives are recorded as the intro sends them and drawn in horizontal bands
// by a small pool of threads, which start on the first primitives while the rest are recorded;
// at present time (or when the pixels are read) the recording is complete, the calling thread
// helps finish the bands, and the finished picture goes to a window made without GL, so no GL
// library is ever loaded for it.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "gfx/cpu/band_workers.h"
#include "gfx/cpu/frame_recording.h"
#include "gfx/cpu/texture_target.h"
#include "gfx/render2d_driver.h"

class TWindowGraphicsDriver;

class CpuRender2DDriver : public Render2DDriver, public CpuTextureTarget {
 public:
  // windows makes and flips the windows; it lives for the whole process.
  explicit CpuRender2DDriver(TWindowGraphicsDriver* windows);
  // The one instance over the window display driver.
  static CpuRender2DDriver* Instance();
  std::string ToString() const { return "CPU"; }

  std::vector<TGraphicsMode> GraphicsModes() override;
  std::shared_ptr<TGraphics> AttachGraphics(void* windowHandle, int32_t flags) override;
  std::shared_ptr<TGraphics> CreateGraphics(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                            int32_t flags) override;
  void SetGraphics(const std::shared_ptr<TGraphics>& graphics) override;
  void Flip(int32_t sync) override;
  void FinishFrame() override { Finish(); }

  std::shared_ptr<TImageFrame> CreateFrameFromPixmap(const std::shared_ptr<TPixmap>& pixmap,
                                                     int32_t flags) override;
  void SetBlend(int32_t mode) override;
  void SetPaint(PaintColor paint) override;
  void SetClsColor(uint8_t red, uint8_t green, uint8_t blue) override;
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetLineWidth(float width) override;
  void Cls() override;
  void DrawPoint(DevicePoint p) override;
  void DrawLine(DevicePoint a, DevicePoint b) override;
  void DrawPolygon(std::span<const DevicePoint> points) override;
  void DrawPixmap(const TPixmap& pixmap, int32_t x, int32_t y) override;
  std::shared_ptr<TPixmap> GrabPixmap(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void SetResolution(float width, float height) override;

  // A textured quad from an image frame. Its texture coordinates are affine over it (it is a
  // parallelogram), so three of its corners decide them.
  void DrawTextured(const std::shared_ptr<const cpu::Texture>& texture, const TexturedQuad& quad) override;

  ~CpuRender2DDriver() override;
  // Draws everything recorded so far into the frame.
  void Finish();
  // The same, for a destructor: a failure is kept and thrown by the next Finish.
  void FinishQuietly() noexcept override;
  // The frame as drawn so far, RGBA words, row 0 at the top.
  const std::vector<uint32_t>& Frame();
  int32_t FrameWidth() const { return width_; }
  int32_t FrameHeight() const { return height_; }
  // The number of drawing threads (the calling one included); 0: one per core. For tests and
  // benchmarks; what is recorded so far is drawn first.
  void SetThreads(int32_t threads);
  int32_t Threads();
  // Bytes the recording keeps for its commands, vertices and checkpoints between frames.
  size_t RecordingCapacity() const { return recording_.Capacity(); }
  // Draws what is recorded, then lets the memory the recording keeps for the next frame go.
  void ReleaseRecording() {
    Finish();
    recording_.Release();
  }
  // Makes every band of the next frame fail with this text (a worker's failure, for tests).
  void FailNextFrame(const std::string& why) { failNext_ = why; }

 private:
  // Clip coordinates (the frame from -1 to 1) of a device point, as the GL pipeline computes them.
  struct ClipPoint {
    float x, y;
  };
  ClipPoint ToClip(float x, float y) const;
  // Window coordinates (pixel edges at whole numbers, y down) of a device point.
  struct WindowPoint {
    float x, y;
  };
  WindowPoint ToWindow(float x, float y) const;
  // Whether a device point lies in GL's clip volume (the whole frame, edges included), as its
  // clip coordinates are computed before any snapping.
  bool InClipVolume(float x, float y) const;
  // Records the polygon of `count` points whose window coordinates window(i) gives.
  template <class WindowAt>
  void RecordPolygon(size_t count, const WindowAt& window, cpu::Command command,
                     const std::shared_ptr<const cpu::Texture>& texture = nullptr);
  cpu::Command Paint(cpu::Command::Kind kind) const;
  // Before recording a command: the first of a frame sets the drawing threads going.
  void BeforeRecord();
  // After recording one: the drawing threads may draw it.
  void AfterRecord();
  uint32_t Color() const;

  TWindowGraphicsDriver* windows_;
  std::shared_ptr<TGraphics> current_;  // the window graphics drawn into
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> frame_;
  cpu::FrameRecording recording_;
  std::unique_ptr<cpu::BandWorkers> workers_;
  int32_t threads_ = 0;
  std::vector<std::vector<int32_t>> scratch_;  // one per drawing thread
  std::string failNext_, failing_;
  std::exception_ptr deferredFailure_;
  // Reused by every primitive recorded, so recording allocates nothing once warm.
  std::vector<cpu::FixedPoint> fixedScratch_;

  // Drawing state.
  PaintColor paint_;
  uint32_t clsColor_ = 0xFF000000u;
  int32_t blend_ = 0;
  float lineWidth_ = 1.0f;
  cpu::PixelRect clip_;
  // The projection (an orthographic one over the virtual resolution) as 32-bit factors.
  float scaleX_ = 0.0f, scaleY_ = 0.0f, offsetX_ = -1.0f, offsetY_ = 1.0f;
};

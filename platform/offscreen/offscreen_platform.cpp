#include "platform/offscreen/offscreen_platform.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/offscreen/egl_context.h"
#include "platform/presentation.h"

namespace {
class OffscreenWindow;
struct ScriptedEvent {
  int64_t beforeFrame;
  PlatformEvent event;
};

using SharedPixels = std::shared_ptr<const std::vector<uint8_t>>;

// Frame-sized buffers used again once every holder of a frame has let go, so that handing each
// presented frame on (to another thread, say) costs neither an allocation nor fresh pages. The
// last holder may let go on any thread.
class FrameBuffers : public std::enable_shared_from_this<FrameBuffers> {
 public:
  // A buffer of `bytes` bytes whose contents are left to the caller to fill.
  std::shared_ptr<std::vector<uint8_t>> Take(size_t bytes) {
    std::unique_ptr<std::vector<uint8_t>> buffer;
    {
      const std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        buffer = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!buffer) buffer = std::make_unique<std::vector<uint8_t>>();
    buffer->resize(bytes);
    return {buffer.release(), GiveBack{shared_from_this()}};
  }

 private:
  // A few spares cover the frames in flight; more are freed.
  static constexpr size_t kMostSpares = 8;
  struct GiveBack {
    std::shared_ptr<FrameBuffers> to;
    void operator()(std::vector<uint8_t>* released) const {
      std::unique_ptr<std::vector<uint8_t>> buffer(released);
      const std::lock_guard lock(to->mutex_);
      if (to->spare_.size() < kMostSpares) to->spare_.push_back(std::move(buffer));
    }
  };
  std::mutex mutex_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> spare_;
};
}  // namespace

// State shared by the platform and its windows, so a window may outlive the platform object.
struct OffscreenPlatform::Shared {
  OffscreenOptions options;
  Record log;
  int64_t frames = 0;
  int64_t elapsed = 0;
  std::vector<ScriptedEvent> script;  // kept in delivery order
  std::deque<PlatformEvent> queued;
  bool captureOnSwap = false;
  SharedPixels lastSwapped;
  std::shared_ptr<FrameBuffers> buffers = std::make_shared<FrameBuffers>();
  std::vector<OffscreenWindow*> windows;  // live windows, oldest first
};

namespace {

class OffscreenWindow : public PlatformWindow {
 public:
  OffscreenWindow(std::shared_ptr<OffscreenPlatform::Shared> shared, int width, int height,
                  std::unique_ptr<EglOffscreenContext> context)
      : shared_(std::move(shared)), width_(width), height_(height), context_(std::move(context)) {
    shared_->windows.push_back(this);
    ++shared_->log.windowsLive;
  }
  ~OffscreenWindow() override {
    auto& w = shared_->windows;
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
    --shared_->log.windowsLive;
    if (inForce_) RestoreDesktopMode();
  }

  void MakeCurrent() override {
    if (context_) context_->MakeCurrent();
  }
  void ReleaseCurrent() override {
    if (context_) EglOffscreenContext::ReleaseCurrent();
  }
  void Swap() override {
    ++shared_->log.swaps;
    if (!shared_->captureOnSwap) return;
    if (context_) {
      context_->MakeCurrent();
      shared_->lastSwapped = std::make_shared<const std::vector<uint8_t>>(context_->ReadPixels());
    } else {
      shared_->lastSwapped = pixels_;  // the picture as handed over, not copied again
    }
  }
  bool SetSwapInterval(int interval) override {
    if (interval != shared_->log.lastSwapInterval) ++shared_->log.swapIntervalChanges;
    shared_->log.lastSwapInterval = interval;
    return true;
  }
  void ClientSize(int& width, int& height) override {
    width = width_;
    height = height_;
  }
  bool SetDisplayMode(int width, int height, int depth, int hertz) override {
    auto& log = shared_->log;
    ++log.modeRequests;
    if (shared_->options.refuseAllModes || (hertz != 0 && shared_->options.refuseModeWithRate)) return false;
    log.modeWidth = width;
    log.modeHeight = height;
    log.modeDepth = depth;
    log.modeHertz = hertz;
    log.modeInForce = true;
    inForce_ = true;
    return true;
  }
  void RestoreDesktopMode() override {
    ++shared_->log.restores;
    shared_->log.modeInForce = false;
    inForce_ = false;
  }
  void Minimize() override { ++shared_->log.minimizes; }
  bool VerticalBlankIs60Hz() override { return true; }

  void SetPixels(const uint8_t* rgba, int width, int height, int pitch) override {
    if (context_) throw PresentError("an offscreen GL window cannot show a frame drawn in memory");
    if (width != width_ || height != height_)
      throw PresentError("a frame of " + std::to_string(width) + " x " + std::to_string(height) +
                         " cannot be shown in a window of " + std::to_string(width_) + " x " +
                         std::to_string(height_));
    const size_t row = static_cast<size_t>(width) * 4;
    // The last picture is written over where only this window and its record of the last swap
    // hold it; one still held by whoever it was handed to (a writer on another thread) is left
    // alone for a buffer of its own. Only this thread hands pictures on, so no holder can appear
    // while this looks.
    const long heldHere = 1 + (pixels_ && shared_->lastSwapped == pixels_ ? 1 : 0);
    auto buffer = pixels_ && pixels_.use_count() == heldHere ? std::move(pixels_)
                                                                : shared_->buffers->Take(row * static_cast<size_t>(height));
    if (static_cast<size_t>(pitch) == row) {
      std::memcpy(buffer->data(), rgba, buffer->size());
    } else {
      for (int y = 0; y < height; ++y)
        std::memcpy(buffer->data() + y * row, rgba + static_cast<size_t>(y) * pitch, row);
    }
    pixels_ = std::move(buffer);
  }

  // The GL framebuffer as drawn so far, or the last picture handed over as pixels.
  std::vector<uint8_t> Pixels() {
    if (!context_) return pixels_ ? *pixels_ : std::vector<uint8_t>{};
    context_->MakeCurrent();
    return context_->ReadPixels();
  }

 private:
  std::shared_ptr<OffscreenPlatform::Shared> shared_;
  int width_, height_;
  std::unique_ptr<EglOffscreenContext> context_;
  std::shared_ptr<std::vector<uint8_t>> pixels_;  // windows without GL: the last picture handed over
  bool inForce_ = false;
};

}  // namespace

OffscreenPlatform::OffscreenPlatform(OffscreenOptions options) : shared_(std::make_shared<Shared>()) {
  shared_->options = options;
}

OffscreenPlatform::~OffscreenPlatform() = default;

int32_t OffscreenPlatform::Millis() {
  // The counter wraps like a 32-bit register.
  const int64_t now = static_cast<int64_t>(shared_->options.bootMillis) + shared_->elapsed;
  return static_cast<int32_t>(static_cast<uint32_t>(now));
}

void OffscreenPlatform::Sleep(int32_t ms) {
  ++shared_->log.sleeps;
  shared_->log.sleptMillis += ms;
}

std::unique_ptr<PlatformWindow> OffscreenPlatform::CreateWindow(const WindowRequest& request, std::string& why) {
  shared_->log.lastRequest = request;
  if (shared_->options.refuseWindows) {
    why = "the offscreen platform was told to refuse windows";
    return nullptr;
  }
  const int width = request.width > 0 ? request.width : 800;
  const int height = request.height > 0 ? request.height : 600;
  std::unique_ptr<EglOffscreenContext> context;
  if (shared_->options.withGL && request.withGL) {
    context = EglOffscreenContext::Create(width, height, why);
    if (!context) return nullptr;
  }
  ++shared_->log.windowsCreated;
  return std::make_unique<OffscreenWindow>(shared_, width, height, std::move(context));
}

void OffscreenPlatform::PollEvents(const std::function<void(const PlatformEvent&)>& emit) {
  // Copy out first: a handler may queue or script further events.
  std::vector<PlatformEvent> due(shared_->queued.begin(), shared_->queued.end());
  shared_->queued.clear();
  auto& script = shared_->script;
  const int64_t drawing = shared_->frames + 1;
  auto firstLater = std::find_if(script.begin(), script.end(),
                                 [drawing](const ScriptedEvent& e) { return e.beforeFrame > drawing; });
  for (auto it = script.begin(); it != firstLater; ++it) due.push_back(it->event);
  script.erase(script.begin(), firstLater);
  for (const auto& e : due) emit(e);
}

void OffscreenPlatform::WaitEvents(const std::function<void(const PlatformEvent&)>& emit) { PollEvents(emit); }

void OffscreenPlatform::MoveMouse(int x, int y) {
  shared_->log.mouseX = x;
  shared_->log.mouseY = y;
  // As on a real window system, moving the pointer onto the window reports a movement.
  PlatformEvent moved{PlatformEvent::Kind::MouseMoved};
  moved.x = x;
  moved.y = y;
  shared_->queued.push_back(moved);
}

void OffscreenPlatform::SetCursorVisible(bool visible) { shared_->log.cursorVisible = visible; }

void OffscreenPlatform::FramePresented() {
  // 16, 17, 17: fifty milliseconds for every three frames.
  shared_->elapsed += (shared_->frames % 3 == 0) ? 16 : 17;
  ++shared_->frames;
}

void OffscreenPlatform::ExitProcess(int code) { throw ProgramExit{code}; }

int64_t OffscreenPlatform::FramesPresented() const { return shared_->frames; }

namespace {
void Schedule(std::vector<ScriptedEvent>& script, int64_t beforeFrame, const PlatformEvent& event) {
  // Stable: events for the same frame keep the order they were scripted in.
  auto at = std::upper_bound(script.begin(), script.end(), beforeFrame,
                             [](int64_t f, const ScriptedEvent& e) { return f < e.beforeFrame; });
  script.insert(at, ScriptedEvent{beforeFrame, event});
}
}  // namespace

void OffscreenPlatform::ScriptKeyDown(int code, int64_t beforeFrame) {
  PlatformEvent e{PlatformEvent::Kind::KeyDown};
  e.code = code;
  Schedule(shared_->script, beforeFrame, e);
}

void OffscreenPlatform::ScriptKeyUp(int code, int64_t beforeFrame) {
  PlatformEvent e{PlatformEvent::Kind::KeyUp};
  e.code = code;
  Schedule(shared_->script, beforeFrame, e);
}

void OffscreenPlatform::QueueEvent(const PlatformEvent& event) { shared_->queued.push_back(event); }

std::vector<uint8_t> OffscreenPlatform::ReadWindowPixels() {
  if (shared_->windows.empty()) return {};
  return shared_->windows.back()->Pixels();
}

void OffscreenPlatform::SetCaptureOnSwap(bool capture) { shared_->captureOnSwap = capture; }

const std::vector<uint8_t>& OffscreenPlatform::LastSwappedFrame() const {
  static const std::vector<uint8_t> none;
  return shared_->lastSwapped ? *shared_->lastSwapped : none;
}

std::shared_ptr<const std::vector<uint8_t>> OffscreenPlatform::SharedSwappedFrame() const {
  return shared_->lastSwapped;
}

const OffscreenPlatform::Record& OffscreenPlatform::Log() const { return shared_->log; }

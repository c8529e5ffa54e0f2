#include "platform/window_graphics.h"

#include <algorithm>
#include <stdexcept>

// Shared by the driver and every graphics it made, so a graphics closed late (at process
// exit, after the driver object) still finds consistent bookkeeping.
struct WindowDriverState {
  std::vector<WindowRecord*> records;  // every live record
  WindowRecord* current = nullptr;     // whose context is current on this thread
  WindowRecord* fullScreen = nullptr;  // the window whose display mode is in force
  bool fullScreenAtRate = false;          // its mode carries the requested refresh rate
  int32_t swapInterval = -1;              // of the current context; -1 unknown
};

namespace {

// Sets the swap interval of `record`'s context, which need not be current.
void SetInterval(WindowDriverState& state, WindowRecord* record, int interval) {
  if (state.current == record) {
    record->window->SetSwapInterval(interval);
    state.swapInterval = interval;
    return;
  }
  record->window->MakeCurrent();
  record->window->SetSwapInterval(interval);
  if (state.current)
    state.current->window->MakeCurrent();
  else
    record->window->ReleaseCurrent();
}

// Puts the record's mode in force: with its rate first, then at any rate.
void EnterFullScreen(WindowDriverState& state, WindowRecord* record) {
  auto& w = *record->window;
  bool withRate = record->hertz != 0 && w.SetDisplayMode(record->width, record->height, record->depth, record->hertz);
  bool ok = withRate || w.SetDisplayMode(record->width, record->height, record->depth, 0);
  if (ok) {
    state.fullScreen = record;
    state.fullScreenAtRate = withRate;
    // Whatever the rate, waiting for the blank shows whole frames; the display's pacing finds
    // out whether the blank is the 60 Hz it can pace frames by.
    SetInterval(state, record, 1);
  } else if (!state.fullScreen) {
    throw std::runtime_error("GLGraphicsDriver failed to set display mode");
  }
}

void LeaveFullScreen(WindowDriverState& state, bool minimize) {
  WindowRecord* record = state.fullScreen;
  state.fullScreen = nullptr;
  record->window->RestoreDesktopMode();
  if (minimize) {
    record->window->Minimize();
    SetInterval(state, record, 0);
  }
}

}  // namespace

TWindowGraphics::TWindowGraphics(std::shared_ptr<WindowDriverState> state, std::unique_ptr<WindowRecord> record)
    : state_(std::move(state)), record_(std::move(record)) {
  state_->records.push_back(record_.get());
}

TWindowGraphics::~TWindowGraphics() { Close(); }

TGraphicsDriver* TWindowGraphics::Driver() { return WindowGraphicsDriver(); }

void TWindowGraphics::GetSettings(int32_t& width, int32_t& height, int32_t& depth, int32_t& hertz, int32_t& flags) {
  if (!record_) {
    width = height = depth = hertz = flags = 0;
    return;
  }
  if (record_->kind == WindowRecord::Attached) {
    int w = 0, h = 0;
    record_->window->ClientSize(w, h);
    record_->width = w;
    record_->height = h;
  }
  width = record_->width;
  height = record_->height;
  depth = record_->depth;
  hertz = record_->hertz;
  flags = record_->flags;
}

void TWindowGraphics::Close() {
  if (!record_) return;
  std::unique_ptr<WindowRecord> record = std::move(record_);
  auto& state = *state_;
  // Destroying the full-screen window gives the desktop its mode back.
  if (state.fullScreen == record.get()) LeaveFullScreen(state, false);
  if (state.current == record.get()) {
    record->window->ReleaseCurrent();
    state.current = nullptr;
    state.swapInterval = -1;
  }
  std::erase(state.records, record.get());
}

TWindowGraphicsDriver::TWindowGraphicsDriver() : state_(std::make_shared<WindowDriverState>()) {}

std::vector<TGraphicsMode> TWindowGraphicsDriver::GraphicsModes() {
  // The platform layer does not enumerate modes; the one mode this system asks for.
  return {TGraphicsMode{800, 600, 32, 60}};
}

std::shared_ptr<TGraphics> TWindowGraphicsDriver::AttachGraphics(void*, int32_t) { return nullptr; }

std::shared_ptr<TGraphics> TWindowGraphicsDriver::CreateGraphics(int32_t width, int32_t height, int32_t depth,
                                                             int32_t hertz, int32_t flags) {
  return MakeGraphics(width, height, depth, hertz, flags, true);
}

std::shared_ptr<TGraphics> TWindowGraphicsDriver::CreatePixelGraphics(int32_t width, int32_t height, int32_t depth,
                                                                  int32_t hertz, int32_t flags) {
  return MakeGraphics(width, height, depth, hertz, flags, false);
}

std::shared_ptr<TGraphics> TWindowGraphicsDriver::MakeGraphics(int32_t width, int32_t height, int32_t depth,
                                                           int32_t hertz, int32_t flags, bool withGL) {
  WindowRequest request;
  request.withGL = withGL;
  request.width = width;
  request.height = height;
  request.fullScreen = depth != 0;
  request.depth = depth;
  request.hertz = hertz;
  request.flags = flags;
  request.title = "Intro";
  std::string why;
  auto window = CurrentPlatform().CreateWindow(request, why);
  if (!window) throw std::runtime_error(why.empty() ? "cannot create the display window" : why);

  auto record = std::make_unique<WindowRecord>();
  record->kind = depth != 0 ? WindowRecord::FullScreen : WindowRecord::Windowed;
  int w = width, h = height;
  window->ClientSize(w, h);
  record->width = w;
  record->height = h;
  record->depth = depth;
  record->hertz = hertz;
  record->flags = flags;
  record->window = std::move(window);
  record->presentation = withGL ? MakeGLBufferSwap() : MakePixelSurface();
  auto graphics = std::make_shared<TWindowGraphics>(state_, std::move(record));
  // Showing the window gives it focus, and a full-screen window switches the mode then. A
  // refusal throws; the graphics is released on the way out, closing the window.
  if (depth != 0) EnterFullScreen(*state_, graphics->Record());
  return graphics;
}

void TWindowGraphicsDriver::SetGraphics(const std::shared_ptr<TGraphics>& graphics) {
  auto* gl = dynamic_cast<TWindowGraphics*>(graphics.get());
  WindowRecord* record = gl ? gl->Record() : nullptr;
  auto& state = *state_;
  if (record == state.current) return;
  if (record)
    record->window->MakeCurrent();
  else
    state.current->window->ReleaseCurrent();
  state.current = record;
  // The cached interval belonged to the previous context.
  state.swapInterval = -1;
}

namespace {

void Present(WindowDriverState& state, const FramePixels* frame, int32_t sync) {
  WindowRecord* current = state.current;
  if (!current) return;
  const int32_t s = sync != 0 ? 1 : 0;
  if (s != state.swapInterval) {
    state.swapInterval = s;
    current->window->SetSwapInterval(s);
  }
  current->presentation->Present(*current->window, frame);
}

}  // namespace

void TWindowGraphicsDriver::Flip(int32_t sync) { Present(*state_, nullptr, sync); }

void TWindowGraphicsDriver::FlipPixels(const FramePixels& frame, int32_t sync) { Present(*state_, &frame, sync); }

void TWindowGraphicsDriver::HandleWindowEvent(const PlatformEvent& event) {
  auto& state = *state_;
  switch (event.kind) {
    case PlatformEvent::Kind::FocusGained: {
      // The newest full-screen window takes its mode back.
      auto newest = std::find_if(state.records.rbegin(), state.records.rend(),
                                 [](WindowRecord* r) { return r->kind == WindowRecord::FullScreen; });
      if (newest != state.records.rend() && *newest != state.fullScreen) EnterFullScreen(state, *newest);
      break;
    }
    case PlatformEvent::Kind::FocusLost:
      if (state.fullScreen) LeaveFullScreen(state, true);
      break;
    default:
      // Close requests leave the window open: the program decides when to end.
      break;
  }
}

bool TWindowGraphicsDriver::CurrentVerticalBlankIs60Hz() {
  if (!state_->current) return true;
  return CurrentVerticalBlankMayBe60Hz() && state_->current->window->VerticalBlankIs60Hz();
}

bool TWindowGraphicsDriver::CurrentVerticalBlankMayBe60Hz() {
  auto& state = *state_;
  if (!state.current) return true;
  if (state.fullScreen == state.current && !state.fullScreenAtRate) return false;
  return state.current->window->VerticalBlankMayBe60Hz();
}

void TWindowGraphicsDriver::FlipBlack() {
  if (!state_->current) return;
  state_->current->window->ClearBackBuffer();
  Flip(1);
}

bool TWindowGraphicsDriver::CurrentWindowContains(int x, int y) const {
  const WindowRecord* current = state_->current;
  return current && x >= 0 && y >= 0 && x < current->width && y < current->height;
}

int32_t TWindowGraphicsDriver::SwapInterval() const { return state_->swapInterval; }

TWindowGraphicsDriver* WindowGraphicsDriver() {
  static TWindowGraphicsDriver driver;
  return &driver;
}

#include "runner/offscreen_intro.h"

#include <stdexcept>

#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "gfx/render2d.h"
#include "gfx/render2d_driver.h"
#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "sound/output/open_audio_output.h"
#include "support/random.h"

// The offscreen platform with a clock that can be held still. Opening a display presents two
// cleared frames; when the run switches to OpenGL midway those presents must not move the
// clock or the frame count, or the frames after the switch would differ from a full run's.
class OffscreenIntro::HoldingPlatform : public OffscreenPlatform {
 public:
  using OffscreenPlatform::OffscreenPlatform;
  void FramePresented() override {
    if (!holding) OffscreenPlatform::FramePresented();
  }
  bool holding = false;
};

OffscreenPlatform& OffscreenIntro::Offscreen() { return *platform_; }

OffscreenIntro::OffscreenIntro(OffscreenIntroOptions options) : state_(std::make_unique<IntroState>()) {
  OffscreenOptions platformOptions;
  platformOptions.bootMillis = options.bootMillis;
  // Start-up presents two cleared frames, 16 and 17 ms of the virtual clock; the counter wraps.
  constexpr uint32_t kStartupMillis = 33;
  if (options.firstFrameMillis)
    platformOptions.bootMillis = int32_t(uint32_t(*options.firstFrameMillis) - kStartupMillis);
  auto platform = std::make_unique<HoldingPlatform>(platformOptions);
  platform_ = platform.get();
  previousPlatform_ = SetPlatform(std::move(platform));

  // Every run draws the same numbers, as every run of the program does.
  ResetRandomState();
  UseCaptureAudioOutput();
  drawing_ = options.drawFromStart;
  drawWith_ = options.drawWith;
  UseNullRender2DDriver(!drawing_);
  ChooseRender2DDriver(drawWith_);
  Startup(*state_);
  startupPresents_ = platform_->FramesPresented();
  platform_->SetCaptureOnSwap(drawing_);
  if (options.firstFrameMillis && platform_->Millis() != *options.firstFrameMillis) {
    CloseDisplay();
    SetPlatform(std::move(previousPlatform_));
    throw std::logic_error("start-up moved the virtual clock by an unexpected amount");
  }
}

OffscreenIntro::~OffscreenIntro() {
  CloseDisplay();
  SetPlatform(std::move(previousPlatform_));
}

bool OffscreenIntro::Step() {
  if (ended_) return false;
  ++frame_;
  try {
    RunFrame(*state_);
  } catch (const ProgramExit& exit) {
    ended_ = true;
    exitCode_ = exit.code;
    return false;
  }
  return true;
}

int64_t OffscreenIntro::RunTo(int64_t frame) {
  while (frame_ < frame && Step()) {
  }
  return frame_;
}

bool OffscreenIntro::RunUntil(const std::function<bool(const IntroState&)>& done, int64_t limit) {
  for (int64_t i = 0; i < limit; ++i) {
    if (!Step()) return false;
    if (done(*state_)) return true;
  }
  return false;
}

// The platform counts presented frames, start-up's two cleared ones among them.
void OffscreenIntro::PressKey(int code, int64_t frame) { platform_->ScriptKeyDown(code, frame + startupPresents_); }
void OffscreenIntro::ReleaseKey(int code, int64_t frame) { platform_->ScriptKeyUp(code, frame + startupPresents_); }

void OffscreenIntro::StartDrawing() {
  if (!drawing_) SwitchDriver(true);
}

void OffscreenIntro::StopDrawing() {
  if (drawing_) SwitchDriver(false);
}

void OffscreenIntro::SwitchDriver(bool draw) {
  // The display's two cleared presents must not move the clock or the frame count.
  platform_->holding = true;
  try {
    Render2DDriver* driver = drawWith_ == Render2DChoice::Cpu ? CpuRender2DDriverInstance() : GLRender2DDriverInstance();
    ReopenDisplayOn(draw ? driver : NullRender2DDriverInstance());
  } catch (...) {
    platform_->holding = false;
    throw;
  }
  platform_->holding = false;
  platform_->SetCaptureOnSwap(draw);
  drawing_ = draw;
}

Picture OffscreenIntro::Render(int64_t frame) {
  RunTo(frame - 1);
  if (ended_) return {};
  StartDrawing();
  RunTo(frame);
  if (ended_) return {};
  return LastPicture();
}

Picture OffscreenIntro::LastPicture() const {
  const SharedPicture shown = PresentedPicture();
  if (shown.Empty()) return {};
  return {shown.width, shown.height, *shown.rgba};
}

SharedPicture OffscreenIntro::PresentedPicture() const {
  SharedPicture picture;
  // The display may be closed already when the program has ended; the intro's is 800 x 600.
  picture.width = int(state_->W);
  picture.height = int(state_->H);
  picture.rgba = platform_->SharedSwappedFrame();
  if (picture.Empty()) picture = {};
  return picture;
}

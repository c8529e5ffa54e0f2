#include "platform/display.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/blank_judge.h"
#include "platform/window_graphics.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "platform/system_driver.h"
#include "support/exit_actions.h"

namespace {

// The full-screen display's choice between the vertical blank and the timed schedule, kept under
// watch for the whole run. Under the blank, every presented frame is timed: frames coming faster
// than 60 Hz switch to the timed schedule. Under the timed schedule (with the swap interval kept
// at 1, so other rates still show whole frames) a swap that waits says there is a blank; once
// most swaps of a stretch have waited, frames are presented on the blank alone for a while to
// time it again, less and less often while it keeps being judged another rate.
struct BlankWatch {
  static constexpr int kFirstProbeFrames = 600;  // 10 s of frames before the first new look
  static constexpr int kLongestProbeFrames = 9600;
  static constexpr int kStretch = 60;            // swaps per count of waiting ones
  static constexpr int32_t kWaitingSwapMillis = 2;
  bool active = false;   // a full-screen display with a rate is being paced
  bool probing = false;  // timed pacing presents on the blank alone while it is timed again
  TBlankJudge judge;
  int framesUntilProbe = kFirstProbeFrames;
  int probeGap = kFirstProbeFrames;
  int stretchSwaps = 0, stretchWaits = 0;
  bool waitedEnough = false;
};

struct DisplayState {
  TGraphicsDriver* currentDriver = nullptr;
  int32_t defaultFlags = 0;
  std::shared_ptr<TGraphics> currentGraphics;
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  std::shared_ptr<TGraphics> openedGraphics;
  bool timedPacing = false, blankPacing = false;
  int32_t syncHertz = 0, syncMillis = 0, syncRemainder = 0, syncAccumulator = 0, syncNextTime = 0;
  BlankWatch watch;  // full screen: which of the two pacings the display's blank calls for
  int32_t sequence = 1;
  bool closeRegistered = false;
  std::string lastError;
};

DisplayState& State() {
  static DisplayState state;
  return state;
}

// Wrapping arithmetic on the millisecond counter, free of signed overflow.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void BumpSequence() {
  auto& s = State();
  s.sequence = WrapAdd(s.sequence, 1);
  if (s.sequence == 0) s.sequence = 1;
}

void ClearSettings(DisplayState& s) { s.width = s.height = s.depth = s.hertz = s.flags = 0; }

// Leaves the current driver without a current graphics, then makes `driver` current.
void SwitchDriver(DisplayState& s, TGraphicsDriver* driver) {
  if (driver == s.currentDriver) return;
  if (s.currentDriver && s.currentGraphics) s.currentDriver->SetGraphics(nullptr);
  s.currentDriver = driver;
}

void Flip(int32_t sync) {
  if (auto* driver = State().currentDriver) driver->Flip(sync);
}

// Starts the 16, 17, 17 ms schedule (at 60 Hz) from now.
void StartSchedule(DisplayState& s, int32_t hertz) {
  s.syncHertz = hertz;
  s.syncMillis = 1000 / hertz;
  s.syncRemainder = 1000 - s.syncMillis * hertz;
  s.syncAccumulator = 0;
  s.syncNextTime = ElapsedMillis();
}

// Sleeps until the next frame of the schedule is due.
void WaitForSchedule(DisplayState& s) {
  s.syncNextTime = WrapAdd(s.syncNextTime, s.syncMillis);
  s.syncAccumulator += s.syncRemainder;
  if (s.syncAccumulator >= s.syncHertz) {
    s.syncAccumulator -= s.syncHertz;
    s.syncNextTime = WrapAdd(s.syncNextTime, 1);
  }
  const int32_t wait = WrapAdd(s.syncNextTime, -ElapsedMillis());
  if (wait > 0)
    CurrentPlatform().Sleep(wait);
  else
    s.syncNextTime = WrapAdd(s.syncNextTime, -wait);  // late: the schedule starts again from now
}

void UseTimedPacing(DisplayState& s) {
  auto& w = s.watch;
  s.blankPacing = false;
  s.timedPacing = true;
  w.probing = false;
  w.framesUntilProbe = w.probeGap;
  w.stretchSwaps = w.stretchWaits = 0;
  w.waitedEnough = false;
  StartSchedule(s, s.hertz);
}

void UseBlankPacing(DisplayState& s) {
  s.blankPacing = true;
  s.timedPacing = false;
  s.watch.probing = false;
  s.watch.probeGap = BlankWatch::kFirstProbeFrames;
}

// Full screen with a rate: presents by the pacing in force, and changes it when the evidence does.
void WatchedFlip(DisplayState& s) {
  auto& w = s.watch;
  if (s.blankPacing || w.probing) {
    Flip(1);
    const TBlankJudge::Verdict verdict = w.judge.Presented(ElapsedMillis());
    if (verdict == TBlankJudge::Verdict::Pending) return;
    w.judge.Restart();
    const bool may60 = WindowGraphicsDriver()->CurrentVerticalBlankMayBe60Hz();
    if (verdict == TBlankJudge::Verdict::Blank60 && may60) {
      if (w.probing) UseBlankPacing(s);
      return;
    }
    // Frames slower than the blank under blank pacing are the drawing's, not the display's.
    if (s.blankPacing && verdict == TBlankJudge::Verdict::Inconclusive && may60) return;
    if (w.probing) w.probeGap = std::min(2 * w.probeGap, BlankWatch::kLongestProbeFrames);
    UseTimedPacing(s);
    return;
  }
  WaitForSchedule(s);
  const int32_t before = ElapsedMillis();
  Flip(1);
  const bool waited = WrapAdd(ElapsedMillis(), -before) >= BlankWatch::kWaitingSwapMillis;
  w.stretchWaits += waited ? 1 : 0;
  if (++w.stretchSwaps == BlankWatch::kStretch) {
    w.waitedEnough = 2 * w.stretchWaits >= BlankWatch::kStretch;
    w.stretchSwaps = w.stretchWaits = 0;
  }
  if (w.framesUntilProbe > 0) --w.framesUntilProbe;
  // A window that cannot wait for a blank (no swap control: the CPU driver's) is never probed.
  if (w.framesUntilProbe == 0 && w.waitedEnough && WindowGraphicsDriver()->CurrentVerticalBlankMayBe60Hz()) {
    w.probing = true;
    w.judge.Restart();
  }
}

// Times black frames presented on the blank alone, before the first real frame.
TBlankJudge::Verdict JudgeBlankNow() {
  TBlankJudge judge;
  for (;;) {
    WindowGraphicsDriver()->FlipBlack();
    const TBlankJudge::Verdict verdict = judge.Presented(ElapsedMillis());
    if (verdict != TBlankJudge::Verdict::Pending) return verdict;
  }
}

// Chooses how a full-screen display with a rate is paced.
void ChooseFullScreenPacing(DisplayState& s) {
  s.watch = BlankWatch{};
  auto* gl = WindowGraphicsDriver();
  // A display whose clock is its blank (the offscreen one) needs no timing.
  if (gl->CurrentVerticalBlankIs60Hz()) {
    s.blankPacing = true;
    return;
  }
  s.watch.active = true;
  if (gl->CurrentVerticalBlankMayBe60Hz() && JudgeBlankNow() == TBlankJudge::Verdict::Blank60)
    UseBlankPacing(s);
  else
    UseTimedPacing(s);
}

void PaceAndFlip(DisplayState& s, int32_t sync) {
  if (sync != -1) return Flip(sync);
  if (s.currentGraphics != s.openedGraphics) return Flip(1);
  if (s.watch.active) return WatchedFlip(s);
  if (!s.timedPacing) return Flip(s.blankPacing ? 1 : 0);
  WaitForSchedule(s);
  Flip(0);
}

}  // namespace

void SelectGraphicsDriver(TGraphicsDriver* driver, int32_t defaultFlags) {
  auto& s = State();
  BumpSequence();
  SwitchDriver(s, driver);
  s.defaultFlags = defaultFlags;
  s.currentGraphics = nullptr;
  ClearSettings(s);
}

std::shared_ptr<TGraphics> OpenDisplay(int32_t width, int32_t height, int32_t depth, int32_t hertz, int32_t flags) {
  CloseDisplay();
  auto& s = State();
  s.lastError.clear();  // a reason left from an earlier attempt is not this one's
  if (!s.currentDriver) {
    s.lastError = "no graphics driver selected";
    return nullptr;
  }
  std::shared_ptr<TGraphics> graphics;
  try {
    graphics = s.currentDriver->CreateGraphics(width, height, depth, hertz, flags | s.defaultFlags);
  } catch (const std::exception& e) {
    s.lastError = e.what();
    return nullptr;
  }
  if (!graphics) {
    s.lastError = "the display could not be created";
    return nullptr;
  }
  BumpSequence();
  try {
    // Making it current clears and presents it twice: a window that cannot show its frames
    // is a display that did not open.
    MakeGraphicsCurrent(graphics);
  } catch (const std::exception& e) {
    s.lastError = e.what();
    // It may have failed half way through being made current: the driver holds it already.
    if (s.currentDriver) s.currentDriver->SetGraphics(nullptr);
    s.currentGraphics = nullptr;
    ClearSettings(s);
    graphics->Close();
    return nullptr;
  }

  s.timedPacing = s.blankPacing = false;
  s.watch = BlankWatch{};
  if (depth != 0) {
    SystemDriver().MoveMouse(width / 2, height / 2);
    // Where the display does not really wait for a 60 Hz vertical blank, a timed schedule
    // keeps frame-counted animation at its speed.
    if (hertz != 0) ChooseFullScreenPacing(s);
  } else if (hertz != 0) {
    s.timedPacing = true;
    StartSchedule(s, hertz);
  }
  EnableInput(nullptr);
  s.openedGraphics = graphics;
  if (!s.closeRegistered) {
    s.closeRegistered = true;
    AddExitAction(CloseDisplay, true);
  }
  return graphics;
}

void CloseDisplay() {
  auto& s = State();
  if (!s.openedGraphics) return;
  BumpSequence();
  DisableInput();
  auto graphics = std::move(s.openedGraphics);
  s.openedGraphics = nullptr;
  if (graphics == s.currentGraphics) MakeGraphicsCurrent(nullptr);
  graphics->Close();
}

void MakeGraphicsCurrent(const std::shared_ptr<TGraphics>& graphics) {
  auto& s = State();
  if (!graphics) {
    if (s.currentDriver && s.currentGraphics) s.currentDriver->SetGraphics(nullptr);
    s.currentGraphics = nullptr;
    ClearSettings(s);
    return;
  }
  SwitchDriver(s, graphics->Driver());
  graphics->GetSettings(s.width, s.height, s.depth, s.hertz, s.flags);
  s.currentDriver->SetGraphics(graphics);
  s.currentGraphics = graphics;
}

TGraphicsDriver* CurrentGraphicsDriver() { return State().currentDriver; }
std::shared_ptr<TGraphics> CurrentGraphics() { return State().currentGraphics; }

int32_t DisplayWidth() { return State().width; }
int32_t DisplayHeight() { return State().height; }
int32_t DisplayDepth() { return State().depth; }
int32_t DisplayHertz() { return State().hertz; }

void PresentFrame(int32_t sync) {
  // The frame is finished before the wait, so that it is shown when it falls due.
  if (auto* driver = State().currentDriver) driver->FinishFrame();
  PaceAndFlip(State(), sync);
  CurrentPlatform().FramePresented();
}

Pacing CurrentPacing() {
  const auto& s = State();
  if (!s.openedGraphics) return Pacing::None;
  if (s.timedPacing) return Pacing::Timed;
  return s.blankPacing ? Pacing::VerticalBlank : Pacing::None;
}

int32_t ElapsedMillis() { return CurrentPlatform().Millis(); }

void EndProgram() {
  RunExitActions();
  CurrentPlatform().ExitProcess(0);
  std::abort();  // a platform whose ExitProcess returned
}

int32_t GraphicsSequence() { return State().sequence; }

void SetGraphicsSequence(int32_t value) { State().sequence = value == 0 ? 1 : value; }

std::string LastDisplayError() { return State().lastError; }

/*
 * Opens, paces and closes the program's display. OpenDisplay has the current driver create a
 * graphics, makes it current and then chooses how frames are timed; PresentFrame follows that
 * choice, and CloseDisplay lets the graphics go. All of it shares the one DisplayState behind
 * State(). Its sequence number moves on when a driver is selected and when a display opens or
 * closes, so an object made in a GL context can tell later whether that context is still the
 * current one.
 */
#include "gfx/display.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "gfx/gl_graphics.h"
#include "gfx/input.h"
#include "gfx/platform/platform.h"
#include "gfx/system_driver.h"
#include "support/exit_actions.h"

namespace {

// currentGraphics differs from openedGraphics when MakeGraphicsCurrent was given a graphics that
// OpenDisplay did not make. The pacing fields describe the opened one, and at most one of
// timedPacing and blankPacing is true.
struct DisplayState {
  TGraphicsDriver* currentDriver = nullptr;
  int32_t defaultFlags = 0;
  std::shared_ptr<TGraphics> currentGraphics;
  int32_t width = 0, height = 0, depth = 0, hertz = 0, flags = 0;
  std::shared_ptr<TGraphics> openedGraphics;
  bool timedPacing = false, blankPacing = false;
  int32_t syncHertz = 0, syncMillis = 0, syncRemainder = 0, syncAccumulator = 0, syncNextTime = 0;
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

// Zero is skipped when the counter wraps, because an image frame with a seq of 0 counts as owning
// no texture.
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

void PaceAndFlip(DisplayState& s, int32_t sync) {
  // -1 asks for the pacing OpenDisplay chose; other values go to the driver as they are.
  if (sync != -1) return Flip(sync);
  if (s.currentGraphics != s.openedGraphics) return Flip(1);
  if (!s.timedPacing) return Flip(s.blankPacing ? 1 : 0);
  // At 60 hertz syncMillis is 16 and syncRemainder 40. The accumulator goes 40, then 80 less 60 =
  // 20, then 60 less 60 = 0, so three frames take 16 + 17 + 17 = 50 ms and the rounding never adds
  // up to a drift.
  s.syncNextTime = WrapAdd(s.syncNextTime, s.syncMillis);
  s.syncAccumulator += s.syncRemainder;
  if (s.syncAccumulator >= s.syncHertz) {
    s.syncAccumulator -= s.syncHertz;
    s.syncNextTime = WrapAdd(s.syncNextTime, 1);
  }
  // Taken as a wrapped difference, so the sign stays right when the millisecond counter overflows
  // between the two times.
  const int32_t wait = WrapAdd(s.syncNextTime, -ElapsedMillis());
  if (wait > 0)
    CurrentPlatform().Sleep(wait);
  else
    s.syncNextTime = WrapAdd(s.syncNextTime, -wait);  // late: the schedule starts again from now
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
  // Moved on before the new context is used, so image frames made in it carry the new number.
  BumpSequence();
  MakeGraphicsCurrent(graphics);

  s.timedPacing = s.blankPacing = false;
  if (depth != 0) {
    s.blankPacing = hertz != 0;
    // Where the display does not really wait for a vertical blank at this rate, a timed
    // schedule keeps frame-counted animation at its speed.
    if (s.blankPacing && !GLGraphicsDriver()->CurrentVerticalBlankIs60Hz()) {
      s.blankPacing = false;
      s.timedPacing = true;
    }
    SystemDriver().MoveMouse(width / 2, height / 2);
  } else {
    s.timedPacing = hertz != 0;
  }
  // Both branches set timedPacing only for a nonzero hertz, so the division below has a divisor.
  if (s.timedPacing) {
    s.syncHertz = hertz;
    s.syncMillis = 1000 / hertz;
    s.syncRemainder = 1000 - s.syncMillis * hertz;
    s.syncAccumulator = 0;
    s.syncNextTime = ElapsedMillis();
  }
  EnableInput(nullptr);
  s.openedGraphics = graphics;
  // Registered once per process, however often a display is opened; at exit CloseDisplay returns
  // at once if nothing is open.
  if (!s.closeRegistered) {
    s.closeRegistered = true;
    AddExitAction(CloseDisplay);
  }
  return graphics;
}

void CloseDisplay() {
  auto& s = State();
  if (!s.openedGraphics) return;
  // Before the context goes: an image frame destroyed from here on sees another number and leaves
  // its texture name alone.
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
  // The driver follows the graphics, so a graphics of another driver first makes the old driver
  // release its own.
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
  PaceAndFlip(State(), sync);
  CurrentPlatform().FramePresented();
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

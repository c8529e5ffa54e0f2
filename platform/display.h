#pragma once
// The display front end: one current driver and graphics, frame pacing, the clock and
// the end of the program.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics.h"

void SelectGraphicsDriver(TGraphicsDriver* driver, int32_t defaultFlags);
// Depth 0 opens a window, any other depth a full-screen mode. Null when it cannot be made.
std::shared_ptr<TGraphics> OpenDisplay(int32_t width, int32_t height, int32_t depth, int32_t hertz, int32_t flags);
void CloseDisplay();
void MakeGraphicsCurrent(const std::shared_ptr<TGraphics>& graphics);

TGraphicsDriver* CurrentGraphicsDriver();
std::shared_ptr<TGraphics> CurrentGraphics();

int32_t DisplayWidth();
int32_t DisplayHeight();
int32_t DisplayDepth();
int32_t DisplayHertz();

// sync -1 paces to the display, 0 presents at once, 1 waits for the vertical blank.
void PresentFrame(int32_t sync);
// How PresentFrame(-1) paces the display opened last: by the vertical blank alone, or by the
// timed 16, 17, 17 ms schedule (full screen keeps waiting for the blank there too, so a screen
// at another rate still shows whole frames). A full-screen display times its blank when it
// opens and keeps watching it, and changes between the two when the evidence does.
enum class Pacing { None, VerticalBlank, Timed };
Pacing CurrentPacing();
// The platform's millisecond counter since boot (wraps).
int32_t ElapsedMillis();
// Runs the exit actions, latest first, and ends the process with code 0.
[[noreturn]] void EndProgram();

// Bumped on every change of driver or display; never 0. Image frames made under another
// value are rebuilt.
int32_t GraphicsSequence();

// Sets the sequence (0 becomes 1); for tests of its wrapping.
void SetGraphicsSequence(int32_t value);
// Why the last OpenDisplay returned null, in one line ("no display: set DISPLAY ...",
// "GLGraphicsDriver failed to set display mode"); empty after a success.
std::string LastDisplayError();

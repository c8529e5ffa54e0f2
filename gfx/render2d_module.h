#pragma once
// Start-up of the drawing layer, and the process-wide choice of drawing driver: OpenGL, the CPU
// driver (the same pixels without GL), or the one that draws nothing (for fast runs of the whole
// timeline in tests and tools).
#include <cstdint>
#include <memory>
#include <string>

class Render2DDriver;
class TGraphics;

enum class Render2DChoice {
  // INTRO_RENDERER=gl or =cpu when set; otherwise OpenGL where its renderer is hardware, and the
  // CPU driver where it is a software renderer or no GL context can be made.
  Automatic,
  OpenGL,
  Cpu,
};

// The environment variable that forces a driver for diagnosis ("gl" or "cpu").
inline constexpr const char* kRendererVariable = "INTRO_RENDERER";

// Selects the GL display driver, then the chosen drawing driver, each with DisplayDoubleBuffered,
// so the drawing driver is current when the display opens.
void StartRender2DModule();
// The choice StartRender2DModule makes; Automatic until told otherwise.
void ChooseRender2DDriver(Render2DChoice choice);
Render2DChoice Render2DDriverChoice();
// Overrides the choice with the driver that draws nothing while set.
void UseNullRender2DDriver(bool useNull);
bool UsingNullRender2DDriver();
Render2DDriver* ChosenRender2DDriver();

// Opens the display with the chosen driver. Under Automatic, a GL display that cannot be made, or
// whose renderer turns out to be a software one, is given up for the CPU driver. Null (with
// LastDisplayError) when no display opens. Throws std::runtime_error for a bad INTRO_RENDERER.
std::shared_ptr<TGraphics> OpenRender2DDisplay(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                               int32_t flags);
// Opens the 800 x 600 full-screen display anew on `driver`, carrying the drawing state (blend mode,
// alpha, color, scale) over, since a new display starts from the initial one: a run that draws
// nothing until the frame it wants switches drivers with this. Throws std::runtime_error when it
// cannot open. Opening presents two cleared frames: a platform with a virtual clock holds it still
// around this where those must not count.
void ReopenDisplayOn(Render2DDriver* driver);
// "OpenGL", "CPU", "null", or "none" before a driver is selected.
std::string CurrentRender2DDriverName();

Render2DDriver* GLRender2DDriverInstance();
Render2DDriver* CpuRender2DDriverInstance();
Render2DDriver* NullRender2DDriverInstance();

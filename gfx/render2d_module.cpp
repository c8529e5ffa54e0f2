/*
 * Holds the requested drawing driver in one process-wide record and turns it into a real driver at
 * start-up. The null driver flag outranks an explicit choice, which outranks the environment
 * variable, which outranks the platform's default. A driver has to be selected before a display
 * opens; OpenRender2DDisplay then inspects what it got and may repeat both steps once with the CPU
 * driver.
 */
#include "gfx/render2d_module.h"

#include <cstdlib>
#include <stdexcept>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "platform/display.h"
#if INTRO_WITH_GL
#include "gfx/gl/gl_render2d_driver.h"
#endif
#include "platform/window_graphics.h"
#include "gfx/null/null_render2d_driver.h"
#include "platform/platform.h"
#include "gfx/render2d.h"
#include "gfx/render2d_graphics.h"

namespace {
struct Choice {
  Render2DChoice choice = Render2DChoice::Automatic;
  bool useNull = false;
};
Choice& State() {
  static Choice state;
  return state;
}

// The variable's choice; Automatic when unset or empty.
Render2DChoice FromEnvironment() {
  const char* value = std::getenv(kRendererVariable);
  if (!value || !*value) return Render2DChoice::Automatic;
  const std::string v = value;
  if (v == "gl") return Render2DChoice::OpenGL;
  if (v == "cpu") return Render2DChoice::Cpu;
  // Matching is exact, so "GL" in capitals ends here too instead of quietly falling back to
  // Automatic.
  throw std::runtime_error(std::string(kRendererVariable) + " must be gl or cpu, not \"" + v + "\"");
}

// What Automatic comes to before any display is made: GL unless the platform knows its GL
// could only be a software renderer, or the build has no GL driver (the browser's).
Render2DChoice Resolved() {
  const Render2DChoice c = State().choice;
  if (c != Render2DChoice::Automatic) return c;
  const Render2DChoice forced = FromEnvironment();
  if (forced != Render2DChoice::Automatic) return forced;
  if (!INTRO_WITH_GL || CurrentPlatform().OnlySoftwareGL()) return Render2DChoice::Cpu;
  return Render2DChoice::OpenGL;
}

// The order matters: the last selection stays current, and OpenRender2DDisplay compares that one
// with the GL driver.
void Select(Render2DDriver* driver) {
  SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  SelectGraphicsDriver(driver, DisplayDoubleBuffered);
}
}  // namespace

#if INTRO_WITH_GL
Render2DDriver* GLRender2DDriverInstance() { return GLRender2DDriver::Create(); }
#else
Render2DDriver* GLRender2DDriverInstance() { return nullptr; }
#endif
Render2DDriver* CpuRender2DDriverInstance() { return CpuRender2DDriver::Instance(); }

Render2DDriver* NullRender2DDriverInstance() {
  static NullRender2DDriver instance;
  return &instance;
}

void ChooseRender2DDriver(Render2DChoice choice) { State().choice = choice; }
Render2DChoice Render2DDriverChoice() { return State().choice; }
void UseNullRender2DDriver(bool useNull) { State().useNull = useNull; }
bool UsingNullRender2DDriver() { return State().useNull; }

// The null flag is tested before Resolved, so a bad environment value cannot throw while the null
// driver is in use.
Render2DDriver* ChosenRender2DDriver() {
  if (State().useNull) return NullRender2DDriverInstance();
  if (Resolved() == Render2DChoice::Cpu) return CpuRender2DDriverInstance();
  if (Render2DDriver* gl = GLRender2DDriverInstance()) return gl;
  throw std::runtime_error("this build has no OpenGL drawing driver");
}

void StartRender2DModule() { Select(ChosenRender2DDriver()); }

std::shared_ptr<TGraphics> OpenRender2DDisplay(int32_t width, int32_t height, int32_t depth, int32_t hertz,
                                               int32_t flags) {
  auto graphics = OpenDisplay(width, height, depth, hertz, flags);
  // Only a fully automatic run may change drivers: with OpenGL chosen explicitly or by the
  // variable, a software renderer or a null result is returned as it is.
  const bool automatic = !State().useNull && State().choice == Render2DChoice::Automatic &&
                         FromEnvironment() == Render2DChoice::Automatic;
  if (!automatic || CurrentGraphicsDriver() != GLRender2DDriverInstance()) return graphics;
#if INTRO_WITH_GL
  // A null display falls through to the CPU attempt; the renderer is asked about only once a
  // display exists.
  if (graphics && !GLRendererIsSoftware()) return graphics;
#endif
  // A software GL renderer draws the same pictures many times slower than the CPU driver.
  CloseDisplay();
  Select(CpuRender2DDriverInstance());
  return OpenDisplay(width, height, depth, hertz, flags);
}

// The state is read before the switch because afterwards the getters would report the new
// display's initial values. Rotation, origin, handle, line width and clear color are not carried
// over, and the stored driver choice stays unchanged.
void ReopenDisplayOn(Render2DDriver* driver) {
  const int32_t blend = GetBlendMode();
  const float alpha = GetDrawAlpha();
  int32_t red = 0, green = 0, blue = 0;
  GetDrawColor(red, green, blue);
  float scaleX = 1, scaleY = 1;
  GetDrawScale(scaleX, scaleY);

  SelectGraphicsDriver(driver, DisplayDoubleBuffered);
  if (!OpenDisplay(800, 600, 32, 60, 0)) throw std::runtime_error("cannot open the display: " + LastDisplayError());

  SetBlendMode(blend);
  SetDrawAlpha(alpha);
  SetDrawColor(red, green, blue);
  SetDrawScale(scaleX, scaleY);
}

std::string CurrentRender2DDriverName() {
  const TGraphicsDriver* d = CurrentGraphicsDriver();
  if (!d) return "none";
  if (d == GLRender2DDriverInstance()) return "OpenGL";
  if (d == CpuRender2DDriverInstance()) return "CPU";
  if (d == NullRender2DDriverInstance()) return "null";
  return "other";
}

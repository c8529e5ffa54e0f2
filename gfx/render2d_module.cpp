#include "gfx/render2d_module.h"

#include "gfx/display.h"
#include "gfx/gl/gl_render2d_driver.h"
#include "gfx/gl_graphics.h"
#include "gfx/null/null_render2d_driver.h"

namespace {
bool& UseNull() {
  static bool useNull = false;
  return useNull;
}
}  // namespace

Render2DDriver* GLRender2DDriverInstance() { return GLRender2DDriver::Create(); }

Render2DDriver* NullRender2DDriverInstance() {
  static NullRender2DDriver instance;
  return &instance;
}

void UseNullRender2DDriver(bool useNull) { UseNull() = useNull; }
bool UsingNullRender2DDriver() { return UseNull(); }

Render2DDriver* ChosenRender2DDriver() {
  return UseNull() ? NullRender2DDriverInstance() : GLRender2DDriverInstance();
}

void StartRender2DModule() {
  SelectGraphicsDriver(GLGraphicsDriver(), DisplayDoubleBuffered);
  SelectGraphicsDriver(ChosenRender2DDriver(), DisplayDoubleBuffered);
}

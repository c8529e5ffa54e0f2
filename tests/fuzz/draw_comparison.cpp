/*
 * Draws one program with the CPU driver and with OpenGL into displays of equal size, then measures
 * how far the two pictures lie apart. The constructor opens both displays on an offscreen platform
 * and keeps the platform it replaced, which the destructor puts back. Compare sends the program
 * through Draw once per display and pairs the pixel difference with the bound the program's ops
 * allow. Minimize knows nothing of drivers: it shortens a program against whatever test the caller
 * passes.
 */
#include "fuzz/draw_comparison.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "gfx/cpu/cpu_render2d_driver.h"
#include "gfx/pixmap.h"
#include "gfx/render2d_driver.h"
#include "gfx/render2d_graphics.h"
#include "gfx/render2d_module.h"
#include "platform/display.h"
#include "platform/offscreen/offscreen_platform.h"
#include "platform/platform.h"

namespace drawfuzz {

PixelDifference ComparePixels(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
    throw std::invalid_argument("pictures of different sizes");
  PixelDifference d;
  for (size_t p = 0; p < a.rgba.size(); p += 4) {
    int worst = 0;
    for (size_t k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a.rgba[p + k]) - int(b.rgba[p + k])));
    if (worst == 0) continue;
    ++d.differing;
    // Strictly greater, so of several equally bad pixels the first in row order is kept. At width
    // 80, p = 660 is pixel 165, which gives x = 5, y = 2.
    if (worst > d.largest) {
      d.largest = worst;
      d.x = int(p / 4 % size_t(a.width));
      d.y = int(p / 4 / size_t(a.width));
    }
  }
  return d;
}

int ToleranceFor(const DrawProgram& program) {
  // Lines are asked about first: a program with both lines and filtered frames is not compared at
  // all.
  if (program.DrawsLines()) return kNotCompared;
  return program.DrawsFiltered() ? kFilteredBound : kExactBound;
}

DriverComparison::DriverComparison(int width, int height) : width_(width), height_(height) {
  // llvmpipe draws on the calling thread alone, as the CPU driver is told to below: a campaign
  // takes one core.
  setenv("LP_NUM_THREADS", "0", 0);
  previous_ = SetPlatform(std::make_unique<OffscreenPlatform>());
  UseNullRender2DDriver(false);
  CpuRender2DDriver* cpu = CpuRender2DDriver::Instance();
  cpu->SetThreads(1);
  Render2DDriver* gl = GLRender2DDriverInstance();
  if (!gl) throw std::runtime_error("this build has no OpenGL drawing driver");
  cpu_ = cpu->CreateGraphics(width, height, 0, 0, DisplayDoubleBuffered);
  gl_ = gl->CreateGraphics(width, height, 0, 0, DisplayDoubleBuffered);
  if (!cpu_ || !gl_) throw std::runtime_error("cannot open the displays to compare on: " + LastDisplayError());
}

DriverComparison::~DriverComparison() {
  // No display is current while the two are closed, and the platform they were opened on goes
  // last.
  MakeGraphicsCurrent(nullptr);
  cpu_->Close();
  gl_->Close();
  SelectGraphicsDriver(nullptr, 0);
  CpuRender2DDriver::Instance()->SetThreads(0);
  SetPlatform(std::move(previous_));
}

Picture DriverComparison::Draw(const std::shared_ptr<TGraphics>& graphics, const DrawProgram& program) {
  MakeGraphicsCurrent(graphics);
  Play(program);
  Picture picture{width_, height_, {}};
  const auto pixmap = CurrentRender2DDriver()->GrabPixmap(0, 0, width_, height_);
  if (!pixmap) throw std::runtime_error("the frame could not be read back");
  picture.rgba.resize(size_t(width_) * height_ * 4);
  // Rows are packed without padding: at width 80, row 2 starts at byte 640.
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixmap->PixelPtr(0, y), size_t(width_) * 4, picture.rgba.data() + size_t(y) * width_ * 4);
  return picture;
}

Picture DriverComparison::DrawCpu(const DrawProgram& program) { return Draw(cpu_, program); }
Picture DriverComparison::DrawGL(const DrawProgram& program) { return Draw(gl_, program); }

DriverComparison::Result DriverComparison::Compare(const DrawProgram& program) {
  Result r;
  r.cpu = DrawCpu(program);
  r.gl = DrawGL(program);
  r.difference = ComparePixels(r.cpu, r.gl);
  r.tolerance = ToleranceFor(program);
  return r;
}

DrawProgram Minimize(DrawProgram program, const std::function<bool(const DrawProgram&)>& stillFails) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    // Going from the last op down keeps k valid after an erase. Passes repeat until one drops
    // nothing, since an op needed earlier may be dispensable once others are gone.
    for (size_t k = program.ops.size(); k-- > 0;) {
      DrawProgram shorter = program;
      shorter.ops.erase(shorter.ops.begin() + static_cast<ptrdiff_t>(k));
      if (stillFails(shorter)) {
        program = std::move(shorter);
        dropped = true;
      }
    }
  }
  return program;
}

}  // namespace drawfuzz

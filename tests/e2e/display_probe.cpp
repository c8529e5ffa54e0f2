// A small program over the real platform, for the end-to-end scripts: opens the intro's
// full-screen display, draws a color that changes every frame under a red band at the top, and
// ends on Escape with the number of frames and the milliseconds they took on stderr. It also
// writes a line for each focus change and close request it is told of, with the frame number,
// and goes on drawing after a close request, as the intro does.
#include <GL/gl.h>

#include <cstdio>

#include "platform/display.h"
#include "platform/window_graphics.h"
#include "platform/input.h"

int main() {
  SelectGraphicsDriver(WindowGraphicsDriver(), DisplayDoubleBuffered);
  if (!OpenDisplay(800, 600, 32, 60, 0)) {
    std::fprintf(stderr, "display_probe: %s\n", LastDisplayError().c_str());
    return 1;
  }
  HidePointer();
  int frame = 0;
  AddInputHook([&frame](const InputEvent& e) {
    const char* what = e.id == AppResumed ? "focus gained"
                       : e.id == AppSuspended ? "focus lost"
                       : e.id == AppCloseRequested ? "close requested"
                                                   : nullptr;
    if (what) std::fprintf(stderr, "display_probe: %s at frame %d\n", what, frame);
  });
  const int32_t start = ElapsedMillis();
  for (;; ++frame) {
    const float level = static_cast<float>(frame % 120) / 240.0f;
    glClearColor(0.2f + level, 0.5f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red band over the picture's top 60 rows, to tell top from bottom on the screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, DisplayHeight() - 60, DisplayWidth(), 60);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    if (IsKeyDown(27)) {
      std::fprintf(stderr, "display_probe: %d frames in %d ms\n", frame, ElapsedMillis() - start);
      EndProgram();
    }
    PresentFrame(-1);
  }
}

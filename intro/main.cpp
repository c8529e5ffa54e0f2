// The intro executable: no arguments, no settings. Start-up, then frames until Escape ends the
// program from inside the loop. A failure before that is one line on stderr and exit code 1.
#include <cstdio>
#include <exception>
#include <memory>

#include "intro/scenes.h"
#include "support/exit_actions.h"

int main() {
  try {
    auto state = std::make_unique<IntroState>();
    Startup(*state);
    RunMainLoop(*state);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "intro: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "intro: unexpected failure\n");
  }
  // Close the display (the desktop gets its mode back) and stop the audio device while the
  // program is still whole, not from static destructors with the audio thread running.
  RunExitActions();
  return 1;
}

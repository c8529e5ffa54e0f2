// The intro executable: no arguments, no settings. Start-up, then frames until Escape ends the
// program from inside the loop. A failure before that is one line on stderr and exit code 1.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

#include "intro/scenes.h"
#include "support/exit_actions.h"

int main() {
  std::string failure;
  try {
    auto state = std::make_unique<IntroState>();
    Startup(*state);
    RunMainLoop(*state);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unexpected failure";
  }
  if (!failure.empty()) std::fprintf(stderr, "intro: %s\n", failure.c_str());
  // Close the display (the desktop gets its mode back) and stop the audio device while the
  // program is still whole, not from static destructors with the audio thread running.
  RunExitActions();
#ifdef _WIN32
  // A program without a console shows its one line where it can be seen, over the desktop.
  std::fflush(stderr);
  if (!failure.empty()) MessageBoxA(nullptr, ("intro: " + failure).c_str(), "intro", MB_OK | MB_ICONERROR);
#endif
  return 1;
}

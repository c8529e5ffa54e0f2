// Windows has no X server: nothing to trap, and the mode list SDL reads is the system's own.
#include "platform/sdl/x_display_loss.h"
#include "platform/sdl/x_error_trap.h"
#include "platform/sdl/x_focus.h"
#include "platform/sdl/x_modes.h"

void TrapXErrors() {}

void CatchXDisplayLoss() {}

unsigned long SyncedXErrorCount(SDL_Window*) { return 0; }

bool XServerOffersMode(SDL_Window*, int, int, int) { return true; }

XFocus XFocusOf(SDL_Window*) { return XFocus::Unknown; }

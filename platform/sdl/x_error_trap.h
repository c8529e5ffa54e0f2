#pragma once
// X errors under SDL's x11 back end. Xlib's default handler ends the process from inside the
// failing call, possibly with the server grabbed for a mode switch; the exit-time clean-up then
// talks to X from inside that handler, never returns, and the whole desktop stays frozen. Here
// the errors are counted instead, and the call that caused them counts as refused: a display mode
// that left the server after SDL listed it (another monitor, xrandr) falls back like any refusal.
#include <SDL.h>

// Installs the counting handler where libX11 is loaded (SDL's x11 driver runs); harmless elsewhere.
void TrapXErrors();
// Waits until the X server has answered every request sent for `window`, so that their errors
// are counted; then the number of X errors seen so far in the process.
unsigned long SyncedXErrorCount(SDL_Window* window);

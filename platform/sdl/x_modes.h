#pragma once
// What the X server offers now. SDL lists the display modes once, at start-up; switching to one
// that has left the server since (another monitor, xrandr) fails half-way inside SDL, with the
// screen resized and its output switched off. The mode is checked against the server first.
#include <SDL.h>

// False only when `window` is on an X server that offers no mode of width × height at `hertz`
// (0: at any rate); true where it cannot be told (no RandR, not X).
bool XServerOffersMode(SDL_Window* window, int width, int height, int hertz);

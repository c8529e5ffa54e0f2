#pragma once
// What a Windows program owes the system beyond the window: the timer resolution raised to 1 ms
// for the frame schedule's sleeps (restored by an exit action), and the end of the user's session
// (log-off, shut-down) ending the program through the exit actions like any stop request.
#include <SDL.h>

// Raises the timer resolution once per process; an exit action restores it.
void RaiseTimerResolution();
// Ends the program through the exit actions when the session ends under `window`.
void EndWithTheSession(SDL_Window* window);

#pragma once
// Who has the keyboard focus, asked of the X server itself. SDL holds back a focus change that
// comes within a moment of a display-mode switch, and then drops a loss of focus whose gain it
// had not reported yet: a window that loses the focus just after going full screen would never
// hear of it and would keep the screen in its mode behind the other program.
#include <SDL.h>

enum class XFocus {
  Unknown,    // not on X, or the focus follows the pointer
  Ours,       // `window` (or a window inside it) has the focus
  Elsewhere,  // another window has it, or none does
};

XFocus XFocusOf(SDL_Window* window);

#pragma once
// SDL keys onto the virtual-key codes of PlatformEvent (0 for keys without one).
#include <SDL.h>

int VirtualKeyFromSdl(const SDL_Keysym& key);

#pragma once
// SDL keys onto the virtual-key codes of PlatformEvent (0 for keys without one), and typed
// text onto characters.
#include <SDL.h>

#include <vector>

int VirtualKeyFromSdl(const SDL_Keysym& key);
// The code points of UTF-8 text; a malformed sequence gives U+FFFD.
std::vector<int> Utf8CodePoints(const char* text);

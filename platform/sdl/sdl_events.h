#pragma once
// SDL's keyboard, mouse and window events as PlatformEvents: the one translation for every platform
// that takes its input from SDL (the desktop's and the browser page's).
#include <SDL.h>

#include <functional>

#include "platform/platform.h"

// Turns a mouse position in a window's coordinates into the picture's, given SDL's window id.
using SdlToPicture = std::function<void(Uint32 windowId, int& x, int& y)>;

// Emits the PlatformEvents one SDL event stands for (none for the events the platform has no use
// for). Keys that type a control character (backspace, tab, return, escape) also emit it as
// typed, since SDL's text input leaves them out. Mouse positions stay in window coordinates
// unless `toPicture` is given.
void TranslateSdlEvent(const SDL_Event& e, const std::function<void(const PlatformEvent&)>& emit,
                       const SdlToPicture& toPicture = nullptr);

#pragma once
// The real window system through SDL2: windows with an OpenGL compatibility context, display
// modes (or a scaled desktop full screen where modes cannot be switched), keyboard and mouse
// events, the monotonic clock and sleep.
#include <memory>

#include "platform/platform.h"

std::unique_ptr<Platform> MakeSdlPlatform();

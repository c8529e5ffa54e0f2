#pragma once
// Whether this Windows session has a desktop to show windows on. Without one the window system
// refuses every window in words that say nothing of a display ("Environment variable not found"
// under Wine with no X server), so the failure is told the way the Linux build tells it.
#include <string>

// "no display: ..." when this session can show no window; empty when it can, or cannot tell.
std::string NoDesktopReason();

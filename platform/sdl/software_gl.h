#pragma once
// Whether a GL context on this display could only come from a software renderer, decided
// without loading a GL library: the variables that force one, and on X whether the server
// offers any direct-rendering extension a GPU driver works through.

// videoDriver: SDL's current video driver ("x11", "wayland", ...).
bool OnlySoftwareGLFor(const char* videoDriver);

#pragma once
// OpenGL's C headers. On Windows gl.h stops at OpenGL 1.1 (glext.h has the later names) and
// brings windows.h along, whose macros would rename functions of ours such as CreateWindow.
#include <GL/gl.h>
#include <GL/glext.h>
#ifdef _WIN32
#undef CreateWindow
#endif

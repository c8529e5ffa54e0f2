#pragma once
// setenv and unsetenv, which the tests use to choose SDL's drivers, over the Windows C runtime's
// _putenv_s (which sets the process environment SDL reads too). Included into every Windows test.
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

#pragma once
// How many threads this build may run at once. A browser page without shared memory runs the
// whole program on its one thread: there, starting a thread fails, so nothing may try.
#include <thread>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

// The cores the program may use, at least 1; 1 where no thread can be started.
inline unsigned UsableCores() {
  if constexpr (!kThreadsAvailable) return 1;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

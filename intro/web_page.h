#pragma once
// What the page's entry (web_main.cpp) shares with the page's benchmark (web_bench.cpp).

// Frames run without drawing in one animation frame (a capture's or a benchmark's way to its
// frames), for at most this long.
inline constexpr double kSkipSliceMillis = 12.0;

// The page runs one thing: the intro, a capture or a benchmark. True, and the page is the
// benchmark's, when nothing has been prepared or started on it yet.
bool ClaimPageForBenchmark();

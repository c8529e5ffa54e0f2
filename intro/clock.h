#pragma once
// Timers of the intro: a stored clock reading and the clock now. The system clock is a signed
// 32-bit count of milliseconds that wraps (it turns negative after 2^31 ms of uptime). Across
// that wrap the plain difference is about -2^32; taken modulo 2^32 it is the real time passed, so
// a timer started before the wrap still runs out instead of waiting 24.8 days. A reading stored
// as a float can lie a few milliseconds ahead of the clock (rounding): that small negative
// difference is kept as it is.
inline double MillisSince(double now, double since) {
  const double elapsed = now - since;
  return elapsed < -2147483648.0 ? elapsed + 4294967296.0 : elapsed;
}

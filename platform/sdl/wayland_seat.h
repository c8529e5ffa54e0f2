#pragma once
// Whether the Wayland compositor named by the environment offers a seat (a keyboard, a pointer).
// SDL 2.26 crashes while starting its Wayland driver on a compositor without any (a headless
// one), so the question is put first, on a connection of our own that is closed again. The
// Wayland client library is loaded for it as SDL would load it; nothing is linked.
enum class WaylandSeat {
  Offered,
  Missing,
  Unknown,  // no connection, or no Wayland client library: SDL will say what is wrong
};

WaylandSeat AskWaylandForSeat();

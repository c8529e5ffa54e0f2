#pragma once
// Turns the score into sound: every instrument rendered onto its own looping bus, an echo send,
// and the master scaled to leave headroom.
#include <string>
#include <vector>

#include "tools/assetgen/music/stereo_buffer.h"

namespace music {

struct Score;

// Names of the instrument buses, in mixing order.
const std::vector<std::string>& InstrumentNames();

// What the instruments send to the effects.
struct Sends {
  StereoBuffer echo;
  StereoBuffer room;
};

// One instrument of the score on its bus, dry, at its mix level, adding its effect sends to `sends`.
// Throws std::invalid_argument for an unknown name.
StereoBuffer RenderInstrument(const Score& score, const std::string& name, Sends& sends);

// Ping-pong echo of a dotted eighth on a looping bus: runs the loop twice so the echoes of the last
// bars land at the start, exactly as they would when the track repeats.
StereoBuffer PingPongEcho(const StereoBuffer& send);

// Master peak, in linear full scale, that the mix is scaled to (-2 dBFS: the encoder overshoots a little).
inline constexpr double kMasterPeak = 0.7943;

}  // namespace music

// Compares a recording of what a sound device played (raw signed 16-bit little-endian stereo at
// 44 100 Hz) with the intro's music track as the program decodes it, sample for sample.
//   audio_align RECORDING MIN_SECONDS
// The recording may start and end with silence (before the program started, after it ended).
// Between its first and its last sound it must be the track from its start, looping, with no
// frame missing, added or changed. Prints what it found in one line; exit code 0 when it is the
// track for at least MIN_SECONDS, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "sound/ogg_loader.h"
#include "sound/sample_loader.h"

namespace {

constexpr int kHertz = 44100;

int Fail(const std::string& why) {
  std::fprintf(stderr, "audio_align: %s\n", why.c_str());
  return 1;
}

bool Silent(const int16_t* frame) { return frame[0] == 0 && frame[1] == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: audio_align RECORDING MIN_SECONDS");
  const double minSeconds = std::atof(argv[2]);

  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return Fail(std::string("cannot read ") + argv[1]);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<int16_t> heard(bytes.size() / 4 * 2);
  std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(int16_t));
  const size_t heardFrames = heard.size() / 2;

  for (const CompiledFile& f : CompiledFiles()) RegisterEmbeddedFile(f.name, f.data, f.size);
  StartStreamModule();
  StartOggLoader();
  const auto track = LoadAudioSampleFromUrl(Url(std::string("incbin::eggi2.ogg")));
  if (!track || track->length <= 0) return Fail("cannot decode the music track");
  const auto* played = reinterpret_cast<const int16_t*>(track->samples);
  const size_t trackFrames = static_cast<size_t>(track->length);

  size_t firstTrack = 0;
  while (firstTrack < trackFrames && Silent(played + 2 * firstTrack)) ++firstTrack;
  size_t first = 0;
  while (first < heardFrames && Silent(&heard[2 * first])) ++first;
  size_t last = heardFrames;
  while (last > first && Silent(&heard[2 * (last - 1)])) --last;
  if (first == last) return Fail("the recording is silent");
  if (first < firstTrack) return Fail("the sound began before the track could have");
  // Where the track's first frame falls in the recording.
  const size_t start = first - firstTrack;

  for (size_t i = start; i < last; ++i) {
    const size_t t = (i - start) % trackFrames;
    if (heard[2 * i] != played[2 * t] || heard[2 * i + 1] != played[2 * t + 1]) {
      // Describe the fault: silence in place of the track (a gap), or other sound (a shift).
      size_t quiet = 0;
      while (i + quiet < last && Silent(&heard[2 * (i + quiet)])) ++quiet;
      std::fprintf(stderr,
                   "audio_align: the recording leaves the track %.3f s after it began (track frame %zu): "
                   "heard %d %d, the track has %d %d; %zu silent frames follow\n",
                   double(i - start) / kHertz, t, heard[2 * i], heard[2 * i + 1], played[2 * t], played[2 * t + 1],
                   quiet);
      return 1;
    }
  }
  const double seconds = double(last - start) / kHertz;
  std::printf("audio_align: %zu frames (%.2f s) from the track's start equal the track, sample for sample; "
              "%.2f s of silence before\n",
              last - start, seconds, double(start) / kHertz);
  if (seconds < minSeconds) return Fail("only " + std::to_string(seconds) + " s of the track were heard");
  return 0;
}

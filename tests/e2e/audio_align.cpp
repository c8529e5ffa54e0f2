// Compares a recording of what a sound device played (raw signed 16-bit little-endian stereo at
// 44 100 Hz) with the intro's music track as the program decodes it.
//   audio_align RECORDING MIN_SECONDS
//   audio_align --correlation MIN RECORDING MIN_SECONDS
// The recording may start and end with silence (before the program started, after it ended).
// Between its first and its last sound it must be the track from its start, looping:
// - by default sample for sample, with no frame missing, added or changed;
// - with --correlation, through a path that converts samples on their way (a browser's float
//   audio, which rounds them again): the track at the lag that fits best, no gap (a run of silence
//   where the track sounds), and a correlation of at least MIN over the whole recording and over
//   every second of it (a gap that shifts the rest would fail there).
// Prints what it found in one line; exit code 0 when it is the track for at least MIN_SECONDS,
// 1 otherwise.
#include <algorithm>
#include <cmath>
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
// --correlation: how far the best lag is looked for around the first sound, in frames (10 ms).
constexpr long kLagSearch = 441;
// A gap: at least this many silent frames (1.5 ms) where the track's loudest sample exceeds
// kGapTrackLevel.
constexpr size_t kGapFrames = 64;
constexpr int kGapTrackLevel = 256;

int Fail(const std::string& why) {
  std::fprintf(stderr, "audio_align: %s\n", why.c_str());
  return 1;
}

bool Silent(const int16_t* frame) { return frame[0] == 0 && frame[1] == 0; }

// Pearson's correlation of two series, summed up a pair at a time.
class Correlation {
 public:
  void Add(double x, double y) {
    ++n_;
    sx_ += x;
    sy_ += y;
    sxx_ += x * x;
    syy_ += y * y;
    sxy_ += x * y;
  }
  double Value() const {
    const double vx = sxx_ - sx_ * sx_ / n_, vy = syy_ - sy_ * sy_ / n_;
    if (n_ < 2 || vx <= 0 || vy <= 0) return vx == vy ? 1.0 : 0.0;
    return (sxy_ - sx_ * sy_ / n_) / std::sqrt(vx * vy);
  }
  // The track's own spread: a second too quiet to say anything is not judged.
  double SpreadOfSecond() const { return n_ < 2 ? 0 : std::sqrt(std::max(0.0, (syy_ - sy_ * sy_ / n_) / n_)); }

 private:
  double n_ = 0, sx_ = 0, sy_ = 0, sxx_ = 0, syy_ = 0, sxy_ = 0;
};

struct Track {
  const int16_t* samples;
  size_t frames;
  // The track's sample for recording frame i when the track starts at recording frame `start`
  // (looping; silence before it starts).
  int16_t At(size_t i, long start, int channel) const {
    const long t = long(i) - start;
    return t < 0 ? 0 : samples[2 * (size_t(t) % frames) + channel];
  }
};

int CheckCorrelated(const std::vector<int16_t>& heard, size_t first, size_t last, const Track& track,
                    size_t firstTrack, double minCorrelation, double minSeconds) {
  // The lag that fits the first two seconds best, around the one the first sound gives.
  const long guess = long(first) - long(firstTrack);
  const size_t window = std::min<size_t>(last - first, 2 * kHertz);
  long start = guess;
  double best = -2;
  for (long lag = guess - kLagSearch; lag <= guess + kLagSearch; ++lag) {
    Correlation c;
    for (size_t i = first; i < first + window; ++i)
      for (int ch = 0; ch < 2; ++ch) c.Add(track.At(i, lag, ch), heard[2 * i + ch]);
    if (c.Value() > best) best = c.Value(), start = lag;
  }
  if (start < 0) return Fail("the sound began before the track could have");

  Correlation whole, second;
  double worstSecond = 2, worstAt = 0;
  int largest = 0;
  size_t quietUntil = first;  // the end of the run of silence last looked at
  for (size_t i = first; i < last; ++i) {
    if (i >= quietUntil && Silent(&heard[2 * i])) {
      size_t quiet = 0;
      int level = 0;
      while (i + quiet < last && Silent(&heard[2 * (i + quiet)])) {
        for (int ch = 0; ch < 2; ++ch) level = std::max(level, std::abs(int(track.At(i + quiet, start, ch))));
        ++quiet;
      }
      if (quiet >= kGapFrames && level > kGapTrackLevel)
        return Fail("a gap of " + std::to_string(quiet) + " silent frames " + std::to_string(double(i - start) / kHertz) +
                    " s after the track began, where the track reaches " + std::to_string(level));
      quietUntil = i + quiet;
    }
    for (int ch = 0; ch < 2; ++ch) {
      const int16_t want = track.At(i, start, ch), got = heard[2 * i + ch];
      whole.Add(want, got);
      second.Add(got, want);
      largest = std::max(largest, std::abs(int(got) - int(want)));
    }
    if ((i - first + 1) % kHertz == 0 || i + 1 == last) {
      if (second.SpreadOfSecond() >= 100 && second.Value() < worstSecond)
        worstSecond = second.Value(), worstAt = double(i - start) / kHertz;
      second = Correlation();
    }
  }
  const double seconds = double(last - start) / kHertz;
  std::printf("audio_align: %.2f s from the track's start (lag %ld frames, %.3f s of silence before), no gap; "
              "correlation %.6f, worst second %.6f (ending %.1f s in), largest difference %d\n",
              seconds, start, double(start) / kHertz, whole.Value(), worstSecond > 1 ? 1.0 : worstSecond, worstAt, largest);
  if (whole.Value() < minCorrelation) return Fail("the correlation with the track is below " + std::to_string(minCorrelation));
  if (worstSecond <= 1 && worstSecond < minCorrelation)
    return Fail("a second of the recording correlates with the track below " + std::to_string(minCorrelation));
  if (seconds < minSeconds) return Fail("only " + std::to_string(seconds) + " s of the track were heard");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double minCorrelation = -1;  // sample for sample
  if (argc == 5 && std::string(argv[1]) == "--correlation") {
    minCorrelation = std::atof(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) return Fail("usage: audio_align [--correlation MIN] RECORDING MIN_SECONDS");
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
  if (minCorrelation >= 0)
    return CheckCorrelated(heard, first, last, Track{played, trackFrames}, firstTrack, minCorrelation, minSeconds);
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

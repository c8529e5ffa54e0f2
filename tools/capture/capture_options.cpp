/*
 * Turns the argument list into a CaptureOptions in two passes. The first reads the options one by
 * one, checking each value alone; the second, once all are known, checks how they combine, so the
 * order on the command line does not matter. The first problem found is thrown as UsageError and
 * no options are returned. The only things looked up outside the arguments are whether ffmpeg is
 * installed and whether an output path is a device or pipe.
 */
#include "tools/capture/capture_options.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "tools/capture/ffmpeg_pipe.h"

const char* const kCaptureUsage =
    "usage: intro-capture [options]\n"
    "Runs the intro offscreen at a virtual 60 Hz clock (16, 17, 17 ms per frame) and writes what it\n"
    "shows and plays. The intro counts frames from 1.\n"
    "\n"
    "What to capture (the span):\n"
    "  --frames N          N frames (default: until 6 s into scene 5)\n"
    "  --seconds S         S seconds, 60 frames each\n"
    "  --from FRAME        first frame of the span (default 1)\n"
    "  --every K           picture every K-th frame of the span (default 1)\n"
    "  --pick LIST         picture only these frames (with --out): numbers, or sceneN for the\n"
    "                      middle of scene N (for scene 5, 20 s in), e.g. --pick 200,500,scene0,scene5\n"
    "Outputs:\n"
    "  --out DIR           frame-NNNNNN.png, 800 x 600 RGB as presented\n"
    "  --video FILE.y4m    raw YUV4MPEG2 (4:2:0, full-range BT.601) at 60 frames/s (60/K with --every K);\n"
    "                      a device or pipe (/dev/stdout) takes the raw stream\n"
    "  --video FILE.mp4    a video to share, with the span's sound, encoded by ffmpeg: H.264 (4:2:0,\n"
    "                      limited-range BT.601, tagged so) and AAC at 256 kb/s, its index at the front;\n"
    "                      FILE.mkv: the same with Opus at 160 kb/s. ffmpeg's output goes to FILE.mp4.log\n"
    "  --crf Q             the video's quality, 0 (lossless) to 51 (worst), default 18\n"
    "  --preset P          the video's encoding speed: ultrafast, superfast, veryfast, faster, fast,\n"
    "                      medium (default), slow, slower, veryslow; slower makes smaller files\n"
    "  --audio FILE.wav    the mixed sound of the span, stereo 16-bit 44 100 Hz\n"
    "  --trace FILE.csv    one line per frame of the span, the state at the end of the frame:\n"
    "                      frame,clock,sceneIndex,introPhase,fadeAlpha,fadeState,scrollStopped,\n"
    "                      exitRequested,exitAlpha (clock: the milliseconds the frame read); the\n"
    "                      frame in which the intro ends is traced, though never presented\n"
    "  --no-pictures       draw nothing (for a fast trace or WAV of a whole run)\n"
    "The run:\n"
    "  --renderer R        cpu (default: the same pictures on every machine, no GL needed) or gl\n"
    "                      (the system's OpenGL through EGL)\n"
    "  --boot-millis T     the system clock in frame 1, milliseconds (default 3600000)\n"
    "  --escape-at FRAME   Escape is down from that frame's exit check on\n"
    "  --help              this text\n";

namespace {
// Both bounds are inclusive. The whole text must be used up, so "12x", " 12" and "+12" are
// refused. A number too large for 64 bits gets the "whole number" message, since the conversion
// itself fails before the range is looked at.
int64_t ParseInteger(const std::string& option, const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw UsageError(option + " wants a whole number, not \"" + text + "\"");
  if (value < low || value > high)
    throw UsageError(option + " must be between " + std::to_string(low) + " and " + std::to_string(high));
  return value;
}

double ParseSeconds(const std::string& text) {
  double value = 0;
  // from_chars also accepts "inf" and "nan", hence the separate test for a finite value.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw UsageError("--seconds wants a number, not \"" + text + "\"");
  // The upper limit gives at most 600 000 000 frames at 60 per second, well below kMaxFrame, so
  // the later conversion to an integer cannot overflow.
  if (value <= 0 || value > 1e7) throw UsageError("--seconds must be above 0 (and below 10 000 000)");
  return value;
}

// A device or a pipe (/dev/stdout, a FIFO) takes the raw stream whatever its name.
bool IsStream(const std::string& path) {
  struct stat info {};
  // A path that does not exist yet fails stat and counts as no stream, so a new file still needs
  // the right ending. Symbolic links are followed: what counts is the target.
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

const std::set<std::string> kPresets = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                         "medium",    "slow",      "slower",   "veryslow"};

// Far beyond any run (about 4.8 years at 60 Hz) while sums of two stay far from overflow.
constexpr int64_t kMaxFrame = int64_t(1) << 33;
}  // namespace

// Sets `frame` only when it returns -1; for a scene the caller must work out the frame itself. The
// length test makes "scene12" an error instead of scene 1.
int ParsePickScene(const std::string& item, int64_t& frame) {
  if (item.size() == 6 && item.starts_with("scene") && item[5] >= '0' && item[5] <= '5') return item[5] - '0';
  // Anything that starts with a non-digit, "-5" included, gets the message that names the scenes.
  // An empty item passes this test and is refused by ParseInteger.
  if (!item.empty() && (item[0] < '0' || item[0] > '9'))
    throw UsageError("--pick wants a whole number or one of the scenes scene0 to scene5, not \"" + item + "\"");
  frame = ParseInteger("--pick", item, 1, kMaxFrame);
  return -1;
}

CaptureOptions ParseCaptureOptions(const std::vector<std::string>& args) {
  CaptureOptions o;
  std::set<std::string> seen;
  std::optional<double> seconds;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help wins over everything after it and skips the combination checks, but a mistake earlier
    // on the line has already thrown.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      return o;
    }
    // Besides catching repeats, this records which options were given, which the --crf and
    // --preset check below relies on.
    if (!seen.insert(arg).second) throw UsageError(arg + " is given twice");
    if (arg == "--no-pictures") {
      o.noPictures = true;
      continue;
    }
    // An option that takes a value needs an entry here and a branch below. With the entry alone,
    // its value would be consumed and silently ignored.
    static const std::set<std::string> withValue = {"--frames", "--seconds", "--from",  "--every",
                                                    "--out",    "--video",   "--audio", "--trace",
                                                    "--pick",   "--boot-millis", "--escape-at",
                                                    "--crf",    "--preset",  "--renderer"};
    if (!withValue.contains(arg)) throw UsageError("unknown option \"" + arg + "\"");
    if (i + 1 >= args.size()) throw UsageError(arg + " wants a value");
    // The next argument is taken as the value whatever it looks like, so "--frames --help"
    // complains about the number and does not print the help.
    const std::string& value = args[++i];
    if (arg == "--frames") o.frames = ParseInteger(arg, value, 1, kMaxFrame);
    if (arg == "--seconds") seconds = ParseSeconds(value);
    if (arg == "--from") o.from = ParseInteger(arg, value, 1, kMaxFrame);
    if (arg == "--every") o.every = ParseInteger(arg, value, 1, kMaxFrame);
    // The limits are those of int32_t, so the cast loses nothing; negative clock values are
    // allowed.
    if (arg == "--boot-millis")
      o.firstFrameMillis = int32_t(ParseInteger(arg, value, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
    if (arg == "--escape-at") o.escapeAt = ParseInteger(arg, value, 1, kMaxFrame);
    if (arg == "--crf") o.encoding.crf = int(ParseInteger(arg, value, 0, 51));
    if (arg == "--renderer") {
      if (value != "cpu" && value != "gl") throw UsageError("--renderer wants cpu or gl, not \"" + value + "\"");
      o.renderer = value == "gl" ? Render2DChoice::OpenGL : Render2DChoice::Cpu;
    }
    if (arg == "--preset") {
      if (!kPresets.contains(value))
        throw UsageError("--preset wants one of the speeds --help lists, not \"" + value + "\"");
      o.encoding.preset = value;
    }
    if (arg == "--out" || arg == "--video" || arg == "--audio" || arg == "--trace") {
      if (value.empty()) throw UsageError(arg + " wants a path");
      (arg == "--out" ? o.outDir : arg == "--video" ? o.video : arg == "--audio" ? o.audio : o.trace) = value;
    }
    if (arg == "--pick") {
      // Splits at commas and skips empty items: "200,,scene0," gives two picks, while "," gives
      // none and is refused after the loop.
      size_t start = 0;
      for (;;) {
        const size_t comma = value.find(',', start);
        const std::string item = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int64_t frame = 0;
        if (!item.empty()) {
          // Called only to reject a bad item early; the frame number is dropped. The text is kept
          // because the frame of a scene depends on where the scenes start, which RunCapture finds
          // out later.
          ParsePickScene(item, frame);
          o.picks.push_back(item);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (o.picks.empty()) throw UsageError("--pick wants a list of frames");
    }
  }

  // Converted after the loop, so that a clash with --frames is noticed whichever came first.
  if (seconds) {
    if (o.frames) throw UsageError("give --frames or --seconds, not both");
    // Rounds to the nearest frame: 0.01 s is 0.6 frames and becomes 1, while 0.005 s is 0.3 and
    // becomes 0, which is refused.
    const double frames = std::round(*seconds * 60.0);
    if (frames < 1) throw UsageError("--seconds must span at least one frame (1/60 s)");
    o.frames = int64_t(frames);
  }
  if (o.noPictures && (o.Pictures() || !o.picks.empty()))
    throw UsageError("--no-pictures cannot go with --out, --video or --pick");
  if (!o.picks.empty() && o.outDir.empty()) throw UsageError("--pick writes PNG frames: give --out DIR");
  if (!o.picks.empty() && !o.video.empty()) throw UsageError("--pick cannot go with --video");
  if (!o.picks.empty() && o.every != 1) throw UsageError("--pick cannot go with --every");
  if (!o.video.empty()) {
    if (o.VideoIsEncoded()) {
      // Looked for here so that a missing ffmpeg is reported before the intro starts.
      if (!FfmpegInstalled())
        throw UsageError("--video " + o.video + ": writing " + o.video.substr(o.video.size() - 4) +
                         " needs ffmpeg, which is not installed (scripts/setup.sh installs it); or write .y4m");
    } else if (!(o.video.size() > 4 && o.video.ends_with(".y4m")) && !IsStream(o.video)) {
      // A bare ".y4m" ends up here too, because the name must be longer than its ending, unless it
      // names an existing device or pipe.
      throw UsageError("--video wants a file name ending in .y4m, .mp4 or .mkv");
    }
  }
  // The sound is written as WAV whatever the name says, so the name must say WAV.
  if (!o.audio.empty() && !(o.audio.size() > 4 && o.audio.ends_with(".wav")) && !IsStream(o.audio))
    throw UsageError("--audio writes WAV: it wants a file name ending in .wav, not \"" + o.audio + "\"");
  // Both settings have defaults, so their values cannot tell whether the user gave them; the set
  // of seen options can.
  if ((seen.contains("--crf") || seen.contains("--preset")) && !o.VideoIsEncoded())
    throw UsageError("--crf and --preset set how --video FILE.mp4 or FILE.mkv is encoded");
  // Without this a bare command line, or --no-pictures alone, would run the whole intro and leave
  // nothing behind.
  if (!o.Pictures() && o.audio.empty() && o.trace.empty())
    throw UsageError("nothing to write: give --out, --video, --audio or --trace");
  return o;
}

#include "sound/ogg_loader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

#include "sound/ogg_decoder.h"
#include "support/threads.h"

namespace {
// The length a file announces comes from its last page and is not checked by vorbisfile. One
// Vorbis packet gives at most 4096 frames (half the largest block) and costs at least two bytes
// of the file (one of data, one of lacing), so no honest file holds more than 2048 frames per
// byte. A longer promise would only make a few bytes claim gigabytes of memory, all of it silence.
constexpr int64_t kMaxFramesPerByte = 2048;

// A contiguous read of this many bytes lets the bytes behind it go (see TStream::ReleaseRange).
constexpr int32_t kReleaseStep = 64 * 1024;
// A fault maps pages around the one read too (up to 64 KB of what the page cache holds; newer
// kernels map the whole large folio the page lies in), so pages on both sides of what was read
// come in with it: each release reaches this far beyond the run, which also takes the page the
// reader stands in (only whole pages go) with the next step. Pages the other decoder is reading
// then fault in again, at the cost of a fault.
constexpr int32_t kFaultAround = 1024 * 1024;

bool PromisesMoreThanItCanHold(int64_t frames, int64_t fileBytes) {
  return fileBytes > 0 && frames > fileBytes * kMaxFramesPerByte;
}

// A reading position of its own over a stream that two decoders share, one call at a time. The
// bytes a decoder has read straight through are not read again (vorbisfile keeps what it needs),
// so each run of contiguous reads is released behind the reader: the compressed track need not
// stay in memory beside the decoded one.
class SharedStreamCursor : public TStream {
 public:
  SharedStreamCursor(TStream& stream, std::mutex& lock, int32_t start)
      : _stream(stream), _lock(lock), _pos(start), _runStart(start) {}
  ~SharedStreamCursor() override { ReleaseRun(); }
  SharedStreamCursor(const SharedStreamCursor&) = delete;
  SharedStreamCursor& operator=(const SharedStreamCursor&) = delete;

  int32_t Pos() override { return _pos; }
  int32_t Size() override {
    std::lock_guard guard(_lock);
    return _stream.Size();
  }
  int32_t Seek(int32_t pos) override {
    std::lock_guard guard(_lock);
    const int32_t reached = _stream.Seek(pos);
    if (reached != _pos) EndRun(reached);
    _pos = reached;
    return reached;
  }
  int32_t Read(void* buf, int32_t count) override {
    std::lock_guard guard(_lock);
    if (_stream.Seek(_pos) != _pos) return 0;
    const int32_t got = _stream.Read(buf, count);
    _pos = _stream.Pos();
    if (_pos - _runStart >= kReleaseStep) {
      Release(_runStart, _pos);
      _runStart = _pos;
    }
    return got;
  }
  int32_t Write(const void*, int32_t) override { return 0; }

  void ReleaseRun() {
    std::lock_guard guard(_lock);
    EndRun(_pos);
  }

 private:
  // A jump ends the run of contiguous reads: what it read is done with.
  void EndRun(int32_t newStart) {
    if (_pos > _runStart) Release(_runStart, _pos);
    _runStart = newStart;
  }

  void Release(int32_t from, int32_t to) {
    const auto clamped = [](int64_t at) {
      return static_cast<int32_t>(std::clamp<int64_t>(at, 0, std::numeric_limits<int32_t>::max()));
    };
    _stream.ReleaseRange(clamped(int64_t{from} - kFaultAround), clamped(int64_t{to} + kFaultAround));
  }

  TStream& _stream;
  std::mutex& _lock;
  int32_t _pos;
  int32_t _runStart;
};

OggDecoderPtr OpenOn(TStream& stream, int32_t& frames, int32_t& channels, int32_t& hertz) {
  return OpenOggDecoder(stream, OggReadCallback, OggSeekCallback, OggCloseCallback, OggTellCallback, frames, channels,
                        hertz);
}

// The second half, decoded by a decoder of its own placed at frame `from`.
struct TailResult {
  bool placed = false;  // false: the second decoder could not be placed; the first goes on instead
  int32_t code = 0;     // ReadOggPcm's result
};

TailResult DecodeTail(TStream& stream, std::mutex& lock, int32_t start, int32_t frames, int32_t from, uint8_t* out,
                      int32_t bytes, const std::atomic<bool>& stop) {
  SharedStreamCursor cursor(stream, lock, start);
  OggDecoderPtr decoder;
  try {
    int32_t tailFrames = -1, channels = 0, hertz = 0;
    decoder = OpenOn(cursor, tailFrames, channels, hertz);
    // A failure to place it is no failure of the track: the first decoder carries on instead.
    if (!decoder || tailFrames != frames || !SeekOggPcm(decoder, from)) return {};
  } catch (const std::exception&) {
    return {};
  }
  bool endedEarly = false;
  TailResult result{true, ReadOggPcmPart(decoder, out, bytes, endedEarly, &stop)};
  ReadOggPcm(decoder, nullptr, 0);
  return result;
}

// Sets the flag when the scope is left, however it is left.
struct RaiseOnExit {
  std::atomic<bool>& flag;
  ~RaiseOnExit() { flag = true; }
};
}  // namespace

std::shared_ptr<TAudioSample> DecodeOggSample(TStream& stream, int32_t parts, int32_t minSplitFrames) {
  // A stream that cannot tell its size (0) is not bounded here.
  const int32_t start = stream.Pos();
  const int64_t fileBytes = int64_t{stream.Size()} - start;
  std::mutex lock;
  SharedStreamCursor cursor(stream, lock, start);
  int32_t frames = -1;
  int32_t channels = 0;
  int32_t hertz = 0;
  OggDecoderPtr decoder = OpenOn(cursor, frames, channels, hertz);
  if (!decoder) return nullptr;
  // The formats hold one or two channels, and the whole track must fit one 32-bit byte count.
  const int64_t bytes = int64_t{frames} * 2 * channels;
  if (channels < 1 || channels > 2 || frames < 0 || bytes > std::numeric_limits<int32_t>::max() ||
      PromisesMoreThanItCanHold(frames, fileBytes)) {
    ReadOggPcm(decoder, nullptr, 0);
    return nullptr;
  }
  auto sample = TAudioSample::Create(frames, hertz, channels == 1 ? Mono16LE : Stereo16LE);
  const int32_t frameBytes = 2 * channels;
  // Split only where frames count from 0 here, as the second decoder's positions do.
  const bool halves = parts >= 2 && frames >= std::max(minSplitFrames, 2) && TellOggPcm(decoder) == 0;
  const int32_t split = halves ? frames / 2 : frames;
  uint8_t* const tail = sample->samples + int64_t{split} * frameBytes;
  const int32_t tailBytes = (frames - split) * frameBytes;

  std::atomic<bool> stop{false};
  std::future<TailResult> second;  // waited for before `sample` goes, whatever happens
  if (split < frames) {
    second = std::async(std::launch::async, DecodeTail, std::ref(stream), std::ref(lock), start, frames, split, tail,
                        tailBytes, std::cref(stop));
  }
  int32_t result = 0;
  {
    RaiseOnExit stopTail{stop};  // the second half is not wanted once the first has failed
    bool endedEarly = false;
    result = ReadOggPcmPart(decoder, sample->samples, split * frameBytes, endedEarly);
    if (split < frames && result == 0) {
      if (endedEarly) {
        // The data ended inside the first half: all that follows is silence, as in one pass.
        stop = true;
        second.wait();
        std::memset(tail, 0, static_cast<size_t>(tailBytes));
      } else {
        const TailResult done = second.get();  // a failure of the stream there is raised here
        result = done.placed ? done.code : ReadOggPcm(decoder, tail, tailBytes);
      }
    }
  }
  ReadOggPcm(decoder, nullptr, 0);
  // Both readers are done: the pages their last faults mapped around them go too.
  stream.ReleaseRange(start, stream.Size());
  return result == 0 ? sample : nullptr;
}

// Two halves cost a second decoder's state (tables and buffers, about 0.2 MB) while they run, and
// take half as long as one pass (the decode is most of start-up). Start-up loads its last
// pictures only once both decoders have let their state go, so it never adds to the peak.
std::shared_ptr<TAudioSample> TAudioSampleLoaderOGG::LoadAudioSample(TStream& stream) {
  static const bool twoCores = UsableCores() >= 2;
  return DecodeOggSample(stream, twoCores ? 2 : 1);
}

/*
 * Decodes Ogg Vorbis from a TStream into 16-bit PCM with vorbisfile. OpenOggDecoder ties the
 * stream to the library through the callbacks and reports length, channels and rate; after that
 * the decoder is read, asked for its position or moved by frame. An exception must not cross the C
 * library, so the callbacks park it in `source.failure` and return an error, and the functions
 * here throw it again once vorbisfile has returned.
 */
#include "sound/ogg_decoder.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <limits>
#include <utility>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

struct OggDecoder::State {
  OggVorbis_File file{};
  OggSource source;
  bool open = false;

  int32_t Clear() {
    if (!open) return 0;
    // Reset first so that a second call does nothing: ReadOggPcm clears the state and then
    // destroys the decoder, whose destructor clears again.
    open = false;
    return ov_clear(&file);
  }
  void RaiseStreamFailure() {
    // The exchange empties the slot, so a later call does not throw the same failure again.
    if (source.failure) std::rethrow_exception(std::exchange(source.failure, nullptr));
  }
};

OggDecoder::OggDecoder() : _state(std::make_unique<State>()) {}
OggDecoder::~OggDecoder() { _state->Clear(); }

namespace {
OggSource& SourceOf(void* source) { return *static_cast<OggSource*>(source); }

// 32-bit positions wrap rather than overflow, as the stream interface is 32-bit.
int32_t Add32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

size_t OggReadCallback(void* dst, size_t size, size_t count, void* source) {
  OggSource& src = SourceOf(source);
  // The decoder tells an error from the end of the data by errno after a read of 0 elements.
  errno = 0;
  if (size == 0 || count == 0) return 0;
  // Dividing back shows whether the product wrapped; if it did, the largest value stands in, and
  // the next line caps the request at what a 32-bit Read can take.
  const size_t wanted = size * count / count == size ? size * count : std::numeric_limits<size_t>::max();
  const int32_t request = static_cast<int32_t>(std::min<size_t>(wanted, std::numeric_limits<int32_t>::max()));
  try {
    const int32_t got = src.stream->Read(dst, request);
    // The library counts elements, not bytes: 10 bytes read with size 4 are reported as 2.
    return got > 0 ? static_cast<size_t>(got) / size : 0;
  } catch (...) {
    src.failure = std::current_exception();
    errno = EIO;
    return 0;
  }
}

int OggSeekCallback(void* source, int64_t offset, int origin) {
  OggSource& src = SourceOf(source);
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(offset)));
  try {
    int32_t reached;
    // The origins are those of fseek: start, current position and end. From the end, offset -10 in
    // a stream of 100 bytes seeks to 90.
    switch (origin) {
      case 0: reached = src.stream->Seek(low); break;
      case 1: reached = src.stream->Seek(Add32(src.stream->Pos(), low)); break;
      case 2: reached = src.stream->Seek(Add32(src.stream->Size(), low)); break;
      default: return -1;
    }
    return reached >= 0 ? 0 : -1;
  } catch (...) {
    src.failure = std::current_exception();
    return -1;
  }
}

// The stream belongs to the caller, so ov_clear must not close it.
int OggCloseCallback(void*) { return 0; }

long OggTellCallback(void* source) {
  OggSource& src = SourceOf(source);
  try {
    return src.stream->Pos();
  } catch (...) {
    src.failure = std::current_exception();
    return -1;
  }
}

OggDecoderPtr OpenOggDecoder(TStream& stream, OggReadFunc read, OggSeekFunc seek, OggCloseFunc close,
                             OggTellFunc tell, int32_t& frames, int32_t& channels, int32_t& hertz) {
  frames = -1;
  auto decoder = std::make_unique<OggDecoder>();
  OggDecoder::State& state = *decoder->_state;
  // vorbisfile keeps the address of `source`, which lives in the heap-allocated State and so stays
  // put when the decoder pointer moves. The stream must outlive the decoder.
  state.source.stream = &stream;
  const ov_callbacks callbacks{read, seek, close, tell};
  if (ov_open_callbacks(&state.source, &state.file, nullptr, 0, callbacks) != 0) {
    // vorbisfile has already cleaned the state up after a failed open.
    state.RaiseStreamFailure();
    return nullptr;
  }
  // Set only after a successful open, so Clear never runs ov_clear on a failed one; if the next
  // check throws, the decoder's destructor cleans up.
  state.open = true;
  const ogg_int64_t total = ov_pcm_total(&state.file, 0);
  state.RaiseStreamFailure();
  // A length that vorbisfile cannot tell, or one too large for int32_t, is reported as -1 though
  // the decoder is usable.
  frames = total >= 0 && total <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(total) : -1;
  const vorbis_info* info = ov_info(&state.file, -1);
  channels = info ? info->channels : 0;
  hertz = info ? static_cast<int32_t>(info->rate) : 0;
  return decoder;
}

int32_t ReadOggPcm(OggDecoderPtr& decoder, void* buffer, int32_t bytes) {
  // A null buffer is the request to close: the caller's pointer is reset and the result is that of
  // ov_clear.
  if (!buffer) {
    const int32_t result = decoder ? decoder->_state->Clear() : 0;
    decoder.reset();
    return result;
  }
  bool endedEarly = false;
  return ReadOggPcmPart(decoder, buffer, bytes, endedEarly);
}

int32_t ReadOggPcmPart(OggDecoderPtr& decoder, void* buffer, int32_t bytes, bool& endedEarly,
                       const std::atomic<bool>* stop) {
  endedEarly = false;
  if (!decoder || !buffer) return -1;
  OggDecoder::State& state = *decoder->_state;
  auto* at = static_cast<char*>(buffer);
  while (bytes > 0) {
    // Asked before each ov_read, so a long decode can be given up midway; the buffer is then only
    // partly filled.
    if (stop && stop->load(std::memory_order_relaxed)) return -1;
    int bitstream = 0;
    // The arguments ask for little-endian, 2-byte, signed samples. One call may return less than
    // asked, hence the loop: 4096 of 10000 bytes leave 5904.
    const long got = ov_read(&state.file, at, bytes, 0, 2, 1, &bitstream);
    state.RaiseStreamFailure();
    if (got < 0) return bitstream == 0 ? -2 : -1;
    if (got == 0) {
      // The data ended before the length its last page promised: the rest stays silent.
      std::memset(at, 0, static_cast<size_t>(bytes));
      endedEarly = true;
      return 0;
    }
    at += got;
    bytes -= static_cast<int32_t>(got);
  }
  return 0;
}

int64_t TellOggPcm(OggDecoderPtr& decoder) {
  if (!decoder || !decoder->_state->open) return -1;
  OggDecoder::State& state = *decoder->_state;
  const ogg_int64_t frame = ov_pcm_tell(&state.file);
  state.RaiseStreamFailure();
  return frame;
}

bool SeekOggPcm(OggDecoderPtr& decoder, int64_t frame) {
  if (!decoder || !decoder->_state->open) return false;
  OggDecoder::State& state = *decoder->_state;
  const int result = ov_pcm_seek(&state.file, frame);
  state.RaiseStreamFailure();
  // A seek counts only when it lands on the very frame asked for.
  return result == 0 && ov_pcm_tell(&state.file) == frame;
}

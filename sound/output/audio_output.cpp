/*
 * Makes static PCM buffers and sums the playing ones into 16-bit stereo. Creation checks the
 * format, then hands the memory to a buffer that enters itself in `_buffers` and holds this output
 * by shared pointer. A back end pulls frames through `MixLocked`, which reads that list under the
 * mixer's lock, and `Release` ends both mixing and creation.
 */
#include "sound/output/audio_output.h"

#include <algorithm>
#include <cmath>

#include "sound/output/buffer_data.h"

namespace {
// OutputOk with the bytes of one frame, or the error a buffer of this format and size gets.
int32_t CheckBuffer(const PcmFormat& format, int32_t bytes, int32_t& frameBytes) {
  const bool channelsOk = format.channels == 1 || format.channels == 2;
  const bool bitsOk = format.bitsPerSample == 8 || format.bitsPerSample == 16;
  const bool rateOk = format.hertz >= OutputBuffer::kMinFrequency && format.hertz <= OutputBuffer::kMaxFrequency;
  if (!channelsOk || !bitsOk || !rateOk || bytes < 0) return OutputInvalidParam;
  frameBytes = format.channels * format.bitsPerSample / 8;
  // Only whole frames pass: 16-bit stereo has 2 * 16 / 8 = 4 bytes a frame, so 8 bytes are
  // accepted and 10 refused. Zero bytes pass too and make an empty buffer.
  return bytes % frameBytes == 0 ? OutputOk : OutputInvalidParam;
}
}  // namespace

int32_t AudioOutput::CreateStaticBuffer(const PcmFormat& format, int32_t bytes, int32_t flags,
                                         std::shared_ptr<OutputBuffer>& buffer) {
  buffer = nullptr;
  if (_released) return OutputReleased;
  int32_t frameBytes = 0;
  if (const int32_t error = CheckBuffer(format, bytes, frameBytes)) return error;
  BigBuffer memory = AllocateBigBuffer(static_cast<size_t>(bytes));
  // Silence until filled: 0 for signed 16-bit, 128 for unsigned 8-bit.
  std::fill_n(memory.get(), bytes, format.bitsPerSample == 8 ? 128 : 0);
  return AdoptStaticBuffer(format, std::move(memory), bytes, flags, buffer);
}

int32_t AudioOutput::AdoptStaticBuffer(const PcmFormat& format, BigBuffer memory, int32_t bytes,
                                        int32_t flags, std::shared_ptr<OutputBuffer>& buffer) {
  buffer = nullptr;
  if (_released) return OutputReleased;
  int32_t frameBytes = 0;
  if (const int32_t error = CheckBuffer(format, bytes, frameBytes)) return error;
  if (bytes > 0 && !memory) return OutputInvalidParam;

  auto data = std::make_shared<OutputBuffer::Data>();
  data->format = format;
  data->flags = flags;
  data->frameBytes = frameBytes;
  data->frames = bytes / frameBytes;
  data->bytes = std::move(memory);
  data->size = static_cast<size_t>(bytes);
  // `shared_from_this` needs the output itself to be owned by a shared pointer, as the back ends'
  // `Open` arranges.
  buffer = std::make_shared<OutputBuffer>(OutputBuffer::Key{}, shared_from_this(), std::move(data));
  return OutputOk;
}

void AudioOutput::Release() {
  if (_released) return;
  // The device goes first so that no mixing runs while the buffers are let go.
  CloseDevice();
  _released = true;
  // The list doesn't own its buffers, so they outlive this call with whoever holds them and must
  // be told here that they no longer play.
  for (OutputBuffer* buffer : _buffers) buffer->_playing = false;
  _buffers.clear();
}

void AudioOutput::MixLocked(int16_t* out, int32_t frames) {
  if (frames <= 0) return;
  _mix.assign(static_cast<size_t>(frames) * 2, 0.0f);
  if (!_released) {
    for (OutputBuffer* buffer : _buffers) {
      if (buffer->_playing && !buffer->_data->locked) buffer->MixInto(_mix.data(), frames);
    }
  }
  for (size_t i = 0; i < _mix.size(); ++i) {
    // Clamping waits until everything is summed, so loud parts can still cancel: 30000 + 30000 -
    // 40000 gives 20000, while 30000 + 30000 alone ends at 32767.
    out[i] = static_cast<int16_t>(std::lrint(std::clamp(_mix[i], -32768.0f, 32767.0f)));
  }
}

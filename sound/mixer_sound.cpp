/*
 * Turns a sample into a static output buffer and plays it through channels that borrow buffers
 * from the sound's list. Create converts big-endian samples, then has the output adopt the
 * sample's memory or copies it into a new buffer. Play is Cue, which claims a buffer and leaves it
 * paused, followed by SetPaused(0), which starts it. Sounds and channels share the TBuf objects,
 * whose `_seq` tells a channel whether its claim still holds; the device's generation tells a
 * sound whether its buffers still belong to the open output.
 */
#include "sound/mixer_sound.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {
void RaiseIfFailed(int32_t error, const char* operation) {
  if (error != 0) {
    // The message carries only the low 16 bits of the code: 65537 is shown as 1.
    throw std::runtime_error(std::string(operation) + " failed (" + std::to_string(error & 0xFFFF) + ")");
  }
}

// Toward zero, saturating at the ends of the 32-bit range; not-a-number gives 0.
int32_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Not-a-number counts as the low end.
double Clamp(double value, double low, double high) {
  if (!(value > low)) return low;
  return value > high ? high : value;
}
}  // namespace

std::shared_ptr<TSound> MixerSound::Create(const std::shared_ptr<MixerDevice>& device,
                                            std::shared_ptr<TAudioSample> sample, int32_t flags) {
  if (!sample) return nullptr;
  // The sound is a plain TSound here, not a MixerSound, so callers must not cast the result
  // without a check.
  if (!device || !device->Started()) return std::make_shared<TSound>();
  device->FlushLonely();

  // The output plays little-endian words only.
  if (sample->format == Mono16BE) sample = sample->Convert(Mono16LE);
  // A converted sample is new and referred to only here, so its memory can still be adopted below
  // even if the caller kept the original.
  if (sample->format == Stereo16BE) sample = sample->Convert(Stereo16LE);

  const int32_t frameBytes = FrameBytesOf(sample->format);
  const int32_t channels = ChannelsOf(sample->format);
  PcmFormat format;
  format.channels = channels;
  // A stereo frame of 4 bytes gives 4 / 2 * 8 = 16 bits. A format without channels gives 0 instead
  // of a division by zero.
  format.bitsPerSample = channels > 0 ? frameBytes / channels * 8 : 0;
  format.hertz = sample->hertz;
  int32_t bufferFlags = OutputStatic | OutputCtrlFrequency | OutputCtrlPan | OutputCtrlVolume;
  // Software is the default: leaving it out takes both the hardware flag and a mode other than 1.
  if (device->_mode == 1 || !(flags & SoundFlagHardware)) bufferFlags |= OutputSoftware;
  const int64_t bytes = int64_t{sample->length} * frameBytes;

  std::shared_ptr<OutputBuffer> buffer;
  // The product is 64-bit so that this test sees the true size: 536870912 frames of 4 bytes make
  // 2147483648, one more than int32_t holds.
  if (bytes > std::numeric_limits<int32_t>::max()) RaiseIfFailed(OutputInvalidParam, "CreateSoundBuffer");
  const auto size = static_cast<int32_t>(bytes);
  // Nobody else can see the sample: its memory becomes the buffer's, so that the track never
  // exists twice (the decoded music is 17 MB).
  if (sample.use_count() == 1 && sample->capacity >= size) {
    // Only a caller that moved its pointer in gets here, as a kept copy makes the use count 2.
    // Format and size had to be worked out earlier because TakeMemory sets the length to 0.
    RaiseIfFailed(device->_output->AdoptStaticBuffer(format, sample->TakeMemory(), size, bufferFlags, buffer),
                  "CreateSoundBuffer");
  } else {
    RaiseIfFailed(device->_output->CreateStaticBuffer(format, size, bufferFlags, buffer), "CreateSoundBuffer");
    uint8_t* data = nullptr;
    int32_t locked = 0;
    RaiseIfFailed(buffer->Lock(&data, &locked), "Lock SoundBuffer");
    // An empty sample may have a null pointer, which memcpy does not accept even for 0 bytes.
    if (locked > 0) std::memcpy(data, sample->samples, static_cast<size_t>(locked));
    RaiseIfFailed(buffer->Unlock(), "Unlock SoundBuffer");
  }

  auto sound = std::make_shared<MixerSound>();
  sound->_device = device;
  // A sound made in generation 0 finds 1 after a close and reopen, and its destructor then keeps
  // its buffers off the new lonely list.
  sound->_seq = device->Generation();
  sound->_buffer = buffer;
  sound->_hertz = format.hertz;
  sound->_loop = (flags & SoundFlagLoop) ? 1 : 0;
  // The first TBuf plays the same output buffer that `_buffer` keeps as the source for duplicates.
  sound->_bufs = std::make_shared<TBuf>(std::move(buffer));
  return sound;
}

// Each channel holds its last cued sound in `_sound`, so this runs only after those channels are
// gone or have cued another sound.
MixerSound::~MixerSound() {
  // A close since the sound was made took its buffers with the output.
  if (_device && _device->Started() && _seq == _device->Generation()) _device->AddLonely(std::move(_bufs));
}

std::shared_ptr<TChannel> MixerSound::Cue(const std::shared_ptr<TChannel>& channel) {
  std::shared_ptr<MixerChannel> mine = std::dynamic_pointer_cast<MixerChannel>(channel);
  // A null channel or one of another driver is replaced, so the caller must go on with the
  // returned channel. If no buffer can be had, that channel comes back holding none and its
  // operations return 0.
  if (!mine) mine = MixerChannel::Create(0);
  mine->Cue(std::static_pointer_cast<MixerSound>(shared_from_this()));
  return mine;
}

std::shared_ptr<TChannel> MixerSound::Play(const std::shared_ptr<TChannel>& channel) {
  std::shared_ptr<TChannel> cued = Cue(channel);
  cued->SetPaused(0);
  return cued;
}

std::shared_ptr<MixerChannel> MixerChannel::Create(int32_t isStatic) {
  auto channel = std::make_shared<MixerChannel>();
  channel->_static = isStatic;
  return channel;
}

MixerChannel::~MixerChannel() {
  if (Valid() && _buf->_paused) Stop();
}

int32_t MixerChannel::BufferVolume() const { return Truncate((1.0 - _volume) * -10000.0); }
int32_t MixerChannel::BufferPan() const { return Truncate(double{_pan} * 10000.0); }
int32_t MixerChannel::BufferFrequency() const { return Truncate(static_cast<double>(_hertz) * _rate); }

int32_t MixerChannel::Cue(const std::shared_ptr<MixerSound>& sound) {
  // Stopping first frees this channel's own buffer, so cueing the same sound again can reuse it
  // instead of making a duplicate.
  Stop();
  if (!sound) return 0;
  std::shared_ptr<TBuf> taken;
  for (std::shared_ptr<TBuf> buf = sound->_bufs; buf; buf = buf->_succ) {
    if (!buf->Active()) {
      ++buf->_seq;  // whichever channel still pointed at it loses its claim
      taken = std::move(buf);
      break;
    }
  }
  if (!taken) {
    if (sound->_device) sound->_device->FlushLonely();
    std::shared_ptr<OutputBuffer> duplicate = sound->_buffer ? sound->_buffer->Duplicate() : nullptr;
    if (!duplicate) {
      // Stop leaves `_buf` alone when the claim was already lost, so the old pointer is dropped
      // here.
      _buf = nullptr;
      return 0;
    }
    taken = std::make_shared<TBuf>(std::move(duplicate));
    taken->_succ = std::move(sound->_bufs);
    sound->_bufs = taken;
  }
  _sound = sound;
  _buf = taken;
  // Noted after the bump above: if the earlier holder had 4, the buffer now has 5 and only this
  // channel matches.
  _seq = taken->_seq;
  _hertz = sound->_hertz;
  _playFlags = sound->_loop ? 1 : 0;
  taken->_paused = 1;
  OutputBuffer& buffer = *taken->_buffer;
  // A reused buffer still has the position and settings of its last use, so all four are set anew.
  buffer.SetCurrentPosition(0);
  buffer.SetVolume(BufferVolume());
  buffer.SetPan(BufferPan());
  buffer.SetFrequency(BufferFrequency());
  return 1;
}

int32_t MixerChannel::Stop() {
  if (!Valid()) return 0;
  if (_buf->_buffer) _buf->_buffer->Stop();
  _buf->_paused = 0;
  ++_buf->_seq;
  _buf = nullptr;
  return 1;
}

int32_t MixerChannel::SetPaused(int32_t paused) {
  if (!Valid()) return 0;
  if (!_buf->Active()) {
    // The buffer stopped by itself: a sound without loop reached its end.
    ++_buf->_seq;
    // Letting go here keeps a late SetPaused(0) from starting a finished sound again; it has to be
    // cued anew.
    _buf = nullptr;
    return 0;
  }
  if (paused) {
    _buf->_buffer->Stop();
  } else {
    _buf->_buffer->Play(_playFlags == 1);
  }
  _buf->_paused = paused ? 1 : 0;
  return 1;
}

int32_t MixerChannel::SetVolume(float volume) {
  _volume = static_cast<float>(std::pow(Clamp(volume, 0.0, 1.0), 0.1));
  if (!Valid() || !_buf->_buffer) return 0;
  _buf->_buffer->SetVolume(BufferVolume());
  return 1;
}

int32_t MixerChannel::SetPan(float pan) {
  const double p = std::isnan(pan) ? 0.0 : Clamp(pan, -1.0, 1.0);
  const double sign = p > 0 ? 1.0 : (p < 0 ? -1.0 : 0.0);
  // The curve is the volume's, mirrored around the centre: 0.5 gives 1 - 0.5^0.1, about 0.067, so
  // the buffer gets 669, and -0.5 gives -669.
  _pan = static_cast<float>(sign * (1.0 - std::pow(1.0 - std::fabs(p), 0.1)));
  if (!Valid() || !_buf->_buffer) return 0;
  _buf->_buffer->SetPan(BufferPan());
  return 1;
}

int32_t MixerChannel::SetDepth(float) { return 0; }

int32_t MixerChannel::SetRate(float rate) {
  // The rate is kept unclamped; BufferFrequency saturates the product, and a sound of 22050 hertz
  // at rate 2 plays at 44100.
  _rate = rate;
  if (!Valid() || !_buf->_buffer) return 0;
  _buf->_buffer->SetFrequency(BufferFrequency());
  return 1;
}

int32_t MixerChannel::Playing() { return Valid() ? _buf->Playing() : 0; }

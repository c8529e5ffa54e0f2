/*
 * Plays a sound on a channel by claiming one of the sound's buffers. Cue takes an inactive buffer
 * or adds a duplicate and leaves it paused; SetPaused(0) then starts it. The setters keep their
 * value even when no buffer is held, so a later Cue applies it. Taking over an existing buffer or
 * stopping one adds 1 to its `_seq`, which outdates the number noted by the channel that held it
 * before.
 */
#include "sound/mixer_channel.h"

#include <cmath>
#include <limits>

#include "sound/mixer_driver.h"
#include "sound/mixer_sound.h"

namespace {
// Toward zero, saturating at the ends of the 32-bit range; not-a-number gives 0.
int32_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  // The range is tested before the cast because converting a double outside int32_t is undefined;
  // 3e9 gives 2147483647.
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

std::shared_ptr<TMixerChannel> TMixerChannel::Create(int32_t isStatic) {
  auto channel = std::make_shared<TMixerChannel>();
  channel->_static = isStatic;
  return channel;
}

TMixerChannel::~TMixerChannel() {
  // A paused buffer counts as active, so one left behind in that state would never be free for
  // another Cue.
  if (Valid() && _buf->_paused) Stop();
}

// Full volume gives 0 and silence gives -10000. SetVolume(0.5) keeps about 0.933, which gives
// -669.
int32_t TMixerChannel::BufferVolume() const { return Truncate((1.0 - _volume) * -10000.0); }
int32_t TMixerChannel::BufferPan() const { return Truncate(double{_pan} * 10000.0); }
int32_t TMixerChannel::BufferFrequency() const { return Truncate(static_cast<double>(_hertz) * _rate); }

int32_t TMixerChannel::Cue(const std::shared_ptr<TMixerSound>& sound) {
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
    if (TMixerAudioDriver* driver = TMixerAudioDriver::Started()) driver->FlushLonely();
    std::shared_ptr<TOutputBuffer> duplicate = sound->_buffer ? sound->_buffer->Duplicate() : nullptr;
    if (!duplicate) {
      _buf = nullptr;
      return 0;
    }
    taken = std::make_shared<TBuf>(std::move(duplicate));
    // The old list moves behind the new buffer before `_bufs` is replaced; the other order would
    // lose the earlier buffers.
    taken->_succ = std::move(sound->_bufs);
    sound->_bufs = taken;
  }
  _sound = sound;
  _buf = taken;
  _seq = taken->_seq;
  _hertz = sound->_hertz;
  _playFlags = sound->_loop ? 1 : 0;
  // From here the buffer counts as active though it does not play yet, so no other channel can
  // take it before SetPaused.
  taken->_paused = 1;
  TOutputBuffer& buffer = *taken->_buffer;
  buffer.SetCurrentPosition(0);
  buffer.SetVolume(BufferVolume());
  buffer.SetPan(BufferPan());
  buffer.SetFrequency(BufferFrequency());
  return 1;
}

int32_t TMixerChannel::Stop() {
  if (!Valid()) return 0;
  if (_buf->_buffer) _buf->_buffer->Stop();
  _buf->_paused = 0;
  ++_buf->_seq;
  _buf = nullptr;
  return 1;
}

int32_t TMixerChannel::SetPaused(int32_t paused) {
  if (!Valid()) return 0;
  if (!_buf->Active()) {
    // The buffer stopped by itself: a sound without loop reached its end.
    ++_buf->_seq;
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

int32_t TMixerChannel::SetVolume(float volume) {
  _volume = static_cast<float>(std::pow(Clamp(volume, 0.0, 1.0), 0.1));
  if (!Valid() || !_buf->_buffer) return 0;
  _buf->_buffer->SetVolume(BufferVolume());
  return 1;
}

int32_t TMixerChannel::SetPan(float pan) {
  // Clamp would turn not-a-number into -1, a pan fully to one side, so it is caught first and
  // becomes the centre.
  const double p = std::isnan(pan) ? 0.0 : Clamp(pan, -1.0, 1.0);
  const double sign = p > 0 ? 1.0 : (p < 0 ? -1.0 : 0.0);
  _pan = static_cast<float>(sign * (1.0 - std::pow(1.0 - std::fabs(p), 0.1)));
  if (!Valid() || !_buf->_buffer) return 0;
  _buf->_buffer->SetPan(BufferPan());
  return 1;
}

int32_t TMixerChannel::SetDepth(float) { return 0; }

int32_t TMixerChannel::SetRate(float rate) {
  _rate = rate;
  if (!Valid() || !_buf->_buffer) return 0;
  _buf->_buffer->SetFrequency(BufferFrequency());
  return 1;
}

int32_t TMixerChannel::Playing() { return Valid() ? _buf->Playing() : 0; }

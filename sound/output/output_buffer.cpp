/*
 * Plays one block of PCM at any rate, volume and pan by stepping a 32.32 fixed-point position
 * through it. The control calls change position, step and gains under the bus lock, and `MixInto`,
 * called by the output under the same lock, reads them for each output frame. Duplicates point to
 * the same data, so a data lock silences them all, while position and controls stay their own.
 */
#include "sound/output/output_buffer.h"

#include <algorithm>
#include <cmath>

#include "sound/output/buffer_data.h"
#include "sound/output/mix_bus.h"

namespace {
// 10^(hundredths of a decibel / 2000); the bottom of the range is true silence.
float GainOf(int32_t hundredths) {
  if (hundredths <= OutputBuffer::kSilentVolume) return 0.0f;
  // -2000 gives 10^-1, a tenth of the amplitude.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

uint64_t StepOf(int32_t hertz) {
  // Source frames per output frame, rounded down: 22050 Hz gives 0x80000000, half a frame. The
  // widening comes before the shift, which would overflow 32 bits.
  return (static_cast<uint64_t>(hertz) << 32) / static_cast<uint64_t>(MixBus::kHertz);
}

int32_t Read16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

void ReadFrame(const OutputBuffer::Data& data, uint64_t frame, float& left, float& right) {
  const uint8_t* p = data.bytes.get() + frame * static_cast<uint64_t>(data.frameBytes);
  const bool stereo = data.format.channels == 2;
  if (data.format.bitsPerSample == 16) {
    left = static_cast<float>(Read16(p));
    right = stereo ? static_cast<float>(Read16(p + 2)) : left;
  } else {
    // Unsigned 8-bit samples are centred on 128 and scaled to the 16-bit range: 0 becomes -32768
    // and 255 becomes 32512.
    left = static_cast<float>((p[0] - 128) * 256);
    right = stereo ? static_cast<float>((p[1] - 128) * 256) : left;
  }
}
}  // namespace

OutputBuffer::OutputBuffer(Key, std::shared_ptr<MixBus> bus, std::shared_ptr<Data> data)
    : _bus(std::move(bus)), _data(std::move(data)) {
  _frequency = _data->format.hertz;
  _step = StepOf(_frequency);
  // Joining the list comes last, once the rate and step are set, because the mixing thread may
  // meet the buffer as soon as the lock is released.
  MixBus::Guard guard(*_bus);
  _bus->_buffers.push_back(this);
}

OutputBuffer::~OutputBuffer() {
  MixBus::Guard guard(*_bus);
  std::erase(_bus->_buffers, this);
}

std::shared_ptr<OutputBuffer> OutputBuffer::Duplicate() {
  if (_bus->Released()) return nullptr;
  // The copy starts stopped at frame 0, whatever this buffer is doing; only the controls are
  // carried over.
  auto copy = std::make_shared<OutputBuffer>(Key{}, _bus, _data);
  copy->_volume = _volume;
  copy->_pan = _pan;
  copy->_frequency = _frequency;
  copy->_step = _step;
  copy->UpdateGains();
  return copy;
}

int32_t OutputBuffer::Lock(uint8_t** data, int32_t* bytes) {
  MixBus::Guard guard(*_bus);
  if (_bus->Released()) return OutputReleased;
  if (_data->locked) return OutputAlreadyLocked;
  // While this is set `MixInto` is skipped, so a playing buffer keeps its position and resumes
  // from there after `Unlock`.
  _data->locked = true;
  *data = _data->bytes.get();
  *bytes = static_cast<int32_t>(_data->size);
  return OutputOk;
}

int32_t OutputBuffer::Unlock() {
  MixBus::Guard guard(*_bus);
  if (_bus->Released()) return OutputReleased;
  if (!_data->locked) return OutputNotLocked;
  _data->locked = false;
  return OutputOk;
}

// Doesn't rewind: after `Stop` it resumes where the buffer stood, and on a playing buffer it only
// changes the looping.
int32_t OutputBuffer::Play(bool looping) {
  MixBus::Guard guard(*_bus);
  if (_bus->Released()) return OutputOk;
  _looping = looping;
  _playing = _data->frames > 0;  // an empty buffer has finished as soon as it starts
  return OutputOk;
}

int32_t OutputBuffer::Stop() {
  MixBus::Guard guard(*_bus);
  _playing = false;
  return OutputOk;
}

int32_t OutputBuffer::SetCurrentPosition(int32_t frame) {
  MixBus::Guard guard(*_bus);
  const int32_t last = std::max(_data->frames - 1, 0);
  // Keeps the position below the end, which `MixInto` relies on when it reads a frame before
  // checking any bound.
  _pos = static_cast<uint64_t>(std::clamp(frame, 0, last)) << 32;
  return OutputOk;
}

int32_t OutputBuffer::Flags() const { return _data->flags; }

int32_t OutputBuffer::SetVolume(int32_t hundredths) {
  if (!(_data->flags & OutputCtrlVolume)) return OutputControlUnavailable;
  MixBus::Guard guard(*_bus);
  _volume = std::clamp(hundredths, kSilentVolume, 0);
  UpdateGains();
  return OutputOk;
}

int32_t OutputBuffer::SetPan(int32_t hundredths) {
  if (!(_data->flags & OutputCtrlPan)) return OutputControlUnavailable;
  MixBus::Guard guard(*_bus);
  _pan = std::clamp(hundredths, -10000, 10000);
  UpdateGains();
  return OutputOk;
}

int32_t OutputBuffer::SetFrequency(int32_t hertz) {
  if (!(_data->flags & OutputCtrlFrequency)) return OutputControlUnavailable;
  MixBus::Guard guard(*_bus);
  _frequency = hertz == 0 ? _data->format.hertz : std::clamp(hertz, kMinFrequency, kMaxFrequency);
  _step = StepOf(_frequency);
  return OutputOk;
}

int32_t OutputBuffer::GetStatus(int32_t* status) {
  MixBus::Guard guard(*_bus);
  const bool playing = _playing && !_bus->Released();
  *status = playing ? kStatusPlaying | (_looping ? kStatusLooping : 0) : 0;
  return OutputOk;
}

// Must follow each change of volume or pan, since mixing uses only the cached gains. Volume -2000
// with pan 2000 gives 0.1 * 0.1 = 0.01 on the left and 0.1 on the right.
void OutputBuffer::UpdateGains() {
  const float gain = GainOf(_volume);
  // A positive pan attenuates the left side, a negative one the right side.
  _gainLeft = gain * (_pan > 0 ? GainOf(-_pan) : 1.0f);
  _gainRight = gain * (_pan < 0 ? GainOf(_pan) : 1.0f);
}

void OutputBuffer::MixInto(float* mix, int32_t frames) {
  const Data& data = *_data;
  const uint64_t count = static_cast<uint64_t>(data.frames);
  const uint64_t end = count << 32;
  for (int32_t i = 0; i < frames && _playing; ++i) {
    const uint64_t frame = _pos >> 32;
    const uint32_t fraction = static_cast<uint32_t>(_pos);
    float left, right;
    ReadFrame(data, frame, left, right);
    if (fraction != 0) {
      // Linear interpolation toward the next frame; across the end of a loop that is the first.
      const uint64_t next = frame + 1 < count ? frame + 1 : (_looping ? 0 : frame);
      float nextLeft, nextRight;
      ReadFrame(data, next, nextLeft, nextRight);
      // The low 32 bits as a part of 1: 0x80000000 is 0.5, so between samples 100 and 300 the
      // result is 200.
      const float t = static_cast<float>(fraction * (1.0 / 4294967296.0));
      left += (nextLeft - left) * t;
      right += (nextRight - right) * t;
    }
    mix[2 * i] += left * _gainLeft;
    mix[2 * i + 1] += right * _gainRight;
    _pos += _step;
    if (_pos >= end) {
      if (_looping) {
        // The remainder keeps the overshoot, so the loop stays in time. One subtraction wouldn't
        // do when a step exceeds the whole buffer: one frame at 200000 Hz steps by about 4.54 and
        // lands at 0.54.
        _pos %= end;
      } else {
        // Ends the loop, leaving the remaining output frames as the other buffers made them;
        // position 0 lets the next `Play` start from the beginning.
        _playing = false;
        _pos = 0;
      }
    }
  }
}

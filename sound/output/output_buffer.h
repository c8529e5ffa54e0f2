#pragma once
// One static PCM buffer of a software mixer output. Duplicates share the audio data but keep
// their own position, state and controls. Operations return 0 or an OutputResult error code.
// Once the output is released the buffer is silent and every call does nothing.
#include <cstdint>
#include <memory>

#include "sound/output/output_format.h"

class AudioOutput;
class MixBus;
struct OutputBufferData;

class OutputBuffer {
 public:
  static constexpr int32_t kSilentVolume = -10000;  // hundredths of a decibel
  static constexpr int32_t kMinFrequency = 100;
  static constexpr int32_t kMaxFrequency = 200000;
  static constexpr int32_t kStatusPlaying = 1;
  static constexpr int32_t kStatusLooping = 4;

  using Data = OutputBufferData;  // the audio data that duplicates share (buffer_data.h)
  // Only the output makes buffers.
  class Key {
    Key() = default;
    friend class AudioOutput;
    friend class OutputBuffer;
  };
  OutputBuffer(Key, std::shared_ptr<MixBus> bus, std::shared_ptr<Data> data);
  ~OutputBuffer();  // releases the buffer: it leaves the mix
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Null when the output is released.
  std::shared_ptr<OutputBuffer> Duplicate();
  // The whole data for writing; a locked buffer (and its duplicates) is left out of the mix.
  int32_t Lock(uint8_t** data, int32_t* bytes);
  int32_t Unlock();
  // Plays from the current position, once or looping over the whole buffer.
  int32_t Play(bool looping);
  int32_t Stop();
  int32_t SetCurrentPosition(int32_t frame);
  // 0 is full volume, -10000 silent (clamped); the gain is 10^(hundredths / 2000).
  int32_t SetVolume(int32_t hundredths);
  // Attenuation of the other side: -10000 only left ... 10000 only right (clamped).
  int32_t SetPan(int32_t hundredths);
  // Playback rate in frames per second, clamped to 100..200000; 0 means the buffer's own rate.
  int32_t SetFrequency(int32_t hertz);
  // kStatusPlaying while playing, with kStatusLooping when it loops; 0 when stopped.
  int32_t GetStatus(int32_t* status);

  int32_t Volume() const { return _volume; }
  int32_t Pan() const { return _pan; }
  int32_t Frequency() const { return _frequency; }
  int32_t Flags() const;

 private:
  friend class AudioOutput;
  void UpdateGains();
  // Adds `frames` output frames of this buffer to `mix` (stereo floats). Under the output's lock.
  void MixInto(float* mix, int32_t frames);

  std::shared_ptr<MixBus> _bus;  // the output that mixes it
  std::shared_ptr<Data> _data;
  bool _playing = false;
  bool _looping = false;
  uint64_t _pos = 0;   // frames, 32.32 fixed point
  uint64_t _step = 0;  // source frames per output frame, 32.32
  int32_t _volume = 0;
  int32_t _pan = 0;
  int32_t _frequency = 0;
  float _gainLeft = 1.0f;
  float _gainRight = 1.0f;
};

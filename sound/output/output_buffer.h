#pragma once
// One static PCM buffer of a software mixer output. Duplicates share the audio data but keep
// their own position, state and controls. Operations return 0 or an OutputResult error code.
// Once the output is released the buffer is silent and every call does nothing.
#include <cstdint>
#include <memory>

class TAudioOutput;

struct TPcmFormat {
  int32_t channels = 2;        // 1 or 2, interleaved left first
  int32_t bitsPerSample = 16;  // 8 (unsigned) or 16 (signed, little-endian)
  int32_t hertz = 44100;       // frames per second
};

// What a buffer was made for; an operation whose control the buffer lacks is refused.
enum OutputBufferFlags : int32_t {
  OutputStatic = 0x1,         // filled once, played whole
  OutputCtrlFrequency = 0x2,
  OutputCtrlPan = 0x4,
  OutputCtrlVolume = 0x8,
  OutputSoftware = 0x10,      // always mixed in software (every buffer of this mixer is)
};

enum OutputResult : int32_t {
  OutputOk = 0,
  OutputInvalidParam = 1,
  OutputAlreadyLocked = 2,
  OutputNotLocked = 3,
  OutputReleased = 4,
  OutputControlUnavailable = 5,
};

class TOutputBuffer {
 public:
  static constexpr int32_t kSilentVolume = -10000;  // hundredths of a decibel
  static constexpr int32_t kMinFrequency = 100;
  static constexpr int32_t kMaxFrequency = 200000;
  static constexpr int32_t kStatusPlaying = 1;
  static constexpr int32_t kStatusLooping = 4;

  struct Data;
  struct Key;  // only the output makes buffers
  TOutputBuffer(Key, std::shared_ptr<TAudioOutput> output, std::shared_ptr<Data> data);
  ~TOutputBuffer();  // releases the buffer: it leaves the mix
  TOutputBuffer(const TOutputBuffer&) = delete;
  TOutputBuffer& operator=(const TOutputBuffer&) = delete;

  // Null when the output is released.
  std::shared_ptr<TOutputBuffer> Duplicate();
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
  friend class TAudioOutput;
  void UpdateGains();
  // Adds `frames` output frames of this buffer to `mix` (stereo floats). Under the output's lock.
  void MixInto(float* mix, int32_t frames);

  std::shared_ptr<TAudioOutput> _output;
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

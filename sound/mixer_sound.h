#pragma once
// The sounds and channels of the mixer driver.
//
// A sound holds the whole sample in one static output buffer, and the list of TBuf that play it
// (its own buffer and the duplicates made when every one was busy). Destroyed, it hands that list
// to its device, whose lonely list keeps them until they stop, unless the device was closed since
// the sound was made.
//
// A channel keeps its settings shaped (volume^0.1, pan likewise) and applies them to each buffer
// it cues. Every channel operation does nothing (returning 0) unless the channel still holds its
// buffer: `_buf` set and `_seq` equal to `_buf->_seq`.
#include <cstdint>
#include <memory>

#include "sound/audio_driver.h"
#include "sound/mixer_buf.h"
#include "sound/mixer_device.h"

class MixerSound : public TSound {
 public:
  // Raises "CreateSoundBuffer failed (n)", "Lock SoundBuffer failed (n)" or
  // "Unlock SoundBuffer failed (n)" when the output refuses. When `device` is not started the
  // sound is a silent plain one. Given the only reference to a sample that owns its memory, the
  // sound's buffer takes that memory over instead of copying it, and the sample is left empty.
  static std::shared_ptr<TSound> Create(const std::shared_ptr<MixerDevice>& device,
                                        std::shared_ptr<TAudioSample> sample, int32_t flags);
  ~MixerSound() override;

  std::shared_ptr<TChannel> Play(const std::shared_ptr<TChannel>& channel) override;
  std::shared_ptr<TChannel> Cue(const std::shared_ptr<TChannel>& channel) override;

  std::shared_ptr<MixerDevice> _device;  // the device of the driver that made it
  int32_t _seq = 0;  // the device generation at creation
  std::shared_ptr<OutputBuffer> _buffer;
  int32_t _hertz = 0;
  int32_t _loop = 0;
  std::shared_ptr<TBuf> _bufs;
};

class MixerChannel : public TChannel {
 public:
  static std::shared_ptr<MixerChannel> Create(int32_t isStatic);
  // A channel dropped while cued or paused stops its buffer; a playing one plays on.
  ~MixerChannel() override;

  // Takes a free buffer of `sound` (or a new duplicate), paused at its start, with this channel's
  // settings; 0 when no buffer could be had.
  int32_t Cue(const std::shared_ptr<MixerSound>& sound);

  int32_t Stop() override;
  int32_t SetPaused(int32_t paused) override;
  int32_t SetVolume(float volume) override;
  int32_t SetPan(float pan) override;
  int32_t SetDepth(float depth) override;
  int32_t SetRate(float rate) override;
  int32_t Playing() override;

  float _volume = 1.0f;
  float _pan = 0.0f;
  float _rate = 1.0f;
  int32_t _static = 0;  // 1 when made by AllocChannel
  std::shared_ptr<MixerSound> _sound;
  std::shared_ptr<TBuf> _buf;
  int32_t _seq = 0;
  int32_t _hertz = 0;
  int32_t _playFlags = 0;  // 1 plays looping

 private:
  bool Valid() const { return _buf && _seq == _buf->_seq; }
  int32_t BufferVolume() const;
  int32_t BufferPan() const;
  int32_t BufferFrequency() const;
};
